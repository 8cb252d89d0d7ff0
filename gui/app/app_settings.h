// The program's settings in dwright.INI: read once at start-up with their defaults and the
// platform replacements, written back at exit. The recent-file list lives in the same file.
#pragma once

#include <QString>
#include <QStringList>

namespace dwhost {
class Profile;
}

namespace dwgui {

// Launch choices, as stored under "Options"/"Launch" and as the option page's radio numbers.
inline constexpr int kLaunchExplorer = 1046;
inline constexpr int kLaunchFileManager = 1047;
inline constexpr int kLaunchNone = 1048;

inline constexpr int kRecentFileCount = 4;

struct AppSettings {
  int cdPosition = 1048;         // "View"/"CDPosition"
  int version = 1;               // "View"/"Version", 0 or 1
  int launch = kLaunchExplorer;  // "Options"/"Launch"
  QString workingDirectory;      // "Options"/"WorkingDirectory"
  int showNotice = 1;            // "DialogBox"/"Warning"
};

// Reads the settings for a platform kind (0 Win32s, 1 Windows 95, 2 NT). The working directory
// defaults to `currentDirectory`; it is made the process's current directory, and when that
// fails it silently becomes `currentDirectory`.
AppSettings ReadSettings(const dwhost::Profile& profile, int platform,
                         const QString& currentDirectory);
// Writes all five settings.
void WriteSettings(dwhost::Profile& profile, const AppSettings& settings);

// The recent-file list: section "Recent File List", keys "File1" to "File4".
QStringList ReadRecentFiles(const dwhost::Profile& profile);
void WriteRecentFiles(dwhost::Profile& profile, const QStringList& files);
// Puts a path at the top of a list, dropping its older entry and anything past four entries.
QStringList AddRecentFile(QStringList files, const QString& path);

}  // namespace dwgui
