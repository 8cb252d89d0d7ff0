// Where an image continues a written medium: the first writable address of the medium in the
// selected recorder, asked when vfsWriteIso is told the medium is not blank.
#pragma once

#include <cstdint>

namespace isofs {

enum : int {
  kStartAddressOk = 0,
  kStartAddressNotReady = 1,     // "Drive not ready"
  kStartAddressNotWritable = 2,  // "Disc inserted is not writable"
};

// Tests the drive and reads the medium's first writable address into *addr.
int QueryFirstWritableAddress(std::uint32_t* addr);

}  // namespace isofs
