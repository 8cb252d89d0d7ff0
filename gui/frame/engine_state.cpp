// Engine facts for the availability rules (see engine_state.h).
#include "engine_state.h"

#include <dwlayout.h>

#include "frame/engine_pending.h"

namespace dwgui {

bool EngineBusy() { return pending::zezInBkground() != 0; }
bool HasEntries() { return zezGetTotalEntry() != 0; }

}  // namespace dwgui
