// Engine facts for the availability rules (see engine_state.h).
#include "engine_state.h"

#include <dwlayout.h>

namespace dwgui {

bool EngineBusy() { return zezInBkground() != 0; }
bool HasEntries() { return zezGetTotalEntry() != 0; }

}  // namespace dwgui
