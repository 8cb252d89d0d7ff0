// The message pump: posted window messages first, then the front end's own pump, then the
// quit request, which the pump that sees it takes away.
#include "dwhost/pump.h"

#include <atomic>

#include "window_internal.h"

namespace dwhost {
namespace {

std::atomic<MessagePump*> g_pump{nullptr};
std::atomic<bool> g_quit{false};

}  // namespace

MessagePump::~MessagePump() = default;

void InstallMessagePump(MessagePump* pump) { g_pump.store(pump); }
MessagePump* InstalledMessagePump() { return g_pump.load(); }

bool PumpPendingMessages() {
  DeliverPostedMessages();
  if (MessagePump* pump = g_pump.load()) {
    if (!pump->PumpPending()) g_quit.store(true);
  }
  return !g_quit.exchange(false);
}

void PostQuitMessage() { g_quit.store(true); }
bool QuitRequested() { return g_quit.load(); }
void ClearQuit() { g_quit.store(false); }

}  // namespace dwhost
