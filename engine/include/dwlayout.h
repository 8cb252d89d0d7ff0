// Public interface of the layout and recording engine dwlayout.
#pragma once

#include "dwlayout/export.h"
#include "dwlayout/layout.h"      // layout model, records, result codes, track typing
#include "dwlayout/audio_disc.h"  // CD-TEXT, pre-gaps, index points, ISRC, catalogue number
#include "dwlayout/vfs.h"         // data-track directory tree, names, image builder, index file
#include "dwlayout/recording.h"   // block writer/reader, recording, copying, readiness helpers
