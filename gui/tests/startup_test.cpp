// Start-up of the program as a user meets it: a quiet first start, the file browser choice,
// the start-up notice and its picture, the recorder on the bus (or none), the one-instance
// rule and the Auto Insert Notification check.
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <dwdrive.h>
#include <dwhost/platform.h>
#include <dwhost/profile.h>
#include <dwhost/registry.h>
#include <dwhost/ui.h>
#include <dwlayout.h>
#include <dwtesting/recording_restarter.h>

#include "app/single_instance.h"
#include "app/zez_app.h"
#include "dialogs/startup_notice_dlg.h"
#include "frame/main_frame.h"
#include "gui_test_env.h"
#include "scripted_modal_host.h"

using dwtest::ScriptedModalHost;

namespace {

// Runs the application object in process and checks what a start shows, launches, writes to the
// settings and changes in the registry. A test first sets the platform, the emulated bus and the
// settings file, then installs the scripted host and any recorder of launches or restarts, and
// only then calls InitInstance, which acts on all of these. The platform kind is remembered once
// read, so changing the environment variable must be followed by the reset done here. Hosts and
// recorders are declared before the application so that they outlive it.
void SetPlatform(const char* name) {
  qputenv("DWRIGHT_PLATFORM", name);
  dwhost::ResetPlatformKind();
}

// The registry key prefix of the selected recorder: vendor and the product's first 7 bytes.
QString RecorderPrefix() {
  // Needs a selected drive, so callers start an application first; a failed query gives an empty
  // string. The lengths are passed explicitly, so no terminating zero is needed: vendor Kestrova
  // (8) and product KXR7100 (7) give the 15 characters KestrovaKXR7100.
  _cdrUnitInfo_t info{};
  if (cdrGetUnitInfo(&info) != CDR_OK) return {};
  return QString::fromLatin1(info.strVendorId, 8) + QString::fromLatin1(info.strProductId, 7);
}

}  // namespace

// Qt Test runs the private slots as tests and calls init before each one and before each data row.
// A slot ending in _data supplies the rows for the slot of the same name without that ending, so
// the two must be renamed together.
class StartupTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void firstStartQuiet();
  void fileBrowser_data();
  void fileBrowser();
  void noticeShownAndSwitchedOff();
  void noticeEscapeKeepsSetting();
  void introMissing();
  void introFromTheDataFolder();
  void noRecorderOnBus();
  void secondInstance();
  void autoInsertNotification();
  void autoInsertAtStartup_data();
  void autoInsertAtStartup();
};

void StartupTest::init() {
  // A window that selected no drive leaves the drive layer initialised (one run has one
  // window); each test here starts a run of its own.
  ctrlClose();
  SetPlatform("win95");
  dwtest::UseOneRecorder();
  dwtest::WriteSettings(dwtest::QuietSettings());
  // A failure here keeps the test body from running, so a missing device is reported once and not
  // as a string of odd mismatches. noRecorderOnBus is exempt because it replaces the bus with an
  // empty one anyway.
  if (!dwtest::RecorderAvailable() &&
      QTest::currentTestFunction() != QLatin1String("noRecorderOnBus")) {
    QFAIL("the embedded default recorder is missing");
  }
}

void StartupTest::firstStartQuiet() {
  dwtest::RecordingLauncher launcher;
  ScriptedModalHost host;
  CZezApp app(dwtest::ProgramPath());
  QVERIFY(app.InitInstance(QString()));
  // The title and text of an unwanted dialog would be lost in a bare check, so the first one shown
  // is printed by object name and text; value(0) gives an empty entry when there is none.
  QVERIFY2(host.shown().isEmpty(),
           qPrintable(host.shown().value(0).objectName + " " + host.shown().value(0).text));
  QVERIFY(launcher.starts.isEmpty());
  CMainFrame* frame = app.MainFrame();
  QVERIFY(frame->isVisible());
  QCOMPARE(frame->PaneText(0), QStringLiteral("Kestrova KXR7100 Selected"));
  QVERIFY(frame->DriveSelected());
  QCOMPARE(frame->DriveId() & 0xFFu, 0xFFu);
  // The default layout: a CD-ROM with an empty tree track, made without asking.
  _zezSessionProp_t session{};
  QCOMPARE(zezGetSessionProp(0, &session), 0);
  QCOMPARE(int(session.eMode), int(DM_CDROM));
  QCOMPARE(session.bLastTrack - session.bFirstTrack, 1);
  QVERIFY(frame->PaneText(1).startsWith(QStringLiteral("CD-ROM [Mode 1] ")));
  QVERIFY(frame->PaneText(2).startsWith(QStringLiteral("1 Tracks, ")));
  // Main window placement on a screen wider than 640.
  QCOMPARE(frame->width(), 640);
  QCOMPARE(frame->height(), 360);
  QCOMPARE(frame->windowTitle(), QStringLiteral("Untitled - Discwright"));
}

