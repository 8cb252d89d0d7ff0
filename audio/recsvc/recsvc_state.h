// The one state of dwrecsvc per process: the library state, the recorder list, the source and
// target drives, the write speed, the template, the hand-over and the inspected disc.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dwdrive.h"
#include "dwrecsvc.h"

namespace dwrecsvc {

enum class LibraryState { Uninitialised, Ready, CdromOnly };

inline constexpr std::uint32_t kNoTarget = 0xFFFFFFFFu;  // -1
inline constexpr std::uint8_t kUnknownLetter = 0xFF;

struct Recorder {
  std::uint32_t id = 0;
  char product[16] = {};  // INQUIRY product identification, space padded
  std::uint8_t letter = kUnknownLetter;
};

// The disc table filled by rbDiscChkCD.
struct DiscTable {
  bool valid = false;
  bool throughBridge = false;      // read straight from a CD-ROM drive
  std::uint32_t cdromAddress = 0;  // that drive, when throughBridge
  std::uint8_t flags = 0;
  std::uint8_t tracks = 0;
  std::uint32_t value = 0;
  std::uint8_t longest[4] = {};
  std::uint8_t free[4] = {};
  rbTrackInfo track[99] = {};
  int current = 0;  // first/next iteration, 0 = none
};

struct State {
  LibraryState state = LibraryState::Uninitialised;
  std::vector<Recorder> recorders;
  std::uint32_t source = 0;
  std::uint32_t target = kNoTarget;
  std::uint8_t writeSpeed = 2;
  std::unique_ptr<rbTemplate> tmpl;
  bool handedOver = false;
  DiscTable disc;
  bool platformKnown = false;
  std::int32_t platform = -1;
};

State& Lib();

// Recorder identifiers are above 254; smaller values are drive letter indexes.
inline bool IsRecorderId(std::uint32_t value) { return value > 254; }

// Blocks <-> 0, minutes, seconds, frames.
std::uint32_t MsfToBlocks(const std::uint8_t* msf);
void BlocksToMsf(std::uint32_t blocks, std::uint8_t* msf);

// The recorder list from the drive access layer; false when the scan fails.
bool ScanRecorders();

}  // namespace dwrecsvc
