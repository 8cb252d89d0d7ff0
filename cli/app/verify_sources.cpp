// The Verify Source window of the command-line front end.
#include "app/verify_sources.h"

#include <string>

#include "app/texts.h"
#include "dwhost/window.h"
#include "dwjobs/verify_notes.h"
#include "dwlayout.h"
#include "terminal/console.h"
#include "terminal/interrupt.h"

namespace dwcli {
namespace {

class VerifyWindow : public dwhost::Window {
 public:
  std::intptr_t OnMessage(UINT msg, WPARAM, LPARAM lparam) override {
    const dwjobs::VerifyNote note =
        dwjobs::ReadVerifyNote(msg, reinterpret_cast<const char*>(lparam));
    if (note.kind == dwjobs::VerifyNote::kProblem) Console::Get().Out(note.text);
    if (note.kind == dwjobs::VerifyNote::kChecking && Console::Get().drawsInPlace() &&
        !Console::Get().quiet())
      Console::Get().SetLiveLine("Verify: " + note.text);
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
