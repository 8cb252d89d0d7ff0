// The layout a command works on: opening and saving its index file with the GUI's checks and
// messages, the tree track, and the texts the GUI's status bar and panes show for it.
#pragma once

#include <cstdint>
#include <string>

#include "dwlayout.h"

namespace dwcli {

// True when the path ends in ".cdx" (any case).
bool HasCdxExtension(const std::string& path);
bool HasExtension(const std::string& path, const std::string& extension);

// Opens an index file into the engine. 0 when opened, else exit status 1 after the message.
int OpenLayoutFile(const std::string& path);
// Saves the engine's layout. 0 when saved, else exit status 1 after the message. Refused when
// the layout left entries out on opening (unless --force) and when a question that would lose
// data went unanswered: saving then would make the loss permanent.
int SaveLayoutFile(const std::string& path);
// The entries the last OpenLayoutFile left out (sources missing when it was opened).
int EntriesLostOnOpen();
// --force given: a layout that lost entries may be saved over, outputs may be replaced.
void SetForceGiven(bool force);
bool ForceGiven();
// --strict: a layout from which an answer left entries out (or renamed one unseen) is not saved.
void SetStrictGiven(bool strict);
// 0 when `path` may be written: it does not exist, or --force was given and it is a regular
// file. Else exit status 1 after the message.
int RefuseExistingOutput(const std::string& path);

// Index of the layout's tree track, -1 when it has none.
int TreeTrackIndex();

// An absolute form of a disk path (sources are kept by full path so the layout works from any
// folder).
std::string AbsolutePath(const std::string& path);

// A CD position as the GUI's FormatPosition renders it in the user's chosen form ("View",
// "CDPosition": 1048 blocks, 1049 minutes:seconds:frames).
std::string FormatPosition(std::uint32_t position, bool withMegabytes, bool withUnits,
                           bool absolute);

// Status bar pane 1 (kind of disc) and pane 2 (tracks and space); *full is set when no block
// is free.
std::string DiscKindText();
std::string SpaceText(bool* full);
// After "Space of CD-R medium is not enough" for a layout larger than its target: how much
// larger ("the layout needs 1494 blocks, the target CD-R holds 1000: 494 too many"); empty when
// it fits.
std::string OverCapacityNote();

// "Mode 1", "CDDA", ...; "Unknown" for other values.
std::string ModeLabel(unsigned mode);
// "Mode 1  (2048 Bytes)"
std::string ModeAndBlockSize(unsigned mode, std::uint32_t blockSize);

// A short description of an engine result code, for results the GUI has no text of its own for.
std::string EngineResultMeaning(int code);

// The name and extension of a path's last component.
std::string BaseName(const std::string& path);

}  // namespace dwcli
