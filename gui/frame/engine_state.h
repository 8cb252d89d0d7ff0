// The engine facts the availability rules test: a background operation running (busy) and
// whether the layout has entries.
#pragma once

namespace dwgui {

bool EngineBusy();  // zezInBkground() != 0
bool HasEntries();  // zezGetTotalEntry() != 0

}  // namespace dwgui
