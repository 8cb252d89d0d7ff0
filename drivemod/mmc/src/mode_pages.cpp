// Sensing and changing one mode page.
#include "mode_pages.h"

#include <cstring>

#include "dwdrive_codes.h"
#include "mmc_command.h"

namespace mmc {

// Gives the smaller of what the page declares and what arrived, or 0 when even the code and length
// bytes are missing. A length byte of 50 declares 52 bytes; if only 40 arrived behind the header,
// the result is 40.
std::size_t ModeData10::PageBytes() const {
  const std::size_t offset = kModeHeader10 + BlockDescriptorLength();
  if (length < offset + 2) return 0;
  const std::size_t declared = 2 + std::size_t{bytes[offset + 1]};
  const std::size_t present = length - offset;
  return declared < present ? declared : present;
}

std::uint32_t SensePage(std::uint8_t code, ModeData10& data) {
  data = ModeData10{};
  constexpr std::uint16_t kAllocation = sizeof data.bytes;
  // DBD set: no block descriptor.
  const auto cdb =
      cdb::Make10(cdb::kModeSense10, 0x08, static_cast<std::uint32_t>(code) << 24, 0, kAllocation);
  std::uint32_t arrived = 0;
  if (std::uint32_t result = Run(MakeRequest(cdb, SRB_DIR_IN, data.bytes, kAllocation), &arrived))
    return result;
  data.length = arrived;
  // The order matters: the first two tests make sure that the page's first byte arrived before it
  // is read. A descriptor of up to 8 bytes is accepted in case the drive sends one despite DBD.
  // The mask drops the two flag bits above the page code.
  if (data.BlockDescriptorLength() > 8 || data.PageBytes() < 2 || (data.page()[0] & 0x3F) != code) {
    return CDR_UNKNOWN_ERROR;
  }
  return CDR_OK;
}

std::uint32_t ChangePage(std::uint8_t code, const std::function<void(std::uint8_t* page)>& change) {
  ModeData10 data;
  if (std::uint32_t result = SensePage(code, data)) return result;
  const std::size_t pageBytes = data.PageBytes();
  std::uint8_t parameters[kModeHeader10 + 256] = {};
  std::memcpy(parameters + kModeHeader10, data.page(), pageBytes);
  parameters[kModeHeader10] &= 0x3F;  // the parameters-savable bit is reserved in MODE SELECT
  change(parameters + kModeHeader10);
  // The length is fixed by what was sensed, whatever change does to the page: a 52-byte page goes
  // out as 60 bytes. The header stays zero, which also declares a block descriptor length of 0, so
  // the drive looks for the page at offset 8.
  const auto length = static_cast<std::uint16_t>(kModeHeader10 + pageBytes);
  const auto cdb = cdb::Make10(cdb::kModeSelect10, 0x10, 0, 0, length);
  return Run(MakeRequest(cdb, SRB_DIR_OUT, parameters, length));
}

}  // namespace mmc
