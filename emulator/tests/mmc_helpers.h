// Test helpers for the emulated MMC writer: a writer on a fresh drive folder and the CDBs as
// burning programs send them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dwemu/media.h"
#include "scsi_helpers.h"

namespace dwemu::testing {
// Slurps the whole file through stream iterators, replacing what *text held. Returns false when
// the file cannot be opened and then leaves *text untouched; an empty file gives true and an empty
// string.
inline bool ReadText(const std::string& path, std::string* text) {
  std::ifstream in(path);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}
}  // namespace dwemu::testing

namespace dwemu::testing::mmc {

// High byte first, low 16 bits only: 4096 gives 10 00, while 70000 silently wraps to 4464 (11 70).
// Allocation and list lengths must therefore stay below 65536.
inline std::vector<std::uint8_t> Be16(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// A writer in a fresh drive folder with a blank disc of `blocks`, the first unit attention taken.
inline std::shared_ptr<Device> OpenWriter(const std::string& dir, std::uint32_t blocks = 20000,
                                          bool rewritable = false,
                                          SpeedModel speed = SpeedModel::Instant,
                                          std::uint32_t bufferBlocks = 0) {
  DeviceSpec spec;
  spec.mediumDir = dir;
  spec.kind = DeviceKind::MmcWriter;
  spec.speed = speed;
  spec.speedFactor = 20;  // for SpeedModel::Factor: fast, but with the buffer's timing
  spec.bufferBlocks = bufferBlocks;
  auto device = OpenDevice(spec);
  // EXPECT rather than ASSERT, because the fatal macros need a function returning void. A failure
  // here is recorded, but the device is still returned.
  EXPECT_TRUE(CreateBlankMedium(dir + "/disc", blocks, rewritable));
  EXPECT_TRUE(InsertMedium(*device, dir + "/disc"));
  // The insertion raises a unit attention that the next command would get instead of its own
  // answer. Its result is ignored: with SpeedModel::Factor the drive may still be spinning up, so
  // such tests poll for readiness afterwards.
  Send(*device, {0x00, 0, 0, 0, 0, 0});
  return device;
}

namespace cdb {
inline std::vector<std::uint8_t> Tur() { return {0x00, 0, 0, 0, 0, 0}; }
inline std::vector<std::uint8_t> Alloc10(std::uint8_t op, std::uint8_t b1, std::uint8_t b2,
                                         std::uint32_t alloc, std::uint8_t b6 = 0) {
  // The length sits in bytes 7 and 8. Byte 6 differs by command; for the TOC it is the starting
  // track.
  return Cat({{op, b1, b2, 0, 0, 0, b6}, Be16(alloc), {0}});
}
inline std::vector<std::uint8_t> DiscInfo(std::uint32_t alloc = 34) {
  return Alloc10(0x51, 0, 0, alloc);
}
inline std::vector<std::uint8_t> TrackInfo(std::uint8_t type, std::uint32_t address,
                                           std::uint32_t alloc = 36) {
  // With type 1 the address is a track number, and 0xFF means the track that would be written
  // next.
  return Cat({{0x52, type}, Be32(address), {0}, Be16(alloc), {0}});
}
inline std::vector<std::uint8_t> Toc(std::uint8_t format, bool msf = false, std::uint8_t from = 0,
                                     std::uint32_t alloc = 2048) {
  return Alloc10(0x43, msf ? 0x02 : 0, format, alloc, from);
}
inline std::vector<std::uint8_t> ModeSense10(std::uint8_t page, std::uint32_t alloc = 255) {
  return Alloc10(0x5A, 0, page, alloc);
}
inline std::vector<std::uint8_t> ModeSelect10(std::uint32_t length) {
  return Cat({{0x55, 0x10, 0, 0, 0, 0, 0}, Be16(length), {0}});
}
inline std::vector<std::uint8_t> Write10(std::int32_t lba, std::uint16_t count) {
  // The cast keeps the two's complement bits, so pre-gap and lead-in addresses work: -150 goes out
  // as FF FF FF 6A.
  return Cat({{0x2A, 0}, Be32(static_cast<std::uint32_t>(lba)), {0}, Be16(count), {0}});
}
inline std::vector<std::uint8_t> Read10(std::int32_t lba, std::uint16_t count) {
  return Cat({{0x28, 0}, Be32(static_cast<std::uint32_t>(lba)), {0}, Be16(count), {0}});
}
inline std::vector<std::uint8_t> ReadCd(std::int32_t lba, std::uint32_t count,
                                        std::uint8_t type = 0, std::uint8_t fields = 0x10,
                                        std::uint8_t sub = 0) {
  // The sector type sits in bits 2 to 4 of byte 1, so type 2 (Mode 1) becomes 0x08. The count has
  // 24 bits here, not 16. The default fields value 0x10 asks for user data only, 0xF8 for the
  // whole raw sector, and sub 2 appends 16 bytes of Q per block.
  return Cat({{0xBE, static_cast<std::uint8_t>(type << 2)},
              Be32(static_cast<std::uint32_t>(lba)),
              {static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 8),
               static_cast<std::uint8_t>(count), fields, sub, 0}});
}
inline std::vector<std::uint8_t> SyncCache() { return {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }
inline std::vector<std::uint8_t> Close(std::uint8_t function, std::uint16_t track = 0,
                                       bool immediate = false) {
  // Function 1 closes the given track, function 2 the session. The immediate flag is bit 0 of byte
  // 1.
  return Cat(
      {{0x5B, static_cast<std::uint8_t>(immediate), function, 0}, Be16(track), {0, 0, 0, 0}});
}
inline std::vector<std::uint8_t> CueSheet(std::uint32_t length) {
  // The length counts bytes, not entries, at 8 bytes an entry: three entries give 24.
  return {0x5D,
          0,
          0,
          0,
          0,
          0,
          static_cast<std::uint8_t>(length >> 16),
          static_cast<std::uint8_t>(length >> 8),
          static_cast<std::uint8_t>(length),
          0};
}
inline std::vector<std::uint8_t> Blank(std::uint8_t type, bool immediate = false,
                                       std::uint32_t address = 0) {
  // Types 0 and 1 blank the whole disc, fully or minimally, and ignore the address. Type 2 blanks
  // one track, whose number goes in the address. The immediate flag is bit 4, so type 1 with it
  // gives 0x11.
  return Cat({{0xA1, static_cast<std::uint8_t>(type | (immediate ? 0x10 : 0))},
              Be32(address),
              {0, 0, 0, 0, 0, 0}});
}
}  // namespace cdb

// MODE SELECT(10) of page 0x05: write type (1 TAO, 2 SAO), control nibble, data block type,
// multi-session field, test write and BUFE.
inline Answer SelectWrite(Device& device, std::uint8_t type, std::uint8_t control,
                          std::uint8_t block, std::uint8_t multi = 0, bool test = false,
                          bool bufe = false) {
  std::vector<std::uint8_t> page(52, 0);
  page[0] = 0x05;
  // The page length leaves out its own two header bytes: 52 - 2.
  page[1] = 50;
  page[2] = static_cast<std::uint8_t>(type | (test ? 0x10 : 0) | (bufe ? 0x40 : 0));
  // Multi-session takes the top two bits: multi 3 with control 4 gives 0xC4, which keeps the disc
  // appendable after the session is closed.
  page[3] = static_cast<std::uint8_t>(multi << 6 | control);
  page[4] = block;
  page[15] = 150;
  // The 8-byte mode parameter header stays zero, so no block descriptor follows and the page
  // starts at byte 8. The list is 60 bytes in all.
  std::vector<std::uint8_t> list(8, 0);
  list.insert(list.end(), page.begin(), page.end());
  return Send(device, cdb::ModeSelect10(static_cast<std::uint32_t>(list.size())), 0, list);
}

// Writes one TAO track of count blocks in batches of up to 16 and closes it; returns the track's
// first block.
inline std::int32_t WriteTaoTrack(Device& device, std::uint32_t count, std::uint32_t size,
                                  std::uint8_t tag) {
  Answer info = Send(device, cdb::TrackInfo(1, 0xFF), 36);
  EXPECT_TRUE(info.good());
  // Bytes 12 to 15 hold the next writable address, which already lies past earlier tracks and
  // their gaps.
  const auto start = static_cast<std::int32_t>(info.be32(12));
  for (std::uint32_t done = 0; done < count;) {
    const std::uint32_t n = std::min<std::uint32_t>(16, count - done);
    // The pattern is numbered from the track's start, not by disc address, so a track reads back
    // as PatternBlocks(0, count, size, tag) wherever it lies. A count of 40 goes out as 16, 16 and
    // 8.
    Answer w =
        Send(device,
             cdb::Write10(start + static_cast<std::int32_t>(done), static_cast<std::uint16_t>(n)),
             0, PatternBlocks(done, n, size, tag));
    EXPECT_TRUE(w.good()) << "write at " << done << " sense " << int(w.key()) << "/" << std::hex
                          << int(w.asc());
    if (!w.good()) break;
    done += n;
  }
  // Flushes the buffered blocks before the track is closed. Both steps also run after a failed
  // write.
  EXPECT_TRUE(Send(device, cdb::SyncCache()).good());
  EXPECT_TRUE(Send(device, cdb::Close(1, info.data[2])).good());
  return start;
}

}  // namespace dwemu::testing::mmc

namespace dwemu::testing::mmc {

// One cue sheet entry with binary fields, as MMC writers take them.
inline std::vector<std::uint8_t> CueEntry(std::uint8_t ctlAdr, std::uint8_t tno, std::uint8_t index,
                                          std::uint8_t form, std::int32_t lba) {
  // MSF time starts 150 blocks before LBA 0, so lba must be at least -150. LBA 475 becomes 625,
  // which is 00:08:25 at 75 blocks a second.
  const std::int32_t x = lba + 150;
  return {ctlAdr,
          tno,
          index,
          form,
          0,
          static_cast<std::uint8_t>(x / 4500),
          static_cast<std::uint8_t>(x / 75 % 60),
          static_cast<std::uint8_t>(x % 75)};
}

// A CD-TEXT pack of 18 bytes spread over 24 six-bit symbols, as hosts write the lead-in.
inline void PackToSymbols(const std::uint8_t* pack, std::uint8_t* symbols) {
  for (int j = 0; j < 6; ++j) {
    // Three bytes make 24 bits, cut into four symbols from the top: 80 00 01 becomes 20 00 00 01.
    // Six rounds read exactly 18 bytes and fill exactly 24, with the top two bits of each symbol
    // clear.
    const std::uint32_t bits =
        std::uint32_t{pack[3 * j]} << 16 | std::uint32_t{pack[3 * j + 1]} << 8 | pack[3 * j + 2];
    symbols[4 * j] = static_cast<std::uint8_t>(bits >> 18 & 0x3F);
    symbols[4 * j + 1] = static_cast<std::uint8_t>(bits >> 12 & 0x3F);
    symbols[4 * j + 2] = static_cast<std::uint8_t>(bits >> 6 & 0x3F);
    symbols[4 * j + 3] = static_cast<std::uint8_t>(bits & 0x3F);
  }
}

// Sends blocks of `size` bytes from lba on in batches, stopping at the first failure.
inline Answer WriteStream(Device& device, std::int32_t lba, const std::vector<std::uint8_t>& data,
                          std::uint32_t size, std::uint32_t batch = 26) {
  Answer last;
  // Rounds down, so a trailing partial block is not sent. With no whole block, nothing is sent and
  // the default Answer comes back.
  const auto count = static_cast<std::uint32_t>(data.size() / size);
  for (std::uint32_t done = 0; done < count;) {
    // batch must be at least 1, or done would never advance, and must fit the 16-bit count of
    // WRITE(10).
    const std::uint32_t n = std::min(batch, count - done);
    std::vector<std::uint8_t> part(data.begin() + static_cast<std::ptrdiff_t>(done) * size,
                                   data.begin() + static_cast<std::ptrdiff_t>(done + n) * size);
    last = Send(device,
                cdb::Write10(lba + static_cast<std::int32_t>(done), static_cast<std::uint16_t>(n)),
                0, part);
    // Hands back the failing command's sense for the caller to check; earlier batches stay sent.
    if (!last.good()) return last;
    done += n;
  }
  return last;
}

}  // namespace dwemu::testing::mmc
