// The background message pump: long engine operations (session loading, source verification,
// track copies) call zezBkgroundRefresh between steps so that the front end stays alive, and
// the front end ends such an operation by switching the background flag off.
#include "dwlayout/recording.h"

#include <atomic>

#include "dwhost/pump.h"
#include "dwlayout/results.h"

namespace {

// One flag for the whole process, off when the library is loaded. Only the front end's thread
// touches it; atomic so that a signal handler or a test thread may read it safely.
std::atomic<int> g_background{0};

}  // namespace

int zezEnableBkground(int on) { return g_background.exchange(on); }

int zezInBkground(void) { return g_background.load(); }

int zezBkgroundRefresh(void) {
  if (g_background.load() == 0) return ZEZ_BKGROUND_CANCELLED;
  // The host pump delivers every waiting message (the front end's own event loop included)
  // and takes a quit request off the queue; the quit is posted again so that the outer
  // message loop ends the application as well.
  if (!dwhost::PumpPendingMessages()) {
    g_background.store(0);
    dwhost::PostQuitMessage();
    return ZEZ_BKGROUND_QUITTING;
  }
  // A handler run by the pump may have switched the flag off (the front end's Cancel): the
  // next call reports it.
  return 0;
}
