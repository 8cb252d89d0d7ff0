// The MMC information commands, each sent, judged and decoded: READ DISC INFORMATION, READ
// TRACK INFORMATION, READ TOC/PMA/ATIP (formats 0, 1 and 4), READ CAPACITY and GET
// CONFIGURATION. An answer shorter than the fields read is malformed (240).
#pragma once

#include <cstdint>

#include "dwmod/toc_answers.h"

namespace mmc {

// The pre-gap a track written track-at-once starts with.
inline constexpr std::uint32_t kPreGap = 150;

struct DiscInformation {
  bool erasable = false;
  std::uint8_t lastSessionState = 0;  // 0 empty, 1 incomplete, 2 damaged, 3 complete
  std::uint8_t discStatus = 0;        // 0 empty, 1 incomplete (appendable), 2 complete, 3 other
  std::uint8_t firstTrack = 1;
  std::uint16_t sessions = 0;  // including an empty or incomplete last session
  std::uint16_t firstTrackOfLastSession = 1;
  std::uint16_t lastTrackOfLastSession = 1;
  std::uint8_t discType = 0xFF;        // 0x00 CD-DA/CD-ROM, 0x10 CD-I, 0x20 CD-ROM XA, 0xFF unknown
  std::int32_t lastLeadOutStart = -1;  // last possible start of the lead-out, -1 unknown
  bool Appendable() const { return discStatus == 0 || discStatus == 1; }
};
std::uint32_t ReadDiscInformation(DiscInformation& out);

struct TrackInformation {
  std::uint8_t track = 0;
  std::uint8_t session = 0;
  std::uint8_t control = 0;   // track mode nibble: bit 2 data, bit 1 copy permitted, bit 0
                              // pre-emphasis
  std::uint8_t dataMode = 0;  // 1 Mode 1, 2 Mode 2, 0x0F unknown
  bool blank = false;
  bool reserved = false;
  bool nextWritableValid = false;
  std::int32_t start = 0;
  std::int32_t nextWritable = 0;
  std::uint32_t freeBlocks = 0;
  std::uint32_t size = 0;
  bool lastRecordedValid = false;
  std::int32_t lastRecorded = 0;
};
std::uint32_t ReadTrackInformation(std::uint32_t track, TrackInformation& out);

// READ TOC format 0 (tracks) and 1 (sessions).
std::uint32_t ReadToc(std::uint8_t track, dwmod::TocAnswer& out);
std::uint32_t ReadSessionInformation(dwmod::SessionInfo& out, std::uint8_t& adrControl,
                                     std::uint8_t& firstTrackOfLast);

// ATIP: the disc's last possible lead-out start and whether it is rewritable; false when the
// drive gives no ATIP (pressed discs, CD-ROM readers).
struct Atip {
  std::int32_t leadInStart = 0;  // where a blank disc's lead-in starts (negative)
  std::int32_t leadOutStart = 0;
  bool rewritable = false;
};
bool ReadAtip(Atip& out);

// READ TOC format 5: the CD-TEXT packs after the 4-byte header, at most size bytes; length gets
// the packs' bytes the drive has (0: none).
std::uint32_t ReadCdTextPacks(std::uint8_t* packs, std::uint32_t size, std::uint32_t& length);

// The current profile (GET CONFIGURATION), 0 when the drive does not say.
std::uint16_t CurrentProfile();
inline constexpr std::uint16_t kProfileCdRom = 0x0008;

// Last block and block length (READ CAPACITY).
std::uint32_t ReadCapacity(std::uint32_t& lastBlock, std::uint32_t& blockLength);

inline std::int32_t MsfToLba(std::uint8_t m, std::uint8_t s, std::uint8_t f) {
  return (static_cast<std::int32_t>(m) * 60 + s) * 75 + f - 150;
}

}  // namespace mmc
