#pragma once
// Filled in by its sub-room.
#include "dwlayout/export.h"
