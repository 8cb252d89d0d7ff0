// Known-answer tests of raw sector synthesis: layout, address, EDC and parity of every mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "dwemu/sectors.h"
#include "sectors_reference.h"

namespace {

using namespace dwemu;
using sectors_reference::EdcByDivision;
using sectors_reference::LoadLe32;
using sectors_reference::NonZeroSyndromes;

const std::array<std::uint8_t, 12> kSync = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed) {
  std::vector<std::uint8_t> bytes(size);
  unsigned state = seed;
  for (auto& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(state >> 16);
  }
  return bytes;
}

// The published check value of this CRC (the catalogue entry "CRC-32/CD-ROM-EDC": width 32,
// poly 0x8001801B, init 0, reflected in and out, xorout 0) is 0x6EC2EDC4 for "123456789".
TEST(SectorsEdc, PublishedCheckValue) {
  const std::string check = "123456789";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(check.data());
  EXPECT_EQ(ComputeEdc(bytes, check.size()), 0x6EC2EDC4u);
  EXPECT_EQ(EdcByDivision(bytes, check.size()), 0x6EC2EDC4u);
}

TEST(SectorsEdc, AgreesWithDivisionOnSectorSizes) {
  for (std::size_t size : {1u, 2064u, 2056u, 2332u}) {
    const auto data = Pattern(size, static_cast<unsigned>(size));
    EXPECT_EQ(ComputeEdc(data.data(), size), EdcByDivision(data.data(), size)) << size;
  }
}

TEST(SectorsAddress, BcdMinuteSecondFrame) {
  struct Case {
    std::int32_t lba;
    std::array<std::uint8_t, 3> msf;
  };
  const Case cases[] = {
      {0, {0x00, 0x02, 0x00}},      {-150, {0x00, 0x00, 0x00}},   {16, {0x00, 0x02, 0x16}},
      {4350, {0x01, 0x00, 0x00}},   {332999, {0x74, 0x01, 0x74}}, {-151, {0x99, 0x59, 0x74}},
      {449849, {0x99, 0x59, 0x74}},
  };
  for (const auto& c : cases) {
    std::uint8_t msf[3];
    EncodeSectorAddress(c.lba, msf);
    EXPECT_EQ(std::vector<std::uint8_t>(msf, msf + 3),
              std::vector<std::uint8_t>(c.msf.begin(), c.msf.end()))
        << c.lba;
  }
}

TEST(SectorsSynthesis, HostBlockSizes) {
  EXPECT_EQ(HostBlockSize(kSectorMode2), 2336u);
  EXPECT_EQ(HostBlockSize(kSectorMode1), 2048u);
  EXPECT_EQ(HostBlockSize(kSectorMode2Form1), 2056u);
  EXPECT_EQ(HostBlockSize(kSectorMode2Form2), 2332u);
  EXPECT_EQ(HostBlockSize(kSectorAudio), 2352u);
  EXPECT_EQ(HostBlockSize(5), 0u);
}

