// The state of the MMC command module: one instance per loaded module. dwdrive unloads and
// reloads the module for every drive selection, so this starts fresh for each selection.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dwmod/request.h"

namespace mmc {

struct ModuleState {
  bool notSelected = true;
  dwmod::DriveAddress drive;

  // Sense of the last failure as the drive-independent key/ASC pair of the result codes.
  std::uint8_t lastSenseKey = 0;
  std::uint8_t lastAsc = 0;
  std::uint8_t lastAscq = 0;
  bool errorLatched = false;

  // The write parameters page as the engine last set it up.
  bool testWrite = false;
  bool multiSession = true;  // sessions stay open unless the disc is closed
  std::uint8_t nextTrack = 0;
  // Block size of the writes; empty until _cdrSetWritePara or _cdrSetDAOPara sets it.
  std::optional<std::uint32_t> writeBlockSize;
  // Disc-at-once: the cue sheet went out, writing starts at LBA -150 and counts up.
  bool daoArmed = false;
  std::int32_t daoNextAddress = -150;
  // CD-TEXT packs (18 bytes each) for the lead-in of the next disc-at-once recording.
  std::vector<std::uint8_t> cdTextPacks;
  // A track-at-once track has been written to and is not closed yet.
  bool trackOpen = false;
  // A failure of a write waits for the next write-related call, as the drive API promises.
  std::uint32_t pendingWriteResult = 0;

  std::uint32_t readBlockSize = 2048;
  std::uint8_t readType = 1;  // 0 Mode 2 ... 4 audio, 5 raw
  std::uint8_t speed = 0;     // the last speed set, in multiples of 176.4 kB/s (0 = fastest)
};

ModuleState& State();

// The start of most entries: clears the error-latched flag and tells whether a drive has been
// selected (false: the entry returns 244).
bool BeginCommand();

}  // namespace mmc
