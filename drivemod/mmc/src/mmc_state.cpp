// The module's state, set up when the module is loaded and torn down when it is unloaded.
#include "mmc_state.h"

namespace mmc {

// A plain namespace-scope object (no function-local static) so that unloading the module really
// destroys it and a reload starts fresh.
ModuleState g_state;

ModuleState& State() { return g_state; }

bool BeginCommand() {
  ModuleState& state = State();
  state.errorLatched = false;
  return !state.notSelected;
}

}  // namespace mmc
