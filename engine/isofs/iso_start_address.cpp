// Where an image continues a written medium. The drive readiness test and the first writable
// address come from the recording side of the engine; until it is wired in here, no drive
// answers and the image writer reports the drive as not ready.
#include "isofs/iso_start_address.h"

namespace isofs {

int QueryFirstWritableAddress(std::uint32_t* addr)
{
    if (addr) *addr = 0;
    return kStartAddressNotReady;
}

}  // namespace isofs
