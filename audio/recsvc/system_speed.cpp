// The hard-disk speed test: write and read back a 1 MB file on the disk of a letter and rate it.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "dwhost/clock.h"
#include "letter_map.h"
#include "recsvc_state.h"

using namespace dwrecsvc;

namespace {

constexpr std::size_t kTestBuffer = 40000;
constexpr std::size_t kTestBlock = 32768;
constexpr int kTestBlocks = 32;  // 1 MB
constexpr std::uint64_t kMinimumFreeKb = 1024;
constexpr const char* kTestFileName = "TEMPWAV._$_";

// Writes the test file and reads it back; the milliseconds the reading took, or -1.
long MeasureRead(const std::string& path, const unsigned char* buffer, unsigned char* readBack) {
  std::FILE* out = std::fopen(path.c_str(), "w+b");
  if (!out) return -1;
  bool ok = true;
  for (int i = 0; i < kTestBlocks && ok; ++i)
    ok = std::fwrite(buffer, 1, kTestBlock, out) == kTestBlock;
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    std::remove(path.c_str());
    return -1;
  }
  const std::uint32_t begin = dwhost::TickCount();
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    std::remove(path.c_str());
    return -1;
  }
  for (int i = 0; i < kTestBlocks && ok; ++i)
    ok = std::fread(readBack, 1, kTestBlock, in) == kTestBlock;
  std::fclose(in);
  std::remove(path.c_str());
  const std::uint32_t end = dwhost::TickCount();
  return ok ? static_cast<long>(end - begin) : -1;
}

}  // namespace

extern "C" int rbTestSysSpeed(uint8_t letter, uint8_t* factor, uint32_t* rate) {
  if (Lib().state != LibraryState::Ready) return RB_WRONG_STATE;
  *factor = 0xFF;
  *rate = 0xFFFF;
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kTestBuffer]());
  std::unique_ptr<unsigned char[]> readBack(new (std::nothrow) unsigned char[kTestBlock]);
  if (!buffer || !readBack) return RB_NO_MEMORY;
  if (dwaudio_common::LetterKind(letter) != dwhost::DriveType::Fixed) return RB_NOT_FIXED_DISK;
  if (dwaudio_common::LetterFreeBytes(letter) / 1024u <= kMinimumFreeKb) return RB_DISK_SPACE;
  const long ms = MeasureRead(dwaudio_common::FileOnLetter(letter, kTestFileName), buffer.get(),
                              readBack.get());
  if (ms < 0) return RB_DISK_SPACE;
  // Rated from the milliseconds (a read under a second would otherwise divide by zero) and
  // kept within the 16 bits of the answer.
  const std::uint64_t kbPerSecond = 1024u * 1000u / static_cast<std::uint64_t>(std::max(ms, 1L));
  const std::uint32_t kept =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(kbPerSecond, 0xFFFF));
  *rate = kept;
  *factor = static_cast<uint8_t>(kept > 200 ? std::min<std::uint32_t>(kept / 150, 255) : 1);
  return RB_OK;
}
