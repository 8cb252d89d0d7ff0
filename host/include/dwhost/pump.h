// The message pump that long operations call between steps to keep the front end alive. Posted
// window messages are delivered here; the front end installs its own pump for its event loop.
// A quit request is taken off the queue by the pump that sees it, as the old message queue did:
// whoever wants an outer loop to see it too posts it again.
#pragma once

#include "dwhost/export.h"

namespace dwhost {

class DWHOST_API MessagePump {
 public:
  virtual ~MessagePump();
  // Processes the front end's pending events; false when the application is to quit.
  virtual bool PumpPending() = 0;
};

// Installs the front end's pump (not owned); nullptr uninstalls.
DWHOST_API void InstallMessagePump(MessagePump* pump);
DWHOST_API MessagePump* InstalledMessagePump();

// Delivers the window messages posted so far, then runs the installed pump. Returns false when
// a quit was requested (by PostQuitMessage or by the pump), and takes the request away.
DWHOST_API bool PumpPendingMessages();
// Requests a quit: the next PumpPendingMessages returns false.
DWHOST_API void PostQuitMessage();
// True while a quit request waits (does not take it away).
DWHOST_API bool QuitRequested();
// Takes a waiting quit request away.
DWHOST_API void ClearQuit();

}  // namespace dwhost
