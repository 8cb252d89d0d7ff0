// The Verify Source window of the command-line front end.
#include "app/verify_sources.h"

#include <string>

#include "app/texts.h"
#include "dwhost/window.h"
#include "dwlayout.h"
#include "terminal/console.h"
#include "terminal/interrupt.h"

namespace dwcli {
namespace {

class VerifyWindow : public dwhost::Window {
 public:
  std::intptr_t OnMessage(UINT msg, WPARAM, LPARAM lparam) override {
    const char* source = reinterpret_cast<const char*>(lparam);
    const std::string path = source ? source : "";
    switch (msg) {
      case 0x401:
        Console::Get().Out(path);
        break;
      case 0x402:
        Console::Get().Out(text::kCantAccess + path);
        break;
      case 0x403:
        Console::Get().Out(text::kFileNotFound + path);
        break;
      case 0x405:  // the size changed since the file was laid out
        Console::Get().Out("[File size changed]" + path);
        break;
      case 0x404:
        if (Console::Get().drawsInPlace() && !Console::Get().quiet())
          Console::Get().SetLiveLine("Verify: " + path);
        break;
      default:
        break;
    }
    return 0;
  }

  // The dialog's "Verify:" box shows the file being checked; on a terminal it is the live line.
  ~VerifyWindow() override { Console::Get().SetLiveLine(""); }
};

}  // namespace

int VerifySources(bool printSuccess) {
  VerifyWindow window;
  HWND handle = dwhost::MakeWindowHandle(&window);
  int failed;
  {
    ScopedInterruptMode cancellable(InterruptMode::CancelsWork);
    failed = zezVerifySource(handle, nullptr);
    // Cancelling makes the verification fail, as the dialog's button does.
    if (CancelRequested()) failed = kVerifyCancelled;
  }
  dwhost::ReleaseWindowHandle(handle);
  if (failed == 0 && printSuccess) Console::Get().Out(text::kVerifyOk);
  return failed;
}

}  // namespace dwcli
