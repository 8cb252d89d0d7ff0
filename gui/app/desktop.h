// Programs the GUI starts on the desktop: the file manager (launch choices) and the help
// viewer. Behind an interface so tests replace them by a double that only records.
#pragma once

#include <QString>
#include <QStringList>

namespace dwgui {

class DesktopLauncher {
 public:
  virtual ~DesktopLauncher() = default;
  // Starts a program detached; false when it could not be started.
  virtual bool Start(const QString& program, const QStringList& arguments) = 0;
};

// Installs a launcher (not owned); nullptr goes back to the one that starts processes.
void InstallDesktopLauncher(DesktopLauncher* launcher);
DesktopLauncher& Launcher();

// Opens a folder or file with the desktop's default application (xdg-open).
bool OpenWithDesktop(const QString& path);

}  // namespace dwgui
