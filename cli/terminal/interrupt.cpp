// Ctrl-C handling and the message pump of the command-line front end.
#include "terminal/interrupt.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "dwhost/pump.h"
#include "dwlayout.h"

namespace dwcli {
namespace {

std::atomic<int> g_mode{static_cast<int>(InterruptMode::Default)};
std::atomic<bool> g_cancel{false};

// The file Ctrl-C removes; the handler reads it only while g_removeArmed is set.
char g_removePath[4096];
char g_removeFolder[4096];
std::atomic<bool> g_removeArmed{false};

void WriteError(const char* text) {
  ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

std::atomic<int> g_terminating{0};

void OnInterrupt(int signal) {
  NoteSignal(signal);
  switch (static_cast<InterruptMode>(g_mode.load())) {
    case InterruptMode::CancelsWork:
      g_cancel = true;
      WriteError("\ndwcli: cancelling ...\n");
      return;
    case InterruptMode::Refused:
      WriteError("\ndwcli: a recording cannot be cancelled; wait until it has ended\n");
      return;
    case InterruptMode::Default:
      if (g_removeArmed.load()) {
        ::unlink(g_removePath);
        if (g_removeFolder[0] != '\0') ::rmdir(g_removeFolder);
      }
      std::signal(signal, SIG_DFL);
      std::raise(signal);
      return;
  }
}

// Called by the engine between the steps of long work. A cancel request switches the
// background pump off, which is how the GUI's Cancel button stops the engine.
class CliPump : public dwhost::MessagePump {
 public:
  bool PumpPending() override {
    if (g_cancel.exchange(false)) {
      zezEnableBkground(0);
      cancelled_ = true;
    }
    return true;
  }
  bool cancelled_ = false;
};

CliPump g_pump;

}  // namespace

void NoteSignal(int signal) {
  if (signal == SIGTERM || signal == SIGHUP) g_terminating = signal;
}

int TerminatingSignal() { return g_terminating.load(); }

void InstallInterruptHandling() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // A reader that went away (dwcli ls | head -1, mkiso -o - | false) shows as a failed write,
  // which the command reports: being killed by SIGPIPE would leave a temporary image behind, a
  // drive's tray locked and a script with no message.
  std::signal(SIGPIPE, SIG_IGN);
  dwhost::InstallMessagePump(&g_pump);
}

ScopedInterruptMode::ScopedInterruptMode(InterruptMode mode)
    : previous_(static_cast<InterruptMode>(g_mode.exchange(static_cast<int>(mode)))) {
  g_cancel = false;
}

ScopedInterruptMode::~ScopedInterruptMode() { g_mode = static_cast<int>(previous_); }

FileRemovedOnInterrupt::FileRemovedOnInterrupt(const std::string& path, const std::string& folder) {
  g_removeArmed = false;
  if (path.empty() || path.size() >= sizeof g_removePath || folder.size() >= sizeof g_removeFolder)
    return;
  std::memcpy(g_removePath, path.c_str(), path.size() + 1);
  std::memcpy(g_removeFolder, folder.c_str(), folder.size() + 1);
  g_removeArmed = true;
}

FileRemovedOnInterrupt::~FileRemovedOnInterrupt() { g_removeArmed = false; }

bool CancelRequested() { return g_pump.cancelled_ || g_cancel.load(); }

}  // namespace dwcli
