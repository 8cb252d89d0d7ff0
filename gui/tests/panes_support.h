// Helpers of the layout pane tests: the running program with a scripted dialog host, source
// files of every kind made in a temporary folder, synthesized drops of file URLs.
#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include <dwdrive.h>
#include <dwhost/platform.h>
#include <dwlayout.h>

#include "app/zez_app.h"
#include "frame/main_frame.h"
#include "frame/zez_doc.h"
#include "drops.h"
#include "gui_test_env.h"
#include "panes/list_view.h"
#include "panes/tree_view.h"
#include "scripted_modal_host.h"

namespace dwtest {

// The program started quietly with the emulated recorder, and the host that answers dialogs.
struct RunningProgram {
  std::unique_ptr<ScriptedModalHost> host;
  std::unique_ptr<CZezApp> app;

  bool Start() {
    ctrlClose();
    qputenv("DWRIGHT_PLATFORM", "win95");
    dwhost::ResetPlatformKind();
    UseOneRecorder();
    WriteSettings(QuietSettings());
    host = std::make_unique<ScriptedModalHost>();
    app = std::make_unique<CZezApp>(ProgramPath());
    if (!app->InitInstance(QString())) return false;
    // Forget the start-up's messages (the old host uninstalls itself first).
    host.reset();
    host = std::make_unique<ScriptedModalHost>();
    return true;
  }
  void Stop() {
    if (app && app->Document()) app->Document()->SetModifiedFlag(false);
    app.reset();
    host.reset();
  }
  // Stops the program at the end of a test; the test fails when a dialog came that none of its
  // steps expected.
  void StopExpectingNoOtherDialog() {
    const QStringList unexpected = host->unexpected();
    Stop();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char(','))));
  }
  CMainFrame& Frame() const { return *app->MainFrame(); }
  CTreeView& Tree() const { return *Frame().TreePane(); }
  CListView& List() const { return *Frame().ListPane(); }
  // A new layout, shown as after File, Create CD Image.
  void NewLayout(eDiscMode mode, int withTree, eNamingStd naming = NS_JOLIET) {
    zezNew(mode, withTree);
    zezSetNamingStd(naming);
    app->Document()->UpdateAllViews(HINT_REBUILD);
  }
};

inline void WriteFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(data);
}

// A 44.1 kHz 16-bit stereo WAV file of `blocks` audio blocks after its header.
inline void WriteWav(const QString& path, int blocks) {
  const uint32_t dataBytes = 2352u * static_cast<uint32_t>(blocks);
  QByteArray data(44 + static_cast<int>(dataBytes), '\0');
  auto put32 = [&data](int at, uint32_t v) { std::memcpy(data.data() + at, &v, 4); };
  auto put16 = [&data](int at, uint16_t v) { std::memcpy(data.data() + at, &v, 2); };
  std::memcpy(data.data(), "RIFF", 4);
  put32(4, 36 + dataBytes);
  std::memcpy(data.data() + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);  // PCM
  put16(22, 2);  // stereo
  put32(24, 44100);
  put32(28, 44100 * 4);
  put16(32, 4);
  put16(34, 16);
  std::memcpy(data.data() + 36, "data", 4);
  put32(40, dataBytes);
  WriteFile(path, data);
}

// A Mode 2 Form 2 image: 2332-byte blocks whose submode copies carry the Form 2 bit.
inline void WriteForm2Image(const QString& path, int blocks) {
  QByteArray data(2332 * blocks, '\0');
  for (int b = 0; b < blocks; ++b) {
    data[b * 2332 + 2] = char(0x20);
    data[b * 2332 + 6] = char(0x20);
  }
  WriteFile(path, data);
}

}  // namespace dwtest
