// The MMC command blocks the module sends, byte 0 first; multi-byte fields are big-endian.
#pragma once

#include <cstdint>

#include "dwmod/big_endian.h"

namespace mmc::cdb {

using dwmod::Be16;
using dwmod::Be24;
using dwmod::Be32;

enum Opcode : std::uint8_t {
  kTestUnitReady = 0x00,
  kRequestSense = 0x03,
  kInquiry = 0x12,
  kStartStopUnit = 0x1B,
  kPreventAllow = 0x1E,
  kReadCapacity = 0x25,
  kRead10 = 0x28,
  kWrite10 = 0x2A,
  kSeek10 = 0x2B,
  kVerify10 = 0x2F,
  kSynchronizeCache = 0x35,
  kWriteBuffer = 0x3B,
  kReadBuffer = 0x3C,
  kReadSubChannel = 0x42,
  kReadToc = 0x43,
  kPlayAudio10 = 0x45,
  kGetConfiguration = 0x46,
  kPlayAudioMsf = 0x47,
  kPauseResume = 0x4B,
  kReadDiscInformation = 0x51,
  kReadTrackInformation = 0x52,
  kReserveTrack = 0x53,
  kModeSelect10 = 0x55,
  kModeSense10 = 0x5A,
  kCloseTrackSession = 0x5B,
  kReadBufferCapacity = 0x5C,
  kSendCueSheet = 0x5D,
  kBlank = 0xA1,
  kPlayAudio12 = 0xA5,
  kSetCdSpeed = 0xBB,
  kReadCd = 0xBE,
};

#pragma pack(push, 1)

// The common 10-byte shape: opcode, byte 1, a 4-byte address, byte 6, a 2-byte count, control.
struct Cdb10 {
  std::uint8_t opcode = 0;
  std::uint8_t byte1 = 0;
  Be32 address{};
  std::uint8_t byte6 = 0;
  Be16 count{};
  std::uint8_t control = 0;
};
static_assert(sizeof(Cdb10) == 10);

// The 12-byte shape: opcode, byte 1, a 4-byte address, a 4-byte count, byte 10, control.
struct Cdb12 {
  std::uint8_t opcode = 0;
  std::uint8_t byte1 = 0;
  Be32 address{};
  Be32 count{};
  std::uint8_t byte10 = 0;
  std::uint8_t control = 0;
};
static_assert(sizeof(Cdb12) == 12);

struct Cdb6 {
  std::uint8_t opcode = 0;
  std::uint8_t byte1 = 0;
  std::uint8_t byte2 = 0;
  std::uint8_t byte3 = 0;
  std::uint8_t byte4 = 0;  // allocation or action
  std::uint8_t control = 0;
};
static_assert(sizeof(Cdb6) == 6);

// READ CD: expected sector type in byte 1 bits 4-2, the main-channel selection in byte 9, the
// sub-channel selection in byte 10.
struct ReadCd {
  std::uint8_t opcode = kReadCd;
  std::uint8_t sectorType = 0;
  Be32 lba{};
  Be24 count{};
  std::uint8_t selection = 0;
  std::uint8_t subChannel = 0;
  std::uint8_t control = 0;
};
static_assert(sizeof(ReadCd) == 12);

// SET CD SPEED: read and write speeds in kB/s, 0xFFFF the drive's fastest.
struct SetCdSpeed {
  std::uint8_t opcode = kSetCdSpeed;
  std::uint8_t rotation = 0;
  Be16 readSpeed{};
  Be16 writeSpeed{};
  std::uint8_t reserved[5] = {};
  std::uint8_t control = 0;
};
static_assert(sizeof(SetCdSpeed) == 12);

#pragma pack(pop)

inline Cdb10 Make10(std::uint8_t opcode, std::uint8_t byte1, std::uint32_t address,
                    std::uint8_t byte6, std::uint16_t count, std::uint8_t control = 0) {
  Cdb10 cdb;
  cdb.opcode = opcode;
  cdb.byte1 = byte1;
  cdb.address.Set(address);
  cdb.byte6 = byte6;
  cdb.count.Set(count);
  cdb.control = control;
  return cdb;
}

inline Cdb6 Make6(std::uint8_t opcode, std::uint8_t byte1, std::uint8_t byte4) {
  Cdb6 cdb;
  cdb.opcode = opcode;
  cdb.byte1 = byte1;
  cdb.byte4 = byte4;
  return cdb;
}

}  // namespace mmc::cdb
