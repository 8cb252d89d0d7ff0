// The platform kind the old design branches on: 0 Win32s, 1 the Windows 95 family, 2 NT.
// Linux answers 1. DWRIGHT_PLATFORM=win32s|win95|nt overrides it so every branch can be tested.
#pragma once

#include "dwhost/export.h"

namespace dwhost {

constexpr int kPlatformWin32s = 0;
constexpr int kPlatformWin95 = 1;
constexpr int kPlatformNT = 2;

// The kind, read from the environment on first use.
DWHOST_API int PlatformKind();
// Reads the environment again on next use.
DWHOST_API void ResetPlatformKind();

}  // namespace dwhost
