// Hermetic surroundings for the program's tests: the settings file, the devices the emulated
// bus offers, the program path (INTRO.BMP lies beside it) and a launcher that only records.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "app/desktop.h"

namespace dwtest {

// Replaces dwright.INI with the given text (empty: no settings file) and makes the host layer
// read it afresh.
void WriteSettings(const QString& iniText);
// The settings file's current text.
QString ReadSettingsText();
QString SettingsPath();

// Offers the devices of a devices file text on the emulated bus (empty: no adapters).
void UseDevices(const QString& devicesText);
// One emulated recorder on one virtual adapter, with a blank disc in a fresh folder.
void UseOneRecorder();
// True when the emulated recorder of UseOneRecorder is on the bus.
bool RecorderAvailable();
// One virtual adapter with nothing on it.
void UseEmptyBus();

// The built program's path; INTRO.BMP lies beside it.
QString ProgramPath();

// Records every program start and answers as told.
class RecordingLauncher : public dwgui::DesktopLauncher {
 public:
  explicit RecordingLauncher(bool answer = true);
  ~RecordingLauncher() override;
  bool Start(const QString& program, const QStringList& arguments) override;
  QStringList starts;  // "program arg1 arg2"
  bool answer;
};

// Settings that start the program quietly: no notice, no file browser.
QString QuietSettings();

}  // namespace dwtest
