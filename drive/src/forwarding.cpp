// The drive API: every cdr function looks up the entry of its own name with a leading
// underscore in the loaded command module at every call (nothing is cached) and passes its
// arguments on unchanged. Without a module, or without that entry, it returns 244.
#include "dwdrive.h"
#include "layer_state.h"

using dwdrive::ModuleEntry;

// The module entry has the same signature as the drive API function.
#define DW_DRIVE_FUNCTION(name, params, args)                               \
  uint32_t name params {                                                    \
    auto entry = reinterpret_cast<decltype(&name)>(ModuleEntry("_" #name)); \
    return entry ? entry args : uint32_t{CDR_NO_DRIVE};                     \
  }

extern "C" {
#include "dwdrive/forwarded.h"

// The module takes the block count of a verify as a 16-bit value.
uint32_t cdrVerify(uint32_t lba, uint32_t count) {
  using VerifyEntry = uint32_t (*)(uint32_t, uint16_t);
  auto entry = reinterpret_cast<VerifyEntry>(ModuleEntry("_cdrVerify"));
  return entry ? entry(lba, static_cast<uint16_t>(count)) : uint32_t{CDR_NO_DRIVE};
}

}  // extern "C"

#undef DW_DRIVE_FUNCTION
