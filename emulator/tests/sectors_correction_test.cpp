// The P and Q parity locate and repair injected byte errors; damage beyond them is reported.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dwemu/sectors.h"
#include "sectors_reference.h"

namespace {

using namespace dwemu;

std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed) {
  std::vector<std::uint8_t> bytes(size);
  unsigned state = seed;
  for (auto& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

struct Damage {
  std::string name;
  std::uint8_t mode;
  std::vector<std::size_t> offsets;  // bytes to change (each XOR 0x5A)
};

class SectorsCorrection : public testing::TestWithParam<Damage> {};

TEST_P(SectorsCorrection, RepairsToTheOriginal) {
  const Damage& damage = GetParam();
  const auto user = Pattern(HostBlockSize(damage.mode), 11);
  std::uint8_t original[2352];
  SynthesizeRawSector(4711, damage.mode, user.data(), user.size(), original);

  std::uint8_t sector[2352];
  std::memcpy(sector, original, sizeof sector);
  for (std::size_t offset : damage.offsets) sector[offset] ^= 0x5A;
  EXPECT_FALSE(CheckSector(sector, damage.mode));
  // The sync pattern lies outside the parity; every other Mode 1 byte is inside it.
  if (damage.mode == kSectorMode1 && damage.offsets.front() >= 12) {
    EXPECT_GT(sectors_reference::NonZeroSyndromes(sector), 0);
  }

  EXPECT_TRUE(CorrectSector(sector, damage.mode));
  EXPECT_EQ(0, std::memcmp(sector, original, sizeof sector));
  EXPECT_TRUE(CheckSector(sector));
}

INSTANTIATE_TEST_SUITE_P(
    Injected, SectorsCorrection,
    testing::Values(
        Damage{"Mode1FirstUserByte", kSectorMode1, {16}},
        Damage{"Mode1MiddleUserByte", kSectorMode1, {1111}},
        Damage{"Mode1LastUserByte", kSectorMode1, {2063}},
        Damage{"Mode1HeaderMinute", kSectorMode1, {12}},
        Damage{"Mode1ModeByte", kSectorMode1, {15}}, Damage{"Mode1EdcByte", kSectorMode1, {2066}},
        Damage{"Mode1ZeroField", kSectorMode1, {2070}},
        Damage{"Mode1PParity", kSectorMode1, {2200}}, Damage{"Mode1QParity", kSectorMode1, {2351}},
        Damage{"Mode1Sync", kSectorMode1, {3}},
        Damage{"Mode1TwoBytesApart", kSectorMode1, {100, 1500}},
        // Two errors in one P column: each P word sees two and gives up, Q repairs them.
        Damage{"Mode1TwoBytesOneColumn", kSectorMode1, {16, 16 + 86}},
        Damage{"Form1Subheader", kSectorMode2Form1, {18}},
        Damage{"Form1Data", kSectorMode2Form1, {2000}},
        Damage{"Form1Edc", kSectorMode2Form1, {2073}},
        Damage{"Form1QParity", kSectorMode2Form1, {2300}}),
    [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST(SectorsCorrectionLimits, IntactSectorIsLeftAlone) {
  const auto user = Pattern(2048, 3);
  std::uint8_t sector[2352], copy[2352];
  SynthesizeRawSector(0, kSectorMode1, user.data(), user.size(), sector);
  std::memcpy(copy, sector, sizeof sector);
  EXPECT_TRUE(CorrectSector(sector));
  EXPECT_EQ(0, std::memcmp(sector, copy, sizeof sector));
}

TEST(SectorsCorrectionLimits, BurstBeyondParityIsReported) {
  const auto user = Pattern(2048, 4);
  std::uint8_t sector[2352];
  SynthesizeRawSector(0, kSectorMode1, user.data(), user.size(), sector);
  for (std::size_t i = 200; i < 600; ++i) sector[i] ^= 0xA5;
  EXPECT_FALSE(CorrectSector(sector, kSectorMode1));
  EXPECT_FALSE(CheckSector(sector, kSectorMode1));
}

TEST(SectorsCorrectionLimits, Form1HeaderIsOutsideTheParity) {
  // The Form 1 parity is computed without the header, so a wrong address is not "repaired"
  // and the rest of the sector still checks.
  const auto block = Pattern(2056, 5);
  std::uint8_t sector[2352];
  SynthesizeRawSector(10, kSectorMode2Form1, block.data(), block.size(), sector);
  sector[14] ^= 0x01;
  EXPECT_TRUE(CheckSector(sector, kSectorMode2Form1));
  EXPECT_TRUE(CorrectSector(sector, kSectorMode2Form1));
  EXPECT_EQ(sector[14], 0x11);  // LBA 10 is frame 0x10 in BCD; the damage stays
}

TEST(SectorsCorrectionLimits, Form2EdcDetectsButCannotRepair) {
  const auto block = Pattern(2332, 6);
  std::uint8_t sector[2352];
  SynthesizeRawSector(10, kSectorMode2Form2, block.data(), block.size(), sector);
  sector[1000] ^= 0x01;
  EXPECT_FALSE(CheckSector(sector, kSectorMode2Form2));
  EXPECT_FALSE(CorrectSector(sector, kSectorMode2Form2));
  // A Form 2 sector may leave its EDC unused (zero).
  std::memset(sector + 2348, 0, 4);
  EXPECT_TRUE(CheckSector(sector, kSectorMode2Form2));
}

TEST(SectorsCorrectionLimits, AudioHasNothingToCheck) {
  const auto samples = Pattern(2352, 7);
  std::uint8_t sector[2352];
  std::memcpy(sector, samples.data(), sizeof sector);
  EXPECT_EQ(GuessSectorMode(sector), kSectorAudio);
  EXPECT_TRUE(CorrectSector(sector));
  EXPECT_EQ(0, std::memcmp(sector, samples.data(), sizeof sector));
}

}  // namespace
