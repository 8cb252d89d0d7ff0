// Starting desktop programs (see desktop.h).
#include "desktop.h"

#include <QProcess>

namespace dwgui {
namespace {

// Sends program starts through one replaceable launcher: OpenWithDesktop asks Launcher() at each
// call, so an installed launcher takes effect at once.
class ProcessLauncher : public DesktopLauncher {
 public:
  bool Start(const QString& program, const QStringList& arguments) override {
    return QProcess::startDetached(program, arguments);
  }
};

ProcessLauncher gProcessLauncher;
DesktopLauncher* gLauncher = &gProcessLauncher;

}  // namespace

// Only the pointer is kept, so the launcher must stay alive until another one is installed.
void InstallDesktopLauncher(DesktopLauncher* launcher) {
  gLauncher = launcher ? launcher : &gProcessLauncher;
}

DesktopLauncher& Launcher() { return *gLauncher; }

bool OpenWithDesktop(const QString& path) {
  return Launcher().Start(QStringLiteral("xdg-open"), {path});
}

}  // namespace dwgui