// The column stored is the Launch value before the run and saved the one expected after it; starts
// is what the launcher answers, and an empty message means that no message box may appear.
void StartupTest::fileBrowser_data() {
  QTest::addColumn<QByteArray>("platform");
  QTest::addColumn<int>("stored");
  QTest::addColumn<bool>("starts");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("saved");
  // The browser of the other platform is replaced by the platform's own: 1047 becomes 1046 on
  // win95, and 1046 becomes 1047 on nt. The value 1048 starts nothing and is kept.
  QTest::newRow("win95 stored 1047 starts explorer")
      << QByteArray("win95") << 1047 << true << QString() << 1046;
  QTest::newRow("win95 explorer fails")
      << QByteArray("win95") << 1046 << false << "Invalid parameter" << 1046;
  QTest::newRow("nt stored 1046 is file manager")
      << QByteArray("nt") << 1046 << true << QString() << 1047;
  QTest::newRow("nt file manager fails")
      << QByteArray("nt") << 1047 << false << "Fail to launch \"File Manager\"" << 1047;
  QTest::newRow("none") << QByteArray("win95") << 1048 << true << QString() << 1048;
}

void StartupTest::fileBrowser() {
  QFETCH(QByteArray, platform);
  QFETCH(int, stored);
  QFETCH(bool, starts);
  QFETCH(QString, message);
  QFETCH(int, saved);
  SetPlatform(platform.constData());
  QTemporaryDir work;
  // Replaces the quiet settings from init. Warning=0 stays in, so the start-up notice cannot add a
  // dialog to the messages compared below.
  dwtest::WriteSettings(
      QStringLiteral("[Options]\nLaunch=%1\nWorkingDirectory=%2\n[DialogBox]\nWarning=0\n")
          .arg(stored)
          .arg(work.path()));
  dwtest::RecordingLauncher launcher(starts);
  ScriptedModalHost host;
  {
    // The block ends the application before the profile is read, so the last check sees what a
    // finished run leaves behind.
    CZezApp app(dwtest::ProgramPath());
    QVERIFY(app.InitInstance(QString()));
    if (stored == 1048) {
      QVERIFY(launcher.starts.isEmpty());
    } else {
      // This holds for the failing rows too, because the launcher records a start before it
      // answers false.
      QCOMPARE(launcher.starts, QStringList{QStringLiteral("xdg-open ") + work.path()});
    }
    QCOMPARE(host.MessageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
  }
  // The fallback 0 matches no row, so a missing Launch entry fails the test as well.
  QCOMPARE(dwhost::AppProfile().GetInt("Options", "Launch", 0), saved);
}

void StartupTest::noticeShownAndSwitchedOff() {
  // No Warning entry is written, so the notice appears by default; Launch=1048 keeps the file
  // browser out of the test.
  dwtest::WriteSettings(QStringLiteral("[Options]\nLaunch=1048\n"));
  ScriptedModalHost host;
  bool pictureValid = false;
  host.Expect(QStringLiteral("startupNotice"), [&](QDialog& dialog) {
    auto& notice = static_cast<CStartupNoticeDlg&>(dialog);
    pictureValid = notice.Picture().IsValid();
    notice.DontShowBox()->setChecked(true);
    // Clicking the real button sends the dialog through its own OK handling, and result() then
    // hands its outcome back as the return value of the modal run.
    notice.findChild<QPushButton*>(QStringLiteral("ok"))->click();
    return notice.result();
  });
  {
    CZezApp app(dwtest::ProgramPath());
    QVERIFY(app.InitInstance(QString()));
    QVERIFY(host.AllAnswered());
    QVERIFY(pictureValid);
    QCOMPARE(app.Settings().showNotice, 0);
  }
  // The fallback is 1, the opposite of the expected value, so the test passes only if the run
  // really stored 0.
  QCOMPARE(dwhost::AppProfile().GetInt("DialogBox", "Warning", 1), 0);
}

// The box is ticked just as in the test above, but the dialog is rejected, so the tick must not
// reach the settings.
void StartupTest::noticeEscapeKeepsSetting() {
  dwtest::WriteSettings(QStringLiteral("[Options]\nLaunch=1048\n"));
  ScriptedModalHost host;
  host.Expect(QStringLiteral("startupNotice"), [](QDialog& dialog) {
    static_cast<CStartupNoticeDlg&>(dialog).DontShowBox()->setChecked(true);
    dialog.reject();  // Escape
    return int(QDialog::Rejected);
  });
  CZezApp app(dwtest::ProgramPath());
  QVERIFY(app.InitInstance(QString()));
  QVERIFY(host.AllAnswered());
  QCOMPARE(app.Settings().showNotice, 1);
}

void StartupTest::introMissing() {
  dwtest::WriteSettings(QStringLiteral("[Options]\nLaunch=1048\n"));
  QTemporaryDir elsewhere;
  ScriptedModalHost host;
  {
    // The program path points into an empty folder, so there is no INTRO.BMP beside it. The
    // message must give the full path of the file that was looked for.
    CZezApp app(elsewhere.filePath(QStringLiteral("dwright")));
    QVERIFY(app.InitInstance(QString()));
    QCOMPARE(host.MessageTexts(),
             QStringList{QStringLiteral("Cannot find the %1 file")
                             .arg(elsewhere.filePath(QStringLiteral("INTRO.BMP")))});
    QVERIFY(host.unexpected().isEmpty());  // the notice was not shown
  }
  // The fallback 0 shows that 1 was really written: a missing picture must not switch the notice
  // off for later starts.
  QCOMPARE(dwhost::AppProfile().GetInt("DialogBox", "Warning", 0), 1);
}

// Installed, the picture is in <prefix>/share/discwright and the program in <prefix>/bin.
void StartupTest::introFromTheDataFolder() {
  QTemporaryDir prefix;
  // QFile::copy does not create folders, so both are made first. No program is put in bin;
  // LoadPicture is only given the path it would have.
  QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
  QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/discwright")));
  const QString installed = prefix.filePath(QStringLiteral("share/discwright/INTRO.BMP"));
  QVERIFY(QFile::copy(QFileInfo(dwtest::ProgramPath()).dir().filePath(QStringLiteral("INTRO.BMP")),
                      installed));
  CStartupNoticeDlg notice(CStartupNoticeDlg::kTemplateWin95, dwhost::kPlatformWin95);
  QCOMPARE(notice.LoadPicture(prefix.filePath(QStringLiteral("bin/dwright"))), 1);
  QVERIFY(notice.Picture().IsValid());
  // Canonical paths are compared because the path found from bin may contain a step up or a
  // symbolic link and still name the same file.
  QCOMPARE(QFileInfo(notice.PicturePath()).canonicalFilePath(),
           QFileInfo(installed).canonicalFilePath());
}

void StartupTest::noRecorderOnBus() {
  // Must come before InitInstance, which looks for the drive; it overrides the recorder that init
  // put on the bus.
  dwtest::UseEmptyBus();
  ScriptedModalHost host;
  CZezApp app(dwtest::ProgramPath());
  QVERIFY(app.InitInstance(QString()));
  QCOMPARE(host.MessageTexts(),
           QStringList{QStringLiteral("Kestrova CD-R drive is not found on SCSI bus")});
  QVERIFY(!app.MainFrame()->DriveSelected());
  QCOMPARE(app.MainFrame()->PaneText(0), QStringLiteral("No Kestrova CD-R Found"));
  // Commands that need a drive are off.
  app.MainFrame()->UpdateCommandUI();
  QVERIFY(!app.MainFrame()->Action(32808)->isEnabled());
  QVERIFY(!app.MainFrame()->Action(32775)->isEnabled());
}

void StartupTest::secondInstance() {
  ScriptedModalHost host;
  CZezApp first(dwtest::ProgramPath());
  QVERIFY(first.InitInstance(QString()));
  first.MainFrame()->showMinimized();
  // This process plays both parts: it sends the request a second copy would send, and its own
  // application receives it.
  QVERIFY(dwgui::SingleInstance::NotifyRunningCopy());
  // The running copy comes back to the front.
  QTRY_VERIFY(!first.MainFrame()->isMinimized());
}

void StartupTest::autoInsertNotification() {
  ScriptedModalHost host;
  CZezApp app(dwtest::ProgramPath());
  QVERIFY(app.InitInstance(QString()));
  QCOMPARE(app.CheckAutoInsertNotification(1), 0);  // no device entry carries the value
  const QString prefix = RecorderPrefix();
  QCOMPARE(prefix.size(), 15);
  // The key goes on after the 15-character prefix, so it is found only if devices are matched by
  // how their name begins.
  const std::string device = "Enum\\SCSI\\" + prefix.toStdString() + "TEST";
  const std::string first = device + "\\INSTANCE1";
  const std::string second = device + "\\INSTANCE2";
  dwhost::RegSetDword(first, "AutoInsertNotification", 1);
  // The value is stored once as a number and once as four raw bytes, since both forms have to be
  // handled. The explicit length 4 keeps the zero bytes; without it the string would end after the
  // first byte.
  dwhost::RegSetString(second, "AutoInsertNotification", std::string("\x01\x00\x00\x00", 4));
  // A device of another vendor serves as the control: its value must still be 1 at the end.
  dwhost::RegSetDword("Enum\\SCSI\\OTHERVENDORXYZW1\\INSTANCE1", "AutoInsertNotification", 1);

  // Check-only: reported, nothing written, nobody asked.
  QCOMPARE(app.CheckAutoInsertNotification(1), 1);
  QVERIFY(host.shown().isEmpty());
  QCOMPARE(*dwhost::RegGetDword(first, "AutoInsertNotification"), 1u);

  // No: both stay on.
  host.Expect(QStringLiteral("messageBox"), ScriptedModalHost::Button(IDNO));
  QCOMPARE(app.CheckAutoInsertNotification(0), 0);
  QCOMPARE(*dwhost::RegGetDword(first, "AutoInsertNotification"), 1u);
  QCOMPARE(host.MessageTexts().size(), 1);
  QVERIFY(host.MessageTexts().first().startsWith(
      QStringLiteral("Auto Insert Notification of your CDR drive(s) is enabled.")));

  // Yes: asked once, both switched off, same value types and lengths.
  host.Expect(QStringLiteral("messageBox"), ScriptedModalHost::Button(IDYES));
  QCOMPARE(app.CheckAutoInsertNotification(0), 1);
  // The host's list keeps growing: one box from the No round plus one from this round makes 2, so
  // the two instances share a single question.
  QCOMPARE(host.MessageTexts().size(), 2);
  QCOMPARE(*dwhost::RegGetDword(first, "AutoInsertNotification"), 0u);
  QCOMPARE(*dwhost::RegGetString(second, "AutoInsertNotification"), std::string(4, '\0'));
  QCOMPARE(
      *dwhost::RegGetDword("Enum\\SCSI\\OTHERVENDORXYZW1\\INSTANCE1", "AutoInsertNotification"),
      1u);
  // init does not clear the registry, so entries left here would be found by the tests that
  // follow.
  dwhost::RegDeleteTree(device);
  dwhost::RegDeleteTree("Enum\\SCSI\\OTHERVENDORXYZW1");
}

// An answer of 0 means that no question is expected and none is scripted.
void StartupTest::autoInsertAtStartup_data() {
  QTest::addColumn<QByteArray>("platform");
  QTest::addColumn<int>("answer");
  QTest::addColumn<int>("restarts");
  QTest::newRow("win95 yes restarts") << QByteArray("win95") << IDYES << 1;
  QTest::newRow("win95 no runs on") << QByteArray("win95") << IDNO << 0;
  QTest::newRow("nt never asks") << QByteArray("nt") << 0 << 0;
}

void StartupTest::autoInsertAtStartup() {
  QFETCH(QByteArray, platform);
  QFETCH(int, answer);
  QFETCH(int, restarts);
  QString prefix;
  {
    // A first run serves only to learn the prefix, which needs a selected drive. It is over before
    // the entry is written, so it has nothing to ask about, and the host and application below
    // start afresh.
    ScriptedModalHost quiet;
    CZezApp probe(dwtest::ProgramPath());
    QVERIFY(probe.InitInstance(QString()));
    prefix = RecorderPrefix();
  }
  const std::string instance = "Enum\\SCSI\\" + prefix.toStdString() + "TEST\\INSTANCE1";
  dwhost::RegSetDword(instance, "AutoInsertNotification", 1);
  SetPlatform(platform.constData());
  dwtesting::RecordingRestarter restarter;
  ScriptedModalHost host;
  if (answer != 0) host.Expect(QStringLiteral("messageBox"), ScriptedModalHost::Button(answer));
  CZezApp app(dwtest::ProgramPath());
  QVERIFY(app.InitInstance(QString()));
  QVERIFY(host.AllAnswered());
  QCOMPARE(host.shown().size(), answer != 0 ? 1 : 0);
  QCOMPARE(restarter.requests(), restarts);
  // The value goes to 0 only in the row that restarts; after No, and on nt where nothing is asked,
  // it stays 1.
  QCOMPARE(*dwhost::RegGetDword(instance, "AutoInsertNotification"), restarts == 1 ? 0u : 1u);
  dwhost::RegDeleteTree("Enum\\SCSI\\" + prefix.toStdString() + "TEST");
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included here, after the class.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
