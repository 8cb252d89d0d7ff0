// Synthesis of raw 2352-byte sectors from the user data of a block.
#include <algorithm>
#include <cstring>

#include "dwemu/sectors.h"
#include "sectors/sector_layout.h"

namespace dwemu {
namespace {

using namespace sectors;

std::uint8_t ToBcd(unsigned value) {
  return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10));
}

void StoreLittleEndian(std::uint32_t value, std::uint8_t* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Copies up to `want` bytes of the host's data and zero-fills the rest.
void CopyPadded(const std::uint8_t* data, std::size_t size, std::size_t want, std::uint8_t* out) {
  const std::size_t take = data ? std::min(size, want) : 0;
  if (take) std::memcpy(out, data, take);
  if (take < want) std::memset(out + take, 0, want - take);
}

void WriteSyncAndHeader(std::int32_t lba, std::uint8_t modeByte, std::uint8_t* out) {
  std::memcpy(out, kSync.data(), kSync.size());
  EncodeSectorAddress(lba, out + kSectorHeaderOffset);
  out[kModeByteOffset] = modeByte;
}

// Subheader and data of a Mode 2 Form 1 or Form 2 block. The host's block carries its own
// subheader when it has the full size; a bare data block gets a plain data subheader.
void WriteXaPayload(const std::uint8_t* data, std::size_t size, std::size_t dataSize,
                    std::uint8_t submode, std::uint8_t* out) {
  if (size == dataSize) {
    const std::uint8_t subheader[4] = {0, 0, submode, 0};
    std::memcpy(out + kSubheaderOffset, subheader, 4);
    std::memcpy(out + kSubheaderOffset + 4, subheader, 4);
    CopyPadded(data, size, dataSize, out + kUserOffsetXa);
  } else {
    CopyPadded(data, size, kSubheaderSize + dataSize, out + kSubheaderOffset);
  }
}

}  // namespace

std::size_t HostBlockSize(std::uint8_t mode) {
  switch (mode) {
    case kSectorMode2:
      return kMode2Size;
    case kSectorMode1:
      return kDataSize;
    case kSectorMode2Form1:
      return kSubheaderSize + kDataSize;
    case kSectorMode2Form2:
      return kSubheaderSize + kForm2DataSize;
    case kSectorAudio:
      return kRawSectorSize;
    default:
      return 0;
  }
}

void EncodeSectorAddress(std::int32_t lba, std::uint8_t msf[3]) {
  constexpr std::int64_t kBlocksIn100Minutes = 100LL * 60 * 75;
  std::int64_t address = (static_cast<std::int64_t>(lba) + 150) % kBlocksIn100Minutes;
  if (address < 0) address += kBlocksIn100Minutes;
  const auto blocks = static_cast<unsigned>(address);
  msf[0] = ToBcd(blocks / (60 * 75));
  msf[1] = ToBcd((blocks / 75) % 60);
  msf[2] = ToBcd(blocks % 75);
}

void SynthesizeRawSector(std::int32_t lba, std::uint8_t mode, const std::uint8_t* userData,
                         std::size_t userSize, std::uint8_t out[kRawSectorSize]) {
  switch (mode) {
    case kSectorAudio:
      CopyPadded(userData, userSize, kRawSectorSize, out);
      return;
    case kSectorMode2:
      WriteSyncAndHeader(lba, 2, out);
      CopyPadded(userData, userSize, kMode2Size, out + kUserOffsetMode1);
      return;
    case kSectorMode2Form1: {
      WriteSyncAndHeader(lba, 2, out);
      WriteXaPayload(userData, userSize, kDataSize, kSubmodeData, out);
      StoreLittleEndian(ComputeEdc(out + kSubheaderOffset, kEdcOffsetForm1 - kSubheaderOffset),
                        out + kEdcOffsetForm1);
      // Form 1 parity is computed as if the header were zero, so that a sector keeps valid
      // parity wherever it is placed on the disc.
      std::uint8_t header[4];
      std::memcpy(header, out + kSectorHeaderOffset, 4);
      std::memset(out + kSectorHeaderOffset, 0, 4);
      ComputeEccP(out);
      ComputeEccQ(out);
      std::memcpy(out + kSectorHeaderOffset, header, 4);
      return;
    }
    case kSectorMode2Form2:
      WriteSyncAndHeader(lba, 2, out);
      WriteXaPayload(userData, userSize, kForm2DataSize,
                     static_cast<std::uint8_t>(kSubmodeData | kSubmodeForm2), out);
      StoreLittleEndian(ComputeEdc(out + kSubheaderOffset, kEdcOffsetForm2 - kSubheaderOffset),
                        out + kEdcOffsetForm2);
      return;
    case kSectorMode1:
    default:
      WriteSyncAndHeader(lba, 1, out);
      CopyPadded(userData, userSize, kDataSize, out + kUserOffsetMode1);
      StoreLittleEndian(ComputeEdc(out, kEdcOffsetMode1), out + kEdcOffsetMode1);
      std::memset(out + kEdcOffsetMode1 + 4, 0, 8);
      ComputeEccP(out);
      ComputeEccQ(out);
      return;
  }
}

}  // namespace dwemu
