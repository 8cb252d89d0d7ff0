// The restart request: nothing on Linux restarts the computer for us.
#include "dwhost/restart.h"

#include <atomic>
#include <cstdio>

namespace dwhost {
namespace {
std::atomic<Restarter*> g_restarter{nullptr};
}  // namespace

Restarter::~Restarter() = default;

void InstallRestarter(Restarter* restarter) { g_restarter.store(restarter); }

bool RequestRestart() {
  if (Restarter* r = g_restarter.load()) return r->RequestRestart();
  std::fprintf(stderr, "Discwright: a restart is needed for the change to take effect\n");
  return false;
}

}  // namespace dwhost
