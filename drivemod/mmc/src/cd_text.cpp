// CD-TEXT: the packs the engine hands over for the next disc-at-once lead-in, written there as
// packed R-W sub-channel (four packs of 24 six-bit symbols in each 96-byte block, repeated from
// the lead-in's start to the first track's pre-gap), and the packs of a written disc.
#include <algorithm>
#include <vector>

#include "cd_text.h"
#include "dwdrive_codes.h"
#include "info.h"
#include "mmc_state.h"
#include "module_entries.h"

namespace mmc {
namespace {

constexpr std::size_t kPack = 18;
constexpr std::size_t kSubBlock = 96;

// One pack as 24 symbols of six bits, three bytes to four symbols.
void EncodePack(const std::uint8_t* pack, std::uint8_t* out) {
  for (int j = 0; j < 6; ++j) {
    const std::uint32_t bits =
        std::uint32_t{pack[3 * j]} << 16 | std::uint32_t{pack[3 * j + 1]} << 8 | pack[3 * j + 2];
    out[4 * j] = static_cast<std::uint8_t>(bits >> 18 & 0x3F);
    out[4 * j + 1] = static_cast<std::uint8_t>(bits >> 12 & 0x3F);
    out[4 * j + 2] = static_cast<std::uint8_t>(bits >> 6 & 0x3F);
    out[4 * j + 3] = static_cast<std::uint8_t>(bits & 0x3F);
  }
}

}  // namespace

std::uint32_t WriteLeadInText(std::int32_t firstBlock, WriteFn write) {
  const std::vector<std::uint8_t>& packs = State().cdTextPacks;
  if (packs.empty()) return CDR_OK;
  Atip atip;
  if (!ReadAtip(atip) || atip.leadInStart >= firstBlock) return CDR_INVALID_ARGUMENT;
  const std::size_t count = packs.size() / kPack;
  constexpr std::uint32_t kChunk = 32;  // blocks a write
  std::vector<std::uint8_t> buffer(kChunk * kSubBlock);
  std::size_t next = 0;
  for (std::int32_t at = atip.leadInStart; at < firstBlock;) {
    const auto blocks = static_cast<std::uint32_t>(std::min<std::int32_t>(kChunk, firstBlock - at));
    for (std::uint32_t b = 0; b < blocks * 4; ++b, next = (next + 1) % count)
      EncodePack(packs.data() + next * kPack, buffer.data() + b * 24);
    if (std::uint32_t result = write(at, blocks, kSubBlock, buffer.data())) return result;
    at += static_cast<std::int32_t>(blocks);
  }
  return CDR_OK;
}

}  // namespace mmc

extern "C" {

uint32_t _cdrSetCdText(const uint8_t* packs, uint32_t length) {
  if (!mmc::BeginCommand()) return CDR_NO_DRIVE;
  if (length % mmc::kPack != 0 || (length > 0 && packs == nullptr)) return CDR_INVALID_ARGUMENT;
  mmc::State().cdTextPacks.assign(packs, packs + length);
  return CDR_OK;
}

uint32_t _cdrReadCdText(uint8_t* packs, uint32_t size, uint32_t* length) {
  if (!mmc::BeginCommand()) return CDR_NO_DRIVE;
  std::uint32_t have = 0;
  const std::uint32_t result = mmc::ReadCdTextPacks(packs, size, have);
  if (length != nullptr) *length = have;
  return result;
}

}  // extern "C"
