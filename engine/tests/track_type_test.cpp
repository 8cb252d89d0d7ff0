// Track source typing: extensions per disc mode, the WAV format test, image recognition by size
// and Mode 2 subheaders, and the 300-block minimum.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dwlayout.h"
#include "dwtesting/temp_dir.h"
#include "test_files.h"

namespace {

using enginetest::ImageBytes;
using enginetest::WavBytes;
using enginetest::WavFormat;

// 300 blocks of 2352 bytes, 705,600 in all: exactly the shortest sound a track may have. Behind
// the 44-byte header it makes a file of 705,644 bytes.
constexpr std::size_t kWav300 = 2352u * 300;

// Both submode copies of each block hold 0x08, without the form 2 bit. At 1024 blocks the size is
// also 1028 times 2048, so a table row can show that DM_CDROM takes such an image as Mode 1
// whatever its subheaders say.
std::string Form1Image(std::size_t blocks) {
  return ImageBytes(blocks, 2056, [](std::size_t, int) { return 0x08; });
}

// Both copies carry the form 2 bit, 0x20, in every block; the check for form 2 needs it in each.
std::string Form2Image(std::size_t blocks) {
  return ImageBytes(blocks, 2332, [](std::size_t, int) { return 0x20; });
}

// One row of the typing table. The last three fields are compared only when expected is 0, 7 or
// 15; rows with another result leave them empty.
struct TypeCase {
  const char* name;
  eDiscMode mode;
  bool withTree;
  const char* fileName;
  // A function instead of a string, so that an image of several hundred kilobytes is built only
  // when its row runs.
  std::function<std::string()> bytes;
  int expected;
  eTrackSource source;
  unsigned char trackMode;
  eBlockSize blockSize;
};

TEST(TrackType, ByModeExtensionAndContent) {
  // The returned function holds its own copy of f, because the argument is a temporary that is
  // gone by the time the row runs. The short row asks for 703,204 bytes of sound, which even
  // rounded up is 299 blocks, one too few.
  const auto wav = [](const WavFormat& f, std::size_t data = kWav300) {
    return [f, data] { return WavBytes(data, f); };
  };
  const auto bytes = [](std::size_t n, char c = 'x') {
    return [n, c] { return std::string(n, c); };
  };
  // WAVs that are not CD audio are decoded; files the decoder does not take either are refused.
  const TypeCase cases[] = {
      {"audio wav", DM_AUDIO, false, "a.wav", wav({}), 0, TS_WAV, TM_CDDA, BS_2352},
      {"audio wav upper case", DM_AUDIO, false, "A.WaV", wav({}), 0, TS_WAV, TM_CDDA, BS_2352},
      {"audio iso", DM_AUDIO, false, "a.iso", bytes(2048 * 300), 17, {}, 0, {}},
      {"audio no extension", DM_AUDIO, false, "wav", wav({}), 17, {}, 0, {}},
      {"audio 22050 Hz", DM_AUDIO, false, "a.wav", wav({1, 2, 22050, 16}), 0, TS_DECODED, TM_CDDA,
       BS_2352},
      {"audio mono", DM_AUDIO, false, "a.wav", wav({1, 1, 44100, 16}), 0, TS_DECODED, TM_CDDA,
       BS_2352},
      {"audio 8 bit", DM_AUDIO, false, "a.wav", wav({1, 2, 44100, 8}), 0, TS_DECODED, TM_CDDA,
       BS_2352},
      {"audio float", DM_AUDIO, false, "a.wav", wav({3, 2, 44100, 16}), 15, TS_WAV, TM_CDDA,
       BS_2352},
      {"audio not riff", DM_AUDIO, false, "a.wav", bytes(kWav300 + 44), 15, TS_WAV, TM_CDDA,
       BS_2352},
      {"audio not riff wins over short", DM_AUDIO, false, "a.wav", bytes(2352 * 299 + 43, 'R'), 15,
       TS_WAV, TM_CDDA, BS_2352},
      {"audio short wav", DM_AUDIO, false, "a.wav", wav({}, 2352 * 299 - 44), 7, TS_WAV, TM_CDDA,
       BS_2352},
      {"cdrom mode 1", DM_CDROM, false, "d.iso", bytes(2048 * 300), 0, TS_ISO_M1, TM_MODE1,
       BS_2048},
      {"cdrom any content", DM_CDROM, false, "d.ISO", [] { return Form1Image(1024); }, 0, TS_ISO_M1,
       TM_MODE1, BS_2048},
      {"cdrom 299 blocks", DM_CDROM, false, "d.iso", bytes(2048 * 299), 7, TS_ISO_M1, TM_MODE1,
       BS_2048},
      {"cdrom not mode 1", DM_CDROM, false, "d.iso", bytes(2048 * 300 + 1), 21, {}, 0, {}},
      {"cdrom wav", DM_CDROM, false, "a.wav", wav({}), 18, {}, 0, {}},
      {"cdrom after tree", DM_CDROM, true, "d.iso", bytes(2048 * 300), 24, {}, 0, {}},
      {"mixed first mode 1", DM_MIXED, false, "d.iso", bytes(2048 * 300), 0, TS_ISO_M1, TM_MODE1,
       BS_2048},
      {"mixed first form 1", DM_MIXED, false, "d.iso", [] { return Form1Image(320); }, 0,
       TS_IMG_M2F1, TM_M2F1, BS_2056},
      {"mixed first mode 2", DM_MIXED, false, "d.iso", bytes(2336 * 300), 25, {}, 0, {}},
      {"mixed first wav", DM_MIXED, false, "a.wav", wav({}), 18, {}, 0, {}},
      {"xa form 1", DM_XA, false, "d.iso", [] { return Form1Image(320); }, 0, TS_IMG_M2F1, TM_M2F1,
       BS_2056},
      {"xa form 2", DM_XA, false, "d.iso", [] { return Form2Image(300); }, 0, TS_IMG_M2F2, TM_M2F2,
       BS_2332},
      {"xa mode 2", DM_XA, false, "d.iso", bytes(2336 * 300), 0, TS_IMG_M2, TM_MODE2, BS_2336},
      {"xa none", DM_XA, false, "d.iso", bytes(2048 * 300), 22, {}, 0, {}},
      {"xa wav unexamined", DM_XA, false, "a.wav", bytes(kWav300), 0, TS_WAV, TM_CDDA, BS_2352},
      {"xa other", DM_XA, false, "a.bin", bytes(2336 * 300), 19, {}, 0, {}},
      {"extra anything", DM_EXTRA, false, "a.txt", bytes(2056 * 300), 0, TS_IMG_M2F1, TM_M2F1,
       BS_2056},
      {"extra short", DM_EXTRA, false, "a.txt", bytes(2056 * 299), 7, TS_IMG_M2F1, TM_M2F1,
       BS_2056},
      {"custom", DM_CUSTOM, false, "d.iso", bytes(2048 * 300), 19, {}, 0, {}},
  };
  for (const TypeCase& c : cases) {
    dwtesting::TempDir dir;
    std::string path = dir.WriteFile(c.fileName, c.bytes());
    ASSERT_EQ(zezNew(c.mode, c.withTree ? 1 : 0), 0);
    // 99 is a value that no row expects, so an output still holding it after the call was left
    // untouched.
    eTrackSource source = static_cast<eTrackSource>(99);
    unsigned char mode = 99;
    eBlockSize blockSize = static_cast<eBlockSize>(99);
    EXPECT_EQ(zezGetTrackType(path.data(), &source, &mode, &blockSize), c.expected) << c.name;
    // A file whose type is settled but which is too short (7) or has an unusable format (15) still
    // gets its type reported. The other refusals write nothing: 299 blocks of 2048 give 7 with
    // TS_ISO_M1 filled in, while 614,401 bytes give 21 and all three outputs stay 99.
    const bool written = c.expected == 0 || c.expected == 7 || c.expected == 15;
    EXPECT_EQ(source, written ? c.source : static_cast<eTrackSource>(99)) << c.name;
    EXPECT_EQ(mode, written ? c.trackMode : 99) << c.name;
    EXPECT_EQ(blockSize, written ? c.blockSize : static_cast<eBlockSize>(99)) << c.name;
  }
}

// The chunk walk ends at a chunk name that is not four printable characters and after 4,096
// chunks, so a damaged file is never read 8 bytes at a time to its end; a data chunk behind such
// a stop is not found, and the track is everything after the canonical header.
TEST(TrackType, WavChunkWalkStopsAtDamageAndAfterManyChunks) {
  std::string junk;
  // An empty chunk is 8 bytes of name and length. The fmt chunk comes first, so after 4094 of
  // these the data chunk is number 4096, the last one the walk reaches.
  for (int i = 0; i < 4094; ++i) junk += enginetest::Chunk("JUNK", "");
  const struct {
    const char* name;
    std::string before;
    bool dataFound;
  } cases[] = {
      {"data as the 4096th chunk", junk, true},
      {"data as the 4097th chunk", junk + enginetest::Chunk("JUNK", ""), false},
      {"a zero chunk header", std::string(8, '\0'), false},
  };
  for (const auto& c : cases) {
    dwtesting::TempDir dir;
    const std::string file = WavBytes(kWav300, {}, c.before);
    std::string path = dir.WriteFile("a.wav", file);
    ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
    eTrackSource source{};
    unsigned char mode = 0;
    eBlockSize blockSize{};
    // Typing succeeds even where the data chunk is not found, so the difference shows only in the
    // length of the added track.
    ASSERT_EQ(zezGetTrackType(path.data(), &source, &mode, &blockSize), 0) << c.name;
    _zezTrackProp_t record{};
    record.bMode = mode;
    record.eBlkSize = blockSize;
    record.eSource = source;
    record.lpszSource = path.data();
    ASSERT_EQ(zezAddTrack(&record), 0) << c.name;
    char back[300] = {};
    _zezTrackProp_t added{};
    // The record must point at a buffer before the call, and the buffer's size goes along as the
    // last argument.
    added.lpszSource = back;
    ASSERT_EQ(zezGetTrackProp(0, &added, sizeof back), 0) << c.name;
    const std::size_t afterHeader = file.size() - 44;
    const std::uint32_t length = added.dwLength;  // a copy: the record is packed
    // A data chunk that was found gives exactly 300 blocks. Otherwise the extra chunks count as
    // sound and a partial block is rounded up: 4095 chunks add 32,760 bytes, making 738,360 and so
    // 314 blocks; the zero header adds 8 bytes, which is enough for block 301.
    EXPECT_EQ(length, c.dataFound ? 300u : (afterHeader + 2351) / 2352) << c.name;
  }
}

TEST(TrackType, MissingFileAndFolder) {
  dwtesting::TempDir dir;
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  eTrackSource source{};
  unsigned char mode = 0;
  eBlockSize blockSize{};
  std::string missing = dir.Path("none.wav");
  EXPECT_EQ(zezGetTrackType(missing.data(), &source, &mode, &blockSize), 2);
  // The folder's name has an accepted extension, so the result comes from its being a folder. It
  // shares code 2 with a missing file, whereas a pipe gives 27.
  std::string folder = dir.MakeDir("folder.wav");
  EXPECT_EQ(zezGetTrackType(folder.data(), &source, &mode, &blockSize), 2);
  // The format checks answer 255 for a file they cannot read as well as for one that does not
  // match, so a caller cannot tell the two apart.
  EXPECT_EQ(zezChkM1Format(missing.data()), 255u);
  EXPECT_EQ(zezChkM2Format(missing.data()), 255u);
}

TEST(TrackType, Mode2SubheaderScan) {
  // 657,920 bytes divide by 2056 but not by 2332 or 2336, so the size alone selects the form 1
  // check and the subheaders decide the rest.
  constexpr std::size_t kBlocks = 4 * 5 * 16;  // 320 blocks of 2056 bytes
  struct Case {
    const char* name;
    std::function<std::string()> bytes;
    // 0 is form 1, 1 is form 2, 2 is plain Mode 2 and 255 is no match.
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"form 1 throughout", [] { return Form1Image(kBlocks); }, 0},
      {"form 2 bit in one copy of block 13",
       [] {
         return ImageBytes(kBlocks, 2056, [](std::size_t b, int copy) {
           // Only the second copy, at offset 6, is wrong here; a scan that read just offset 2
           // would accept the image.
           return b == 13 && copy == 1 ? 0x20 : 0x08;
         });
       },
       255},
      {"form 2 bit in block 19 (the last examined)",
       [] {
         // 0x28 is 0x20 with 0x08 still set, so the form 2 bit has to be tested by itself and not
         // by comparing the whole byte. Together with the next row this fixes the limit: block 19
         // counts, block 20 does not.
         return ImageBytes(kBlocks, 2056, [](std::size_t b, int) { return b == 19 ? 0x28 : 0x08; });
       },
       255},
      {"form 2 bit beyond the first 20 blocks",
       [] {
         return ImageBytes(kBlocks, 2056, [](std::size_t b, int) { return b == 20 ? 0x20 : 0x08; });
       },
       0},
      {"short form 1 image", [] { return Form1Image(3); }, 0},
      {"form 2 throughout", [] { return Form2Image(300); }, 1},
      {"form 2 with one clear copy",
       [] {
         // A single clear copy in block 4 spoils form 2, and the image does not fall back to
         // another type, since its size fits only 2332.
         return ImageBytes(
             300, 2332, [](std::size_t b, int copy) { return b == 4 && copy == 0 ? 0x08 : 0x20; });
       },
       255},
      {"mode 2 by size only", [] { return std::string(2336 * 300, '\x20'); }, 2},
      {"no known size", [] { return std::string(2048 * 300, 0); }, 255},
  };
  for (const Case& c : cases) {
    dwtesting::TempDir dir;
    std::string path = dir.WriteFile("m2.iso", c.bytes());
    EXPECT_EQ(zezChkM2Format(path.data()), c.expected) << c.name;
  }
}

TEST(TrackType, Mode1BySizeOnly) {
  dwtesting::TempDir dir;
  // The sizes include an empty file and one of 7 blocks: this check looks only for a remainder
  // after dividing by 2048. The 300-block minimum belongs to zezGetTrackType, which returns 7 for
  // it.
  for (const std::size_t size : {std::size_t{0}, std::size_t{2048}, std::size_t{2048 * 7}}) {
    std::string path = dir.WriteFile("m1.iso", std::string(size, 'z'));
    EXPECT_EQ(zezChkM1Format(path.data()), 0u) << size;
  }
  std::string odd = dir.WriteFile("odd.iso", std::string(2049, 'z'));
  EXPECT_EQ(zezChkM1Format(odd.data()), 255u);
}

}  // namespace
