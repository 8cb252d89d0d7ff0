// Restarting the computer, which the old design asked for after changing a device setting. On
// Linux nothing is ever restarted: the default only reports that a restart is needed.
#pragma once

#include "dwhost/export.h"

namespace dwhost {

class DWHOST_API Restarter {
 public:
  virtual ~Restarter();
  // True when a restart was started.
  virtual bool RequestRestart() = 0;
};

// Installs a restarter (not owned); nullptr returns to the default.
DWHOST_API void InstallRestarter(Restarter* restarter);
// Asks the installed restarter; the default writes "a restart is needed" to standard error and
// returns false.
DWHOST_API bool RequestRestart();

}  // namespace dwhost
