// The engine entry this program calls that the engine's header does not declare yet: the
// background state of long operations and the session loader. Until they are exported the
// program behaves as if no background operation ever ran and no session could be loaded.
#pragma once

#include <dwlayout.h>

namespace dwgui::pending {

inline int vfsLoadTrack(int, int, CEdit*) { return ZEZ_CD_UNREADABLE; }

}  // namespace dwgui::pending
