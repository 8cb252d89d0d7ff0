// MODE SENSE, MODE SELECT and the read-then-modify rule.
#include "mode_pages.h"

#include "cdb.h"
#include "dwdrive_codes.h"

namespace kx {

// Builds and runs the six-byte mode commands on a ModeData buffer. ChangePage chains them: it
// senses the page, prepares header and page bytes, lets the callback edit them and selects the
// result. The lengths passed in must not exceed the 32 bytes of ModeData.
Request ModeSenseRequest(const ModePage& page, ModeData& data) {
  cdb::ModeSense6 cdb;
  cdb.page = page.code;
  cdb.allocation = page.senseLength;
  return MakeRequest(cdb, page.senseFlags, data.bytes, page.senseLength);
}

Request ModeSelectRequest(ModeData& data, std::uint8_t length) {
  cdb::ModeSelect6 cdb;
  cdb.length = length;
  return MakeRequest(cdb, 0, data.bytes, length);
}

std::uint32_t SensePage(const ModePage& page, ModeData& data) {
  return Run(ModeSenseRequest(page, data));
}

std::uint32_t SelectPage(ModeData& data, std::uint8_t length) {
  return Run(ModeSelectRequest(data, length));
}

std::uint32_t ChangePage(const ModePage& page, std::uint8_t pageLength,
                         const std::function<std::uint32_t(ModeData&)>& change) {
  ModeData data;
  if (std::uint32_t result = SensePage(page, data)) return result;
  // MODE SENSE fills this byte with the mode data length, but it is reserved in MODE SELECT.
  data.bytes[0] = 0;
  data.page()[0] = page.code;  // also clears the parameters-savable bit
  data.page()[1] = pageLength;
  if (std::uint32_t result = change(data)) return result;
  return SelectPage(data, page.senseLength);
}

}  // namespace kx
