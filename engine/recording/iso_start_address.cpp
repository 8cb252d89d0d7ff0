// Where an image continues a written medium: the readiness of the selected recorder and the
// first writable address of its medium, asked by vfsWriteIso when the medium is not blank.
#include "isofs/iso_start_address.h"

#include "dwdrive.h"
#include "dwlayout/layout.h"
#include "dwlayout/recording.h"

namespace isofs {

int QueryFirstWritableAddress(std::uint32_t* addr) {
  if (addr != nullptr) *addr = 0;
  // No medium counts as not ready, as any other answer but ready.
  if (vcdrTestUnitReady() != 0) return kStartAddressNotReady;
  std::uint8_t bytes[4] = {};
  if (cdrGetFirstWritableAddr(0, 0, 1, bytes) != CDR_OK) return kStartAddressNotWritable;
  if (addr != nullptr) *addr = vcdrConvertAddress(bytes);
  return kStartAddressOk;
}

}  // namespace isofs
