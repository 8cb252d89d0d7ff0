// Shared pieces of the drive dialogs' tests (see dialogs_support.h).
#include "dialogs_support.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <dwbridge/hosting.h>
#include <dwdrive.h>
#include <dwemu/media.h>
#include <dwhost/clock.h>
#include <dwhost/platform.h>
#include <dwlayout.h>

#include "frame/dialog_seams.h"
#include "frame/zez_doc.h"
#include "frame/main_frame.h"
#include "gui_test_env.h"

namespace dialogtest {

Program::Program() {
  ctrlClose();
  qputenv("DWRIGHT_PLATFORM", "win95");
  dwhost::ResetPlatformKind();
  // Recording waits whole seconds between its steps; the suite clock runs them fast.
  dwhost::SetClockScale(1000.0);
  dwtest::UseOneRecorder();
  dwtest::WriteSettings(
      QStringLiteral("[Options]\nLaunch=1048\nWorkingDirectory=%1\n[DialogBox]\nWarning=0\n")
          .arg(workingDir.path()));
  host = std::make_unique<dwtest::ScriptedModalHost>();
  app = std::make_unique<CZezApp>(dwtest::ProgramPath());
  if (!app->InitInstance(QString())) qFatal("the program did not start");
  // A fresh host forgets the start-up's messages; the old one goes first, since a host that
  // ends uninstalls whatever host is installed.
  host.reset();
  host = std::make_unique<dwtest::ScriptedModalHost>();
  // The data track's property sheet belongs to the panes; here it only notes that it was asked.
  dwgui::Seams().trackProperties = [this](CMainFrame&, int track) { sheets.push_back(track); };
}

Program::~Program() {
  if (app && app->Document()) app->Document()->SetModifiedFlag(false);
  app.reset();
  host.reset();
  dwhost::ResetClockScale();
}

std::shared_ptr<dwemu::Device> Recorder() { return dwbridge::DeviceAt(0, 4, 0); }

QString MakeFile(const QString& folder, const QString& name, int bytes) {
  const QString path = QDir(folder).filePath(name);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    QByteArray data(bytes, '\0');
    for (int i = 0; i < bytes; ++i) data[i] = char('A' + i % 26);
    file.write(data);
  }
  return path;
}

QString MakeWav(const QString& folder, const QString& name, int blocks) {
  const uint32_t bytes = uint32_t(blocks) * 2352;
  QByteArray data;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) data.append(char(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    data.append(char(v));
    data.append(char(v >> 8));
  };
  data.append("RIFF");
  u32(bytes + 36);
  data.append("WAVEfmt ");
  u32(16);
  u16(1);
  u16(2);
  u32(44100);
  u32(176400);
  u16(4);
  u16(16);
  data.append("data");
  u32(bytes);
  for (uint32_t i = 0; i < bytes; ++i) data.append(char(i * 7));
  const QString path = QDir(folder).filePath(name);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(data);
  return path;
}

int AddAudioTrack(const QString& path) {
  QByteArray source = path.toLocal8Bit();
  _zezTrackProp_t track{};
  // Typed into locals: the record is packed, its fields cannot be written through pointers.
  eTrackSource kind{};
  unsigned char mode = 0;
  eBlockSize blockSize{};
  zezGetTrackType(source.data(), &kind, &mode, &blockSize);
  track.eSource = kind;
  track.bMode = mode;
  track.eBlkSize = blockSize;
  track.bWriteSpeed = 2;
  track.lpszSource = source.data();
  return zezAddTrack(&track);
}

void AddToTree(const QString& path, const QString& name) {
  const QByteArray inTree = ("\\" + name).toLocal8Bit();
  QCOMPARE(vfsAddFile(0, inTree.constData(), path.toLocal8Bit().constData(), 1, 1, 0), 0);
}

void InsertBlank(const QString& folder, uint32_t capacity) {
  std::string error;
  QVERIFY2(dwemu::CreateBlankMedium(folder.toStdString(), capacity, &error), error.c_str());
  QVERIFY2(dwemu::InsertMedium(*Recorder(), folder.toStdString(), &error), error.c_str());
  vcdrTestUnitReady();
}

void InsertPressedAudio(const QString& folder, const std::vector<uint32_t>& lengths) {
  std::string error;
  QVERIFY2(dwemu::CreatePressedAudioMedium(folder.toStdString(), lengths, nullptr, &error),
           error.c_str());
  QVERIFY2(dwemu::InsertMedium(*Recorder(), folder.toStdString(), &error), error.c_str());
  vcdrTestUnitReady();
}

QStringList TakeMessages(dwtest::ScriptedModalHost& host, int& seen) {
  const QStringList all = host.MessageTexts();
  const QStringList fresh = all.mid(seen);
  seen = all.size();
  return fresh;
}

}  // namespace dialogtest
