// Start-up of the engine library.
#include "dwlayout/layout.h"

// The engine's dialogs and texts are compiled into the library and reach the user through the
// installed UI host, so there is nothing to register with a host application. The "Fail to
// Init" message of the old frame only applied to a host without an application object; our
// front ends always have one, so this call always succeeds.
void zezInitDll() {}
