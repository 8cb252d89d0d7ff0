// Checking raw sectors and repairing them with their P and Q parity.
#include <algorithm>
#include <cstring>

#include "dwemu/sectors.h"
#include "sectors/gf256.h"
#include "sectors/parity_words.h"
#include "sectors/sector_layout.h"

namespace dwemu {
namespace {

using namespace sectors;

std::uint32_t LoadLittleEndian(const std::uint8_t* in) {
  return std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 |
         std::uint32_t{in[3]} << 24;
}

bool SyncMatches(const std::uint8_t* sector) {
  return std::equal(kSync.begin(), kSync.end(), sector);
}

bool AllParityZero(const std::uint8_t* sector) {
  for (unsigned plane = 0; plane < 2; ++plane) {
    for (unsigned column = 0; column < kPColumns; ++column)
      if (!PSyndromes(sector, plane, column).Zero()) return false;
    for (unsigned diagonal = 0; diagonal < kQDiagonals; ++diagonal)
      if (!QSyndromes(sector, plane, diagonal).Zero()) return false;
  }
  return true;
}

// A single wrong byte e at position k of a code word of length n gives the syndromes
// S0 = e and S1 = alpha^(n-1-k) * e, so its position is n-1-log(S1/S0) and its value S0.
// Returns true when it changed a byte.
template <typename IndexOf>
bool RepairSingleByte(std::uint8_t* sector, unsigned plane, unsigned n, Syndromes syndromes,
                      IndexOf indexOf) {
  if (syndromes.sum == 0 || syndromes.weighted == 0) return false;  // two or more errors
  const Gf256& gf = Gf256::Instance();
  const unsigned distance = (gf.Log(syndromes.weighted) + 255 - gf.Log(syndromes.sum)) % 255;
  if (distance > n - 1) return false;
  sector[PlaneOffset(plane, indexOf(n - 1 - distance))] ^= syndromes.sum;
  return true;
}

// Alternates P and Q passes, as a drive's decoder does: an error that is one of two in a P
// column is often alone on its Q diagonal, so each pass can unlock the next.
bool RepairWithParity(std::uint8_t* sector) {
  constexpr int kMaxPasses = 4;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    bool anyBad = false;
    bool changed = false;
    for (unsigned plane = 0; plane < 2; ++plane) {
      for (unsigned column = 0; column < kPColumns; ++column) {
        const Syndromes s = PSyndromes(sector, plane, column);
        if (s.Zero()) continue;
        anyBad = true;
        changed |= RepairSingleByte(sector, plane, kPLength, s,
                                    [column](unsigned k) { return PIndex(column, k); });
      }
    }
    for (unsigned plane = 0; plane < 2; ++plane) {
      for (unsigned diagonal = 0; diagonal < kQDiagonals; ++diagonal) {
        const Syndromes s = QSyndromes(sector, plane, diagonal);
        if (s.Zero()) continue;
        anyBad = true;
        changed |= RepairSingleByte(sector, plane, kQLength, s,
                                    [diagonal](unsigned k) { return QIndex(diagonal, k); });
      }
    }
    if (!anyBad) return true;
    if (!changed) return false;
  }
  return AllParityZero(sector);
}

bool EdcMatches(const std::uint8_t* sector, std::size_t begin, std::size_t edcOffset) {
  return ComputeEdc(sector + begin, edcOffset - begin) == LoadLittleEndian(sector + edcOffset);
}

// Form 1 parity leaves the header out: work on a copy whose header is zero.
struct HeaderlessCopy {
  explicit HeaderlessCopy(const std::uint8_t* sector) {
    std::memcpy(bytes, sector, kRawSectorSize);
    std::memset(bytes + kSectorHeaderOffset, 0, 4);
  }
  std::uint8_t bytes[kRawSectorSize];
};

}  // namespace

std::uint8_t GuessSectorMode(const std::uint8_t sector[kRawSectorSize]) {
  // A few damaged sync bytes still mark a data sector; audio samples rarely come that close.
  int syncMatches = 0;
  for (std::size_t i = 0; i < kSync.size(); ++i) syncMatches += sector[i] == kSync[i];
  if (syncMatches < 9) return kSectorAudio;
  switch (sector[kModeByteOffset]) {
    case 1:
      return kSectorMode1;
    case 2:
      if (std::memcmp(sector + kSubheaderOffset, sector + kSubheaderOffset + 4, 4) == 0)
        return (sector[kSubheaderOffset + 2] & kSubmodeForm2) ? kSectorMode2Form2
                                                              : kSectorMode2Form1;
      return kSectorMode2;
    default:
      return kSectorMode2;
  }
}

bool CheckSector(const std::uint8_t sector[kRawSectorSize], std::uint8_t mode) {
  switch (mode) {
    case kSectorAudio:
      return true;
    case kSectorMode2:
      return SyncMatches(sector) && sector[kModeByteOffset] == 2;
    case kSectorMode1:
      return SyncMatches(sector) && sector[kModeByteOffset] == 1 &&
             EdcMatches(sector, 0, kEdcOffsetMode1) && AllParityZero(sector);
    case kSectorMode2Form1: {
      if (!SyncMatches(sector) || sector[kModeByteOffset] != 2) return false;
      if (!EdcMatches(sector, kSubheaderOffset, kEdcOffsetForm1)) return false;
      const HeaderlessCopy copy(sector);
      return AllParityZero(copy.bytes);
    }
    case kSectorMode2Form2:
      if (!SyncMatches(sector) || sector[kModeByteOffset] != 2) return false;
      return LoadLittleEndian(sector + kEdcOffsetForm2) == 0 ||
             EdcMatches(sector, kSubheaderOffset, kEdcOffsetForm2);
    default:
      return false;
  }
}

bool CorrectSector(std::uint8_t sector[kRawSectorSize], std::uint8_t mode) {
  if (mode == kSectorAudio) return true;
  // The sync pattern is fixed by the format and not covered by the parity.
  std::memcpy(sector, kSync.data(), kSync.size());
  switch (mode) {
    case kSectorMode1:
      if (!RepairWithParity(sector)) return false;
      break;
    case kSectorMode2Form1: {
      HeaderlessCopy copy(sector);
      if (!RepairWithParity(copy.bytes)) return false;
      std::memcpy(sector + kSubheaderOffset, copy.bytes + kSubheaderOffset,
                  kRawSectorSize - kSubheaderOffset);
      break;
    }
    default:
      break;  // Form 2 and formless Mode 2 carry no parity
  }
  return CheckSector(sector, mode);
}

bool CheckSector(const std::uint8_t sector[kRawSectorSize]) {
  return CheckSector(sector, GuessSectorMode(sector));
}

bool CorrectSector(std::uint8_t sector[kRawSectorSize]) {
  return CorrectSector(sector, GuessSectorMode(sector));
}

}  // namespace dwemu
