// Hermetic test surroundings (see gui_test_env.h).
#include "gui_test_env.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cstdlib>

#include <dwbridge/hosting.h>
#include <dwhost/profile.h>

namespace dwtest {
namespace {

// Gives a test its own settings file, emulated bus and program launcher. Settings and devices work
// alike: the text is written to a file, then the layer that reads it is told to forget what it
// holds, so a change must be made before the application starts. The scratch folder is created on
// first use and stays until the process ends, so device files remain readable throughout.
QString ScratchFolder() {
  static QTemporaryDir dir;
  return dir.path();
}

}  // namespace

QString SettingsPath() {
  return QDir(QString::fromStdString(dwhost::ConfigDirectory()))
      .filePath(QStringLiteral("dwright.INI"));
}

void WriteSettings(const QString& iniText) {
  QFile::remove(SettingsPath());
  if (!iniText.isEmpty()) {
    // The file object's scope ends before the profile is reset, so the text is completely written
    // when it is next read.
    QFile file(SettingsPath());
    if (file.open(QIODevice::WriteOnly)) file.write(iniText.toUtf8());
  }
  dwhost::ResetAppProfile();
}

QString ReadSettingsText() {
  QFile file(SettingsPath());
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void UseDevices(const QString& devicesText) {
  // A new folder for each call keeps one test's disc from turning up in the next.
  const QString folder =
      QDir(ScratchFolder()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
  QDir().mkpath(folder);
  const QString path = QDir(folder).filePath(QStringLiteral("devices.conf"));
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(devicesText.toUtf8());
  file.close();
  qputenv("DWRIGHT_DEVICES", path.toLocal8Bit());
  dwbridge::Reconfigure();
}

void UseOneRecorder() {
  // DWRIGHT_TEST_RECORDER_KIND=mmc runs a suite once more on the emulated MMC writer.
  const QString kind =
      qEnvironmentVariable("DWRIGHT_TEST_RECORDER_KIND", QStringLiteral("recorder"));
  // The kind recorder uses the medium folder recorder, while mmc uses mmc-drive.
  const QString folder = kind == QLatin1String("recorder") ? kind : kind + QStringLiteral("-drive");
  UseDevices(QStringLiteral("real-devices = off\n[adapter]\n[device 4:0]\nkind = %1\n"
                            "medium = %2\n")
                 .arg(kind, folder));
}

// Adapter 0 with 4 and 0 matches the entry device 4:0 written by UseOneRecorder; change them
// together.
bool RecorderAvailable() { return dwbridge::DeviceAt(0, 4, 0) != nullptr; }

void UseEmptyBus() { UseDevices(QStringLiteral("real-devices = off\n[adapter]\n")); }

QString ProgramPath() {
  return QString::fromLocal8Bit(qgetenv("DWRIGHT_BINARY_DIR")) + QStringLiteral("/bin/dwright");
}

RecordingLauncher::RecordingLauncher(bool answer) : answer(answer) {
  dwgui::InstallDesktopLauncher(this);
}
// Leaves no launcher installed and does not bring back an earlier one, so use one at a time.
RecordingLauncher::~RecordingLauncher() { dwgui::InstallDesktopLauncher(nullptr); }

bool RecordingLauncher::Start(const QString& program, const QStringList& arguments) {
  starts << (QStringList{program} + arguments).join(QLatin1Char(' '));
  return answer;
}

QString QuietSettings() {
  return QStringLiteral("[Options]\nLaunch=1048\n[DialogBox]\nWarning=0\n");
}

}  // namespace dwtest
