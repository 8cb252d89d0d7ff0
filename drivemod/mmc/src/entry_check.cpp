// The module's entries, checked at compile time against the drive API they stand for.
#include "module_entries.h"
// after the module's declarations
#include "dwdrive/module_check.h"