// Mode 1 at LBA 16 (the first volume descriptor's block): sync, header 00 02 16 01, the user
// data, the EDC over bytes 0-2063, eight zero bytes, P and Q parity.
TEST(SectorsSynthesis, Mode1KnownAnswer) {
  const auto user = Pattern(2048, 1);
  std::uint8_t sector[2352];
  SynthesizeRawSector(16, kSectorMode1, user.data(), user.size(), sector);

  EXPECT_TRUE(std::equal(kSync.begin(), kSync.end(), sector));
  EXPECT_EQ(sector[12], 0x00);
  EXPECT_EQ(sector[13], 0x02);
  EXPECT_EQ(sector[14], 0x16);
  EXPECT_EQ(sector[15], 0x01);
  EXPECT_EQ(0, std::memcmp(sector + 16, user.data(), 2048));
  EXPECT_EQ(LoadLe32(sector + 2064), EdcByDivision(sector, 2064));
  EXPECT_TRUE(std::all_of(sector + 2068, sector + 2076, [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(NonZeroSyndromes(sector), 0);
  EXPECT_TRUE(CheckSector(sector, kSectorMode1));
  EXPECT_EQ(GuessSectorMode(sector), kSectorMode1);
}

// An all-zero user block still has non-zero EDC and parity, because the sync and header are
// covered: a sector of plain zero bytes in those fields would fail every check.
TEST(SectorsSynthesis, Mode1ZeroBlockHasNonZeroCodes) {
  const std::vector<std::uint8_t> zeros(2048, 0);
  std::uint8_t sector[2352];
  SynthesizeRawSector(0, kSectorMode1, zeros.data(), zeros.size(), sector);
  EXPECT_NE(LoadLe32(sector + 2064), 0u);
  EXPECT_EQ(LoadLe32(sector + 2064), EdcByDivision(sector, 2064));
  EXPECT_FALSE(std::all_of(sector + 2076, sector + 2352, [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(NonZeroSyndromes(sector), 0);
}

// Form 1: subheader twice, EDC over bytes 16-2071 (subheader and data, not the header), parity
// computed with the header taken as zero.
TEST(SectorsSynthesis, Mode2Form1KnownAnswer) {
  auto block = Pattern(2056, 2);
  const std::uint8_t subheader[4] = {0x01, 0x02, 0x08, 0x00};
  std::memcpy(block.data(), subheader, 4);
  std::memcpy(block.data() + 4, subheader, 4);
  std::uint8_t sector[2352];
  SynthesizeRawSector(1000, kSectorMode2Form1, block.data(), block.size(), sector);

  EXPECT_TRUE(std::equal(kSync.begin(), kSync.end(), sector));
  EXPECT_EQ(sector[12], 0x00);
  EXPECT_EQ(sector[13], 0x15);  // 1150 blocks = 15 s 25 f
  EXPECT_EQ(sector[14], 0x25);
  EXPECT_EQ(sector[15], 0x02);
  EXPECT_EQ(0, std::memcmp(sector + 16, block.data(), 2056));
  EXPECT_EQ(LoadLe32(sector + 2072), EdcByDivision(sector + 16, 2056));

  std::uint8_t headerless[2352];
  std::memcpy(headerless, sector, 2352);
  std::memset(headerless + 12, 0, 4);
  EXPECT_EQ(NonZeroSyndromes(headerless), 0);
  EXPECT_GT(NonZeroSyndromes(sector), 0);  // with the header the parity must not hold
  EXPECT_TRUE(CheckSector(sector, kSectorMode2Form1));
  EXPECT_EQ(GuessSectorMode(sector), kSectorMode2Form1);
}

TEST(SectorsSynthesis, Mode2Form1BareDataGetsDataSubheader) {
  const auto data = Pattern(2048, 3);
  std::uint8_t sector[2352];
  SynthesizeRawSector(0, kSectorMode2Form1, data.data(), data.size(), sector);
  const std::uint8_t expected[8] = {0, 0, 0x08, 0, 0, 0, 0x08, 0};
  EXPECT_EQ(0, std::memcmp(sector + 16, expected, 8));
  EXPECT_EQ(0, std::memcmp(sector + 24, data.data(), 2048));
  EXPECT_TRUE(CheckSector(sector, kSectorMode2Form1));
}

// Form 2: subheader twice, 2324 data bytes, EDC over bytes 16-2347, no parity.
TEST(SectorsSynthesis, Mode2Form2KnownAnswer) {
  const auto data = Pattern(2324, 4);
  std::uint8_t sector[2352];
  SynthesizeRawSector(-150, kSectorMode2Form2, data.data(), data.size(), sector);
  EXPECT_EQ(sector[12], 0x00);
  EXPECT_EQ(sector[13], 0x00);
  EXPECT_EQ(sector[14], 0x00);
  EXPECT_EQ(sector[15], 0x02);
  const std::uint8_t expected[8] = {0, 0, 0x28, 0, 0, 0, 0x28, 0};
  EXPECT_EQ(0, std::memcmp(sector + 16, expected, 8));
  EXPECT_EQ(0, std::memcmp(sector + 24, data.data(), 2324));
  EXPECT_EQ(LoadLe32(sector + 2348), EdcByDivision(sector + 16, 2332));
  EXPECT_TRUE(CheckSector(sector, kSectorMode2Form2));
  EXPECT_EQ(GuessSectorMode(sector), kSectorMode2Form2);
}

// Formless Mode 2: header and 2336 bytes of user data, nothing else.
TEST(SectorsSynthesis, Mode2FormlessKnownAnswer) {
  const auto data = Pattern(2336, 5);
  std::uint8_t sector[2352];
  SynthesizeRawSector(74, kSectorMode2, data.data(), data.size(), sector);
  EXPECT_TRUE(std::equal(kSync.begin(), kSync.end(), sector));
  EXPECT_EQ(sector[13], 0x02);
  EXPECT_EQ(sector[14], 0x74);
  EXPECT_EQ(sector[15], 0x02);
  EXPECT_EQ(0, std::memcmp(sector + 16, data.data(), 2336));
}

TEST(SectorsSynthesis, AudioIsCopiedAsIs) {
  const auto samples = Pattern(2352, 6);
  std::uint8_t sector[2352];
  SynthesizeRawSector(500, kSectorAudio, samples.data(), samples.size(), sector);
  EXPECT_EQ(0, std::memcmp(sector, samples.data(), 2352));
}

TEST(SectorsSynthesis, ShortInputIsZeroPadded) {
  const auto data = Pattern(100, 7);
  std::uint8_t sector[2352];
  std::memset(sector, 0xEE, sizeof sector);
  SynthesizeRawSector(0, kSectorMode1, data.data(), data.size(), sector);
  EXPECT_EQ(0, std::memcmp(sector + 16, data.data(), 100));
  EXPECT_TRUE(std::all_of(sector + 116, sector + 2064, [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(CheckSector(sector, kSectorMode1));
}

// Fixed values of the Mode 1 sector at LBA 16 whose user bytes are 0, 1, 2, ... 255, 0, 1, ...
// The EDC equals EdcByDivision above; the parity bytes were produced once by a separate
// throwaway program that used the other common formulation of the parity (a walk over the
// columns and diagonals of the interleaved byte stream with multiply-by-alpha and
// divide-by-(alpha+1) tables), and agree with the zero-syndrome check. They stay fixed here so
// that a change of the layout or the byte order shows at once.
TEST(SectorsSynthesis, Mode1FixedValues) {
  std::vector<std::uint8_t> user(2048);
  for (std::size_t i = 0; i < user.size(); ++i) user[i] = static_cast<std::uint8_t>(i);
  std::uint8_t sector[2352];
  SynthesizeRawSector(16, kSectorMode1, user.data(), user.size(), sector);
  EXPECT_EQ(LoadLe32(sector + 2064), 0x9251935Eu);
  EXPECT_EQ(LoadLe32(sector + 2064), EdcByDivision(sector, 2064));
  const std::vector<std::uint8_t> pStart = {0x42, 0x13, 0x28, 0x94, 0x21, 0x72, 0xD5, 0x86};
  const std::vector<std::uint8_t> qEnd = {0xD9, 0xD2, 0x98, 0x7D, 0x89, 0x7C, 0x8E, 0x23};
  EXPECT_EQ(std::vector<std::uint8_t>(sector + 2076, sector + 2084), pStart);
  EXPECT_EQ(std::vector<std::uint8_t>(sector + 2344, sector + 2352), qEnd);
}

}  // namespace
