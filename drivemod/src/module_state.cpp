// The module's state, set up when the module is loaded and torn down when it is unloaded.
#include "module_state.h"

#include <new>

#include "dwbridge.h"

namespace kx {

ModuleState::ModuleState() {
  const std::uint32_t info = GetASPI32SupportInfo();
  hostAdapterCount = static_cast<std::uint8_t>(info & 0xFF);
  writeRequest.reset(new (std::nothrow) AlignedSrb{});
  if (hostAdapterCount != 0 && ((info >> 8) & 0xFF) == SS_COMP) {
    writeBlockSize.reset();
    writeIdle = true;
    // A failed allocation leaves the buffer missing; cdrSelDrive tries again and reports 245.
    workBuffer.reset(new (std::nothrow) std::uint8_t[kWorkBufferSize]());
  }
}

ModuleState::~ModuleState() {
  // The bridge may still own the write block: let that write finish before the block goes.
  if (writeInFlight && writeRequest) dwWaitForSrb(&writeRequest->srb);
}

// A plain namespace-scope object (no function-local static) so that unloading the module really
// destroys it and a reload starts fresh.
ModuleState g_state;

ModuleState& State() { return g_state; }

bool BeginCommand() {
  ModuleState& state = State();
  state.errorLatched = false;
  return !state.notSelected;
}

}  // namespace kx
