// Settings of the program (see app_settings.h).
#include "app_settings.h"

#include <QDir>

#include <dwhost/fs.h>
#include <dwhost/platform.h>
#include <dwhost/profile.h>

namespace dwgui {
namespace {
// Keeps the program's settings and its recent-file list in a dwhost::Profile. Reading gives each
// missing value a default and adapts the launch choice to the platform, and it also changes the
// process's current directory. WriteSettings uses the same sections and keys, so what it stores is
// what the next read finds. The recent-file functions pass plain lists: a caller reads one, runs
// it through AddRecentFile and writes the result back.
const char kView[] = "View";
const char kOptions[] = "Options";
const char kDialogBox[] = "DialogBox";
const char kRecent[] = "Recent File List";
constexpr int kMaxPath = 260;
}  // namespace

AppSettings ReadSettings(const dwhost::Profile& profile, int platform,
                         const QString& currentDirectory) {
  AppSettings settings;
  settings.cdPosition = profile.GetInt(kView, "CDPosition", 1048);
  // Any stored number but 0 counts as 1, so a value such as 5 is read as 1 and written back as 1.
  settings.version = profile.GetInt(kView, "Version", 1) != 0 ? 1 : 0;

  // The two file browsers are platform-bound: the stored choice of the other platform's
  // browser becomes this platform's.
  const bool win95 = platform == dwhost::kPlatformWin95;
  settings.launch =
      profile.GetInt(kOptions, "Launch", win95 ? kLaunchExplorer : kLaunchFileManager);
  // Only the two browser choices are swapped; kLaunchNone passes through on both platforms.
  if (win95 && settings.launch == kLaunchFileManager) settings.launch = kLaunchExplorer;
  if (!win95 && settings.launch == kLaunchExplorer) settings.launch = kLaunchFileManager;

  const QString current = currentDirectory.left(kMaxPath);
  settings.workingDirectory = QString::fromStdString(
      profile.GetString(kOptions, "WorkingDirectory", current.toStdString()));
  // The stored folder may be gone by now, so entering it is the test; on failure the setting names
  // the folder passed in.
  if (!dwhost::SetCurrentDirectory(settings.workingDirectory.toStdString())) {
    settings.workingDirectory = current;
  }

  settings.showNotice = profile.GetInt(kDialogBox, "Warning", 1);
  return settings;
}

void WriteSettings(dwhost::Profile& profile, const AppSettings& settings) {
  profile.WriteInt(kView, "CDPosition", settings.cdPosition);
  profile.WriteInt(kView, "Version", settings.version);
  profile.WriteInt(kOptions, "Launch", settings.launch);
  profile.WriteString(kOptions, "WorkingDirectory", settings.workingDirectory.toStdString());
  profile.WriteInt(kDialogBox, "Warning", settings.showNotice);
}

QStringList ReadRecentFiles(const dwhost::Profile& profile) {
  QStringList files;
  for (int i = 1; i <= kRecentFileCount; ++i) {
    const std::string path = profile.GetString(kRecent, "File" + std::to_string(i), "");
    // Gaps close up: with only File2 and File4 set, the list has two entries, in that order.
    if (!path.empty()) files.append(QString::fromStdString(path));
  }
  return files;
}

void WriteRecentFiles(dwhost::Profile& profile, const QStringList& files) {
  for (int i = 1; i <= kRecentFileCount; ++i) {
    const std::string key = "File" + std::to_string(i);
    if (i <= files.size()) {
      profile.WriteString(kRecent, key, files[i - 1].toStdString());
    } else {
      // Keys past the end of the list are removed, otherwise a shorter list would leave older
      // paths behind to be read next time.
      profile.DeleteKey(kRecent, key);
    }
  }
}

QStringList AddRecentFile(QStringList files, const QString& path) {
  // Cleaning first lets "/a/../b.cdx" match a stored "/b.cdx". Adding C to A, B, C, D then gives
  // C, A, B, D.
  const QString clean = QDir::cleanPath(path);
  files.removeAll(clean);
  files.prepend(clean);
  while (files.size() > kRecentFileCount) files.removeLast();
  return files;
}

}  // namespace dwgui
