// The command blocks of recorder model 1: fixed byte tables for commands without parameters and
// typed structs, byte 0 first, for those with fields. Multi-byte fields are big-endian.
#pragma once

#include <cstdint>

#include "big_endian.h"

namespace kx::cdb {

// ---- Commands without parameters ----
inline constexpr std::uint8_t kTestUnitReady[6] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
inline constexpr std::uint8_t kRezeroUnit[6] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
// REZERO UNIT with vendor bit 6 of the control byte: return the medium to its unwritten state.
inline constexpr std::uint8_t kResetMedium[6] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x40};
inline constexpr std::uint8_t kLockUnit[6] = {0x1E, 0x00, 0x00, 0x00, 0x01, 0x00};
inline constexpr std::uint8_t kUnlockUnit[6] = {0x1E, 0x00, 0x00, 0x00, 0x00, 0x00};
inline constexpr std::uint8_t kReserveUnit[6] = {0x16, 0x00, 0x00, 0x00, 0x00, 0x00};
inline constexpr std::uint8_t kReleaseUnit[6] = {0x17, 0x00, 0x00, 0x00, 0x00, 0x00};
// INQUIRY, allocation length 50.
inline constexpr std::uint8_t kInquiry[6] = {0x12, 0x00, 0x00, 0x00, 0x32, 0x00};
// REQUEST SENSE, allocation length 20.
inline constexpr std::uint8_t kRequestSense[6] = {0x03, 0x00, 0x00, 0x00, 0x14, 0x00};
// Vendor: free drive buffer in 2352-byte blocks (2 bytes, big-endian).
inline constexpr std::uint8_t kCheckEmptyBuffer[10] = {0xEA, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr std::uint8_t kReadCapacity[10] = {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr std::uint8_t kSynchronizeCache[10] = {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Vendor close command, immediate bit set, byte 8 = 2: close the current track.
inline constexpr std::uint8_t kFinishTrack[10] = {0xE3, 0x01, 0, 0, 0, 0, 0, 0, 0x02, 0};
inline constexpr std::uint8_t kPause[10] = {0x4B, 0, 0, 0, 0, 0, 0, 0, 0x00, 0};
inline constexpr std::uint8_t kResume[10] = {0x4B, 0, 0, 0, 0, 0, 0, 0, 0x01, 0};

#pragma pack(push, 1)

// START STOP UNIT: action 1 start, 0 stop, 3 start and load, 2 stop and eject.
struct StartStop {
  std::uint8_t opcode = 0x1B;
  std::uint8_t immediate = 0;  // bit 0
  std::uint8_t reserved[2] = {};
  std::uint8_t action = 0;
  std::uint8_t control = 0;
};
static_assert(sizeof(StartStop) == 6);

// Vendor recover command; the value goes in byte 5.
struct Recover {
  std::uint8_t opcode = 0x5F;
  std::uint8_t reserved1[4] = {};
  std::uint8_t value = 0;
  std::uint8_t reserved2[4] = {};
};
static_assert(sizeof(Recover) == 10);

struct ModeSense6 {
  std::uint8_t opcode = 0x1A;
  std::uint8_t reserved = 0;
  std::uint8_t page = 0;  // page control 0
  std::uint8_t reserved2 = 0;
  std::uint8_t allocation = 0;
  std::uint8_t control = 0;
};
static_assert(sizeof(ModeSense6) == 6);

struct ModeSelect6 {
  std::uint8_t opcode = 0x15;
  std::uint8_t pageFormat = 0x10;
  std::uint8_t reserved[2] = {};
  std::uint8_t length = 0;
  std::uint8_t control = 0;
};
static_assert(sizeof(ModeSelect6) == 6);

// READ(6): 21-bit address; the recorder wants vendor bit 7 in the control byte.
struct Read6 {
  std::uint8_t opcode = 0x08;
  Be24 lba{};  // bits 20-0 of the address
  std::uint8_t count = 0;
  std::uint8_t control = 0x80;
};
static_assert(sizeof(Read6) == 6);

struct ReadCdda {
  std::uint8_t opcode = 0xD4;
  std::uint8_t reserved = 0;
  Be32 lba{};
  Be32 count{};
  std::uint8_t reserved2 = 0;
  std::uint8_t control = 0x80;
};
static_assert(sizeof(ReadCdda) == 12);

struct Seek10 {
  std::uint8_t opcode = 0x2B;
  std::uint8_t reserved = 0;
  Be32 lba{};
  std::uint8_t reserved2[4] = {};
};
static_assert(sizeof(Seek10) == 10);

struct Verify10 {
  std::uint8_t opcode = 0x2F;
  std::uint8_t reserved = 0;
  Be32 lba{};
  std::uint8_t reserved2 = 0;
  Be16 count{};
  std::uint8_t control = 0;
};
static_assert(sizeof(Verify10) == 10);

// READ BUFFER (0x3C) and WRITE BUFFER (0x3B).
struct Buffer10 {
  std::uint8_t opcode = 0;
  std::uint8_t mode = 0;
  std::uint8_t bufferId = 0;
  Be24 offset{};
  Be24 length{};
  std::uint8_t control = 0;
};
static_assert(sizeof(Buffer10) == 10);

struct Play12 {
  std::uint8_t opcode = 0xA5;
  std::uint8_t reserved = 0;
  Be32 lba{};
  Be32 length{};
  std::uint8_t reserved2 = 0;
  std::uint8_t control = 0x80;
};
static_assert(sizeof(Play12) == 12);

struct PlayMsf {
  std::uint8_t opcode = 0x47;
  std::uint8_t reserved[2] = {};
  std::uint8_t start[3] = {};  // minutes, seconds, frames
  std::uint8_t end[3] = {};
  std::uint8_t control = 0x80;
};
static_assert(sizeof(PlayMsf) == 10);

struct PlayTrackRelative12 {
  std::uint8_t opcode = 0xA9;
  std::uint8_t reserved = 0;
  Be32 lba{};
  Be32 length{};
  std::uint8_t track = 0;
  std::uint8_t control = 0x80;
};
static_assert(sizeof(PlayTrackRelative12) == 12);

// WRITE(10): the recorder writes at its own next address, so the address is always 0.
struct Write10 {
  std::uint8_t opcode = 0x2A;
  std::uint8_t reserved = 0;
  Be32 lba{};
  std::uint8_t reserved2 = 0;
  Be16 count{};
  std::uint8_t control = 0;
};
static_assert(sizeof(Write10) == 10);

// Vendor close: byte 8 = 2 track, 1 session (disc left open), 0 session and disc.
struct Close10 {
  std::uint8_t opcode = 0xE3;
  std::uint8_t immediate = 0x01;
  std::uint8_t reserved[6] = {};
  std::uint8_t what = 0;
  std::uint8_t control = 0;
};
static_assert(sizeof(Close10) == 10);

// Vendor track set-up.
struct TrackSetup10 {
  std::uint8_t opcode = 0xE2;
  std::uint8_t reserved = 0;
  std::uint8_t dataForm = 0;
  std::uint8_t control = 0;  // control nibble in bits 7-4
  std::uint8_t track = 0;
  std::uint8_t one = 0x01;
  std::uint8_t reserved2[3] = {};
  std::uint8_t vendor = 0x40;
};
static_assert(sizeof(TrackSetup10) == 10);

// Vendor track reservation.
struct ReserveTrack10 {
  std::uint8_t opcode = 0xE7;
  std::uint8_t reserved = 0;
  std::uint8_t control = 0;  // track control nibble
  std::uint8_t reserved2[2] = {};
  Be32 length{};
  std::uint8_t reserved3 = 0;
};
static_assert(sizeof(ReserveTrack10) == 10);

// Vendor disc-at-once information (the cue sheet goes out).
struct WriteDao10 {
  std::uint8_t opcode = 0xE6;
  std::uint8_t reserved = 0;
  std::uint8_t discFormat = 0;
  std::uint8_t reserved2[4] = {};
  Be16 length{};
  std::uint8_t control = 0;
};
static_assert(sizeof(WriteDao10) == 10);

// Vendor information command: byte 6 the track, bytes 7-8 the allocation length, byte 9 the
// kind of answer (0xC0 track information, 0x40 disc information, 0x80 PMA).
struct VendorInfo10 {
  std::uint8_t opcode = 0xE9;
  std::uint8_t reserved[5] = {};
  std::uint8_t track = 0;
  Be16 allocation{};
  std::uint8_t kind = 0;
};
static_assert(sizeof(VendorInfo10) == 10);

// READ TOC with the format in bits 7-6 of the control byte (0x00 TOC, 0x40 sessions, 0x80 full).
struct ReadToc10 {
  std::uint8_t opcode = 0x43;
  std::uint8_t reserved[5] = {};
  std::uint8_t trackOrSession = 0;
  Be16 allocation{};
  std::uint8_t format = 0;
};
static_assert(sizeof(ReadToc10) == 10);

struct ReadSubChannel10 {
  std::uint8_t opcode = 0x42;
  std::uint8_t reserved = 0;
  std::uint8_t subQ = 0x40;
  std::uint8_t format = 0;  // 1 current position, 2 media catalog, 3 ISRC
  std::uint8_t reserved2[2] = {};
  std::uint8_t track = 0;
  Be16 allocation{};
  std::uint8_t control = 0;
};
static_assert(sizeof(ReadSubChannel10) == 10);

#pragma pack(pop)

}  // namespace kx::cdb
