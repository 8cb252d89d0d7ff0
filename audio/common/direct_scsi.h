// SCSI commands that the audio libraries send straight through the bridge to a plain CD-ROM
// drive (a drive the drive access layer does not serve): each command block and answer layout
// in one place, and one send path that builds, sends and waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dwaudio_common {

inline constexpr std::size_t kAudioBlock = 2352;
inline constexpr std::size_t kTocAnswerBytes = 804;  // header + 100 descriptors of 8 bytes

struct ScsiAddress {
  std::uint8_t adapter = 0;
  std::uint8_t target = 0;
  std::uint8_t lun = 0;
};

// The drive identifier form: adapter << 24 | target << 16 | lun << 8 | low byte.
ScsiAddress AddressFromId(std::uint32_t id);

struct CommandOutcome {
  bool sent = false;        // the request block and buffer could be allocated
  std::uint8_t status = 0;  // request status (1 completed without error)
  std::uint8_t targetStatus = 0;
  bool Good() const { return sent && status == 1 && targetStatus == 0; }
};

// Executes one 10-byte command with request flags 0 and no sense area, waiting for completion.
// data may be null when length is 0.
CommandOutcome ExecuteCdb10(const ScsiAddress& address, const std::uint8_t (&cdb)[10], void* data,
                            std::uint32_t length);
// The same for a 6-byte command.
CommandOutcome ExecuteCdb6(const ScsiAddress& address, const std::uint8_t (&cdb)[6], void* data,
                           std::uint32_t length);

// SEEK(10) to a block.
CommandOutcome Seek(const ScsiAddress& address, std::uint32_t lba);
// READ TOC of the whole disc into answer (kTocAnswerBytes).
CommandOutcome ReadToc(const ScsiAddress& address, std::uint8_t* answer);
// TEST UNIT READY.
CommandOutcome TestUnitReady(const ScsiAddress& address);
// READ CAPACITY: the last block address (8-byte answer).
CommandOutcome ReadCapacity(const ScsiAddress& address, std::uint32_t* lastLba);
// MODE SELECT of density 4 with 2352-byte blocks and 5 read retries; sent before every audio
// read.
CommandOutcome SelectAudioBlocks(const ScsiAddress& address);
// count 2352-byte blocks into buffer (count * 2352 bytes): READ CD, or on a drive that refuses it
// READ(10) after the MODE SELECT.
CommandOutcome ReadAudioBlocks(const ScsiAddress& address, std::uint32_t lba, std::uint16_t count,
                               void* buffer);

// A table of contents answer checked against its own header: first and last track within
// 1..99 and every descriptor inside the answer.
struct TocView {
  std::uint8_t first = 0;
  std::uint8_t last = 0;
  const std::uint8_t* answer = nullptr;
  // Control nibble and start address of track t (first <= t <= last), and the lead-out.
  std::uint8_t Control(int t) const;
  std::uint32_t Start(int t) const;
  std::uint32_t LeadOut() const;
};
// False when the answer's first track is 0 or its track numbers are out of range.
bool ParseToc(const std::uint8_t* answer, TocView* view);

}  // namespace dwaudio_common
