// The small drive dialogs on the emulated recorder: Select CD-R lines and choice, About CD-R
// texts, Close CD-R's message, statuses and the close command's argument, Target CD-R Size
// choices and measurement, the busy cursor, and the Virtual Recorder.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <cstring>

#include <dwdrive.h>
#include <dwemu/media.h>
#include <dwemu/medium.h>
#include <dwhost/ui.h>
#include <dwlayout.h>

#include "app/busy_cursor.h"
#include "dialogs/about_cdr_dlg.h"
#include "dialogs/blank_cdrw_dlg.h"
#include "dialogs/close_cdr_dlg.h"
#include "dialogs/select_cdr_dlg.h"
#include "dialogs/target_size_dlg.h"
#include "dialogs/virtual_recorder_dlg.h"
#include "dialogs_support.h"
#include "frame/command_ids.h"
#include "frame/main_frame.h"

using dialogtest::Program;

namespace {

// Builds a drive entry as the selection dialog gets it. The product field is a fixed-width,
// space-padded field without a terminator.
_cdrDriveEntry_t Entry(uint32_t id, const char* product) {
  _cdrDriveEntry_t entry{};
  entry.dwDriveId = id;
  // The padding goes in first, so a short name such as "KXR7100" is followed by spaces and not by
  // the zero bytes of the initialiser.
  std::memset(entry.strProductId, ' ', sizeof entry.strProductId);
  // The copy stops at the field's width. A name that fills the field leaves no room for a
  // terminator, so readers must go by the size.
  std::memcpy(entry.strProductId, product,
              std::min(std::strlen(product), sizeof entry.strProductId));
  return entry;
}

// A recordable disc with one Mode 1 track in an open session.
void InsertOpenSession(const QString& folder) {
  std::string error;
  auto medium = dwemu::Medium::CreateBlank(folder.toStdString(), dwemu::kCapacity74Min,
                                           dwemu::DiscSize::Mm120, &error);
  QVERIFY2(medium != nullptr, error.c_str());
  dwemu::TrackRecord track;
  track.mode = dwemu::TrackMode::Mode1;
  track.blockSize = 2048;
  QVERIFY(medium->BeginTrack(track, false, &error));
  // 300 blocks of 2048 bytes, 614400 in all; the count must match the 300 passed to AppendBlocks.
  std::vector<uint8_t> blocks(300 * 2048, 0x5A);
  QVERIFY(medium->AppendBlocks(blocks.data(), 300, &error));
  // Just the track is closed. Leaving the session open is what gives closeCdr something to close.
  QVERIFY(medium->CloseTrack(2, &error));
  // Lets go of the medium object before the drive opens the same folder.
  medium.reset();
  QVERIFY2(dwemu::InsertMedium(*dialogtest::Recorder(), folder.toStdString(), &error),
           error.c_str());
  vcdrTestUnitReady();
}

}  // namespace

// Qt Test runs the private slots in the order declared and calls a slot named x_data first to
// supply the rows of x. Tests with a Program start a new one each time, so neither disc nor layout
// carries over.
class DriveDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void selectLines_data();
  void selectLines();
  void selectByDoubleClick();
  void aboutCdr();
  void closeCdr_data();
  void closeCdr();
  void closeCdrStatuses();
  void blankCdrwOnModelOne();
  void blankCdrwOnTheMmcWriter();
  void targetSizeChoices();
  void targetSizeMeasures_data();
  void targetSizeMeasures();
  void trayCommands();
  void closeCdrCentredOnOwner();
  void busyCursor();
  void virtualRecorder();
};

void DriveDialogsTest::selectLines_data() {
  QTest::addColumn<QString>("product");
  QTest::addColumn<QString>("line");
  QTest::newRow("model 1") << "KXR7100"
                           << "Kestrova KXR7100 : Host 0, Target 4, LUN 0";
  QTest::newRow("16 characters") << "ABCDEFGHIJKLMNOP"
                                 << "Kestrova ABCDEFGHIJKLMNOP : Host 0, Target 4, LUN 0";
  // The product name ends at its first space, so "KXR 7200" is shown as KXR.
  QTest::newRow("inner space") << "KXR 7200"
                               << "Kestrova KXR : Host 0, Target 4, LUN 0";
}

// The drive id is read bytewise from the top: 0x000400FF gives host 00, target 04 and LUN 00. The
// lowest byte, FF, does not show in the line.
void DriveDialogsTest::selectLines() {
  QFETCH(QString, product);
  QFETCH(QString, line);
  QCOMPARE(CSelectCdrDlg::LineFor(Entry(0x000400FF, product.toLatin1().constData())), line);
}

// Works the dialog without an event loop by calling its handlers directly. The second id,
// 0x020501FF, must come apart as host 2, target 5, LUN 1, both in the line and in the members that
// the choice fills.
void DriveDialogsTest::selectByDoubleClick() {
  const _cdrDriveEntry_t list[2] = {Entry(0x000400FF, "KXR7100"),
                                    Entry(0x02050100 | 0xFF, "KXR7200")};
  CSelectCdrDlg dialog;
  // List and count have to be set before OnInitDialog, which fills the list box from them and
  // selects row 0.
  dialog.m_list = list;
  dialog.m_count = 2;
  dialog.OnInitDialog();
  QCOMPARE(dialog.List()->count(), 2);
  QCOMPARE(dialog.List()->currentRow(), 0);
  QCOMPARE(dialog.List()->item(1)->text(),
           QStringLiteral("Kestrova KXR7200 : Host 2, Target 5, LUN 1"));
  // The signal is emitted by hand. Its handler runs within the emit, so the result and the members
  // can be read on the next lines.
  emit dialog.List()->itemDoubleClicked(dialog.List()->item(1));
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(dialog.m_index, 1);
  QCOMPARE(int(dialog.m_host), 2);
  QCOMPARE(int(dialog.m_target), 5);
  QCOMPARE(int(dialog.m_lun), 1);
  // With no drives there is no row to choose: the index becomes -1 and the host keeps the 7 set
  // beforehand, so a caller's old choice survives.
  CSelectCdrDlg empty;
  empty.m_host = 7;
  empty.OnInitDialog();
  empty.OnSelect();
  QCOMPARE(empty.m_index, -1);
  QCOMPARE(int(empty.m_host), 7);
}

// The scripted answer is registered before the command is routed, because the modal dialog opens
// and closes inside RouteCommand. The texts are copied out and compared afterwards, where a failed
// check can leave the test itself.
void DriveDialogsTest::aboutCdr() {
  Program p;
  CMainFrame& frame = *p.app->MainFrame();
  QString texts[6];
  p.host->Expect(QStringLiteral("aboutCdrDialog"), [&](QDialog& dialog) {
    // static_cast makes no check at run time, so the name given to Expect has to be that of the
    // About dialog.
    auto& about = static_cast<CAboutCdrDlg&>(dialog);
    for (int i = 0; i < 6; ++i) texts[i] = about.Value(i);
    return int(QDialog::Accepted);
  });
  frame.RouteCommand(dwgui::ID_ABOUT_CDR);
  QVERIFY(p.host->AllAnswered());
  QCOMPARE(texts[1].trimmed(), QStringLiteral("KXR7100"));
  QCOMPARE(texts[1].size(), 16);  // trailing spaces kept
  QCOMPARE(texts[0].size(), 8);
  QCOMPARE(texts[2], QStringLiteral("5 (CD-ROM device)"));
  QCOMPARE(texts[5], QStringLiteral("Host 0, Target 4, LUN 0"));
}

// disc 0 clicks the session button and 1 the disc button; an empty fault leaves the recorder
// working normally.
void DriveDialogsTest::closeCdr_data() {
  QTest::addColumn<int>("disc");
  QTest::addColumn<QString>("fault");
  QTest::addColumn<QString>("status");
  QTest::newRow("session") << 0 << ""
                           << "Completed Successfully";
  QTest::newRow("session and disc") << 1 << ""
                                    << "Completed Successfully";
  // The numbers after the last colon of the fault come back in the status, the second one turned
  // from hexadecimal to decimal: 5/64 is shown as 5: 100.
  QTest::newRow("close fails") << 0 << "fail:E3:1:5/64"
                               << "Failed to close session [Code  5: 100]";
}

// Drives the whole command: the opening message, the choice, Start and the final status. The
// outcome is then checked twice, in the drive's state and in the medium read back from its folder,
// so a status text alone cannot pass.
void DriveDialogsTest::closeCdr() {
  QFETCH(int, disc);
  QFETCH(QString, fault);
  QFETCH(QString, status);
  Program p;
  const QString folder = QDir(p.work.path()).filePath(QStringLiteral("open"));
  InsertOpenSession(folder);
  if (!fault.isEmpty()) QVERIFY(dwemu::InjectFault(*dialogtest::Recorder(), fault.toStdString()));
  QString opened, after;
  p.host->Expect(QStringLiteral("closeCdrDialog"), [&](QDialog& dialog) {
    auto& close = static_cast<CCloseCdrDlg&>(dialog);
    opened = close.Status();
    (disc == 1 ? close.DiscButton() : close.SessionButton())->click();
    // click() returns after the handler has run, so the close has ended, well or badly, when the
    // status is read again.
    close.StartButton()->click();
    after = close.Status();
    return int(QDialog::Rejected);
  });
  p.app->MainFrame()->RouteCommand(dwgui::ID_CLOSE_CDR);
  QVERIFY(p.host->AllAnswered());
  // value(0) gives an empty string if no message was shown, so the check fails cleanly instead of
  // indexing an empty list.
  QVERIFY(p.host->MessageTexts().value(0).startsWith(
      QStringLiteral("This function should be used only")));
  QCOMPARE(opened, QStringLiteral("CD-R Drive is Ready"));
  QCOMPARE(after, status);
  const dwemu::DriveStatus drive = dwemu::GetDriveStatus(*dialogtest::Recorder());
  dwemu::MediumInfo info;
  QVERIFY(dwemu::InspectMedium(folder.toStdString(), &info));
  if (fault.isEmpty()) {
    QVERIFY(drive.trayOpen);  // ejected
    QVERIFY(info.sessions.at(0).closed);
    // Checked in both directions: closing the disc finalizes it, closing the session alone must
    // not.
    QCOMPARE(info.finalized, disc == 1);
  } else {
    QVERIFY(!drive.trayOpen);  // stays in the drive
    QVERIFY(!info.sessions.at(0).closed);
  }
}

// Uses the dialog without an owner or a menu command. The disc is changed between OnInitDialog and
// OnStart, so OnStart has to look at the drive again and cannot rely on what it saw at opening.
void DriveDialogsTest::closeCdrStatuses() {
  Program p;
  // A blank disc cannot be closed: nothing recorded; a closed one is not writable.
  dwemu::RemoveMedium(*dialogtest::Recorder());
  CCloseCdrDlg dialog;
  dialog.OnInitDialog();
  QCOMPARE(dialog.Status(), QStringLiteral("No CD-R medium inserted"));
  dialogtest::InsertPressedAudio(QDir(p.work.path()).filePath(QStringLiteral("cd")), {600});
  dialog.OnStart();
  // Either refusal is accepted for a pressed disc; if neither appears, the status found is
  // printed.
  QVERIFY2(dialog.Status() == QStringLiteral("No CD-R medium inserted") ||
               dialog.Status() == QStringLiteral("Disc inserted is not writable"),
           qPrintable(dialog.Status()));
}

// The menu command is enabled even though this model cannot blank. The refusal comes as a status
// after Start, with the drive reported as ready until then.
void DriveDialogsTest::blankCdrwOnModelOne() {
  Program p;
  p.app->MainFrame()->UpdateCommandUI();
  QVERIFY(p.app->MainFrame()->Action(dwgui::ID_BLANK_CDRW)->isEnabled());
  QCOMPARE(p.app->MainFrame()->PaneText(0), QStringLiteral("Kestrova KXR7100 Selected"));
  CBlankCdrwDlg dialog;
  dialog.OnInitDialog();
  QCOMPARE(dialog.Status(), QStringLiteral("CD-R Drive is Ready"));
  // The answer has to be queued before OnStart, which puts the question from inside the call.
  p.host->Expect(QStringLiteral("messageBox"), dwtest::ScriptedModalHost::Button(IDYES));
  dialog.OnStart();
  QCOMPARE(dialog.Status(), QStringLiteral("This recorder cannot blank discs."));
}

// On the MMC writer: a written CD-RW blanked wholly after the question, a CD-R refused; the
// status bar names the drive.
void DriveDialogsTest::blankCdrwOnTheMmcWriter() {
  // The variable must be set before Program is constructed and is removed straight after, so that
  // later tests get the default recorder again.
  qputenv("DWRIGHT_TEST_RECORDER_KIND", "mmc");
  Program p;
  qunsetenv("DWRIGHT_TEST_RECORDER_KIND");
  QCOMPARE(p.app->MainFrame()->PaneText(0),
           QStringLiteral("DWRIGHT DW-R4852 CD-RW (0:4:0) Selected"));
  const QString folder = QDir(p.work.path()).filePath(QStringLiteral("rw"));
  {
    // The inner scope destroys the medium object before InsertMedium opens the same folder.
    std::string error;
    // The last argument makes the disc rewritable; InsertOpenSession leaves it out and gets a
    // CD-R.
    auto medium = dwemu::Medium::CreateBlank(folder.toStdString(), 333000, dwemu::DiscSize::Mm120,
                                             &error, true);
    QVERIFY2(medium, error.c_str());
    dwemu::TrackRecord track;
    QVERIFY(medium->BeginTrack(track, false, &error));
    std::vector<std::uint8_t> data(300 * 2048, 0x5A);
    QVERIFY(medium->AppendBlocks(data.data(), 300, &error));
    QVERIFY(medium->CloseTrack(2, &error));
    // The session is closed as well, so the checks for a blank, unfinalized disc later on start
    // from a fully written one.
    QVERIFY(medium->CloseSession(true, 0, &error));
  }
  QVERIFY(dwemu::InsertMedium(*dialogtest::Recorder(), folder.toStdString()));
  CBlankCdrwDlg dialog;
  dialog.OnInitDialog();
  dialog.DiscButton()->click();  // the whole disc
  p.host->Expect(QStringLiteral("messageBox"), dwtest::ScriptedModalHost::Button(IDNO));
  dialog.OnStart();
  dwemu::MediumInfo info;
  QVERIFY(dwemu::InspectMedium(folder.toStdString(), &info));
  QVERIFY(!info.IsBlank());  // not asked to go on: nothing happened
  // Start is used again on the same dialog: a No must leave it ready, with the whole-disc choice
  // still set.
  p.host->Expect(QStringLiteral("messageBox"), dwtest::ScriptedModalHost::Button(IDYES));
  dialog.OnStart();
  QCOMPARE(dialog.Status(), QStringLiteral("Completed Successfully"));
  // MediumInfo is a snapshot, so the folder has to be inspected again after the blanking.
  QVERIFY(dwemu::InspectMedium(folder.toStdString(), &info));
  QVERIFY(info.IsBlank());
  QVERIFY(!info.finalized);

  // Dialog and choice stay as they are and just the disc changes, so the refusal can come only
  // from the kind of medium.
  dialogtest::InsertBlank(QDir(p.work.path()).filePath(QStringLiteral("cdr")), 333000);
  p.host->Expect(QStringLiteral("messageBox"), dwtest::ScriptedModalHost::Button(IDYES));
  dialog.OnStart();
  QCOMPARE(dialog.Status(), QStringLiteral("The disc in the recorder is not a CD-RW."));
}

void DriveDialogsTest::targetSizeChoices() {
  Program p;
  CTargetSizeDlg dialog;
  // 1000 is a capacity that none of the fixed choices gives, so it shows whether a value was kept
  // or replaced.
  dialog.m_capacity = 1000;
  dialog.m_choice = 2;
  dialog.OnInitDialog();
  QVERIFY(dialog.Choice(2)->isChecked());
  dwemu::RemoveMedium(*dialogtest::Recorder());  // the fixed sizes never touch the drive
  dialog.Choice(1)->click();
  dialog.OnOK();
  // 63 minutes x 60 seconds x 75 blocks = 283500 blocks.
  QCOMPARE(dialog.m_capacity, 283500u);
  QCOMPARE(dialog.m_choice, 1);
  // The click alone stores the size, without OnOK: 74 x 60 x 75 = 333000.
  dialog.Choice(0)->click();
  QCOMPARE(dialog.m_capacity, 333000u);
  // Measuring without a disc: the message, OK with the old capacity.
  dialog.m_capacity = 1000;
  dialog.Choice(2)->click();
  dialog.OnOK();
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(dialog.m_capacity, 1000u);
  QCOMPARE(p.host->MessageTexts(), QStringList{QStringLiteral("No CD inserted")});
}

// At 4500 blocks a minute, 360000 is 80 minutes and 450000 is 100 minutes, just past the longest
// disc of 99 minutes (445500).
void DriveDialogsTest::targetSizeMeasures_data() {
  QTest::addColumn<uint32_t>("blank");
  QTest::addColumn<bool>("cut");
  QTest::newRow("63 minutes") << 283500u << false;
  // Discs longer than 74 minutes keep their size; only an answer beyond the longest disc is
  // taken as a 74-minute one.
  QTest::newRow("80 minutes") << 360000u << false;
  QTest::newRow("beyond 99 minutes, cut") << 450000u << true;
}

// Works out the expected size from the driver's own answer about track 1 of the blank disc, then
// lets the dialog measure the same disc and compares what reached the layout.
void DriveDialogsTest::targetSizeMeasures() {
  QFETCH(uint32_t, blank);
  QFETCH(bool, cut);
  Program p;
  dialogtest::InsertBlank(QDir(p.work.path()).filePath(QStringLiteral("blank")), blank);
  _cdrTrackInfo_t info{};
  // The track number is an input and must be filled in before the call.
  info.bTrack = 1;
  QCOMPARE(cdrGetTrackInformation(&info), 0u);
  // The start comes as a disc address and is converted to a block number before the second address
  // is added.
  const uint32_t expected = vcdrConvertAddress(info.bStart) + info.dwSecondAddress;
  p.host->Expect(QStringLiteral("targetSizeDialog"), [](QDialog& dialog) {
    auto& target = static_cast<CTargetSizeDlg&>(dialog);
    target.Choice(2)->click();
    target.OnOK();
    return target.result();
  });
  p.app->MainFrame()->RouteCommand(dwgui::ID_TARGET_SIZE);
  QVERIFY(p.host->AllAnswered());
  uint32_t capacity = 0, used = 0;
  // Asks the layout, not the dialog, so the test also covers the command handing the measured size
  // on.
  zezGetSpace(&capacity, &used);
  QCOMPARE(capacity, cut ? 333000u : expected);
  // Guards the rows themselves: the cut row must really measure more than 445500 blocks, and the
  // others no more than the disc inserted.
  QVERIFY(cut ? expected > 445500u : expected <= blank);
}

// Covers the tray from the menu first, then the disc commands that must pull an open tray in by
// themselves before they look for a disc.
void DriveDialogsTest::trayCommands() {
  Program p;
  CMainFrame* frame = p.app->MainFrame();
  auto trayOpen = [] { return dwemu::GetDriveStatus(*dialogtest::Recorder()).trayOpen; };
  // CD-R, Eject and Close Tray, through the menu.
  frame->UpdateCommandUI();
  // A disabled QAction ignores trigger(), so the command states are refreshed and checked first.
  QVERIFY(frame->Action(dwgui::ID_EJECT)->isEnabled());
  frame->Action(dwgui::ID_EJECT)->trigger();
  QVERIFY(trayOpen());
  frame->Action(dwgui::ID_CLOSE_TRAY)->trigger();
  QVERIFY(!trayOpen());
  // A disc command after an eject (as after a recording) finds the disc.
  dwemu::EjectMedium(*dialogtest::Recorder());
  QVERIFY(trayOpen());
  p.host->Expect(QStringLiteral("targetSizeDialog"), dwtest::ScriptedModalHost::Reject());
  frame->RouteCommand(dwgui::ID_TARGET_SIZE);
  QVERIFY(p.host->AllAnswered());
  QCOMPARE(p.host->MessageTexts(), QStringList());
  QVERIFY(!trayOpen());
  dwemu::EjectMedium(*dialogtest::Recorder());
  QString status;
  p.host->Expect(QStringLiteral("closeCdrDialog"), [&status](QDialog& dialog) {
    auto& close = static_cast<CCloseCdrDlg&>(dialog);
    close.OnInitDialog();
    status = close.Status();
    return int(QDialog::Rejected);
  });
  frame->RouteCommand(dwgui::ID_CLOSE_CDR);
  QVERIFY(p.host->AllAnswered());
  QCOMPARE(status, QStringLiteral("CD-R Drive is Ready"));
  dwemu::EjectMedium(*dialogtest::Recorder());
  // Cleared so that the text left by the Close CD-R dialog cannot pass for this one's.
  status.clear();
  p.host->Expect(QStringLiteral("blankCdrwDialog"), [&status](QDialog& dialog) {
    auto& blank = static_cast<CCloseCdrDlg&>(dialog);
    blank.OnInitDialog();
    status = blank.Status();
    return int(QDialog::Rejected);
  });
  frame->RouteCommand(dwgui::ID_BLANK_CDRW);
  QVERIFY(p.host->AllAnswered());
  QCOMPARE(status, QStringLiteral("CD-R Drive is Ready"));
}

// The frame gets a geometry of its own, so a dialog placed by default or centred on the screen
// would stand out.
void DriveDialogsTest::closeCdrCentredOnOwner() {
  Program p;
  CMainFrame* frame = p.app->MainFrame();
  frame->setGeometry(100, 100, 900, 600);
  CCloseCdrDlg dialog(frame);
  dialog.OnInitDialog();
  dialog.show();
  const QPoint offset = dialog.geometry().center() - frame->geometry().center();
  // manhattanLength adds both distances: 2 and 2 pixels pass, 3 and 2 fail. The slack takes up
  // rounding.
  QVERIFY2(offset.manhattanLength() <= 4,
           qPrintable(QStringLiteral("%1,%2 px off").arg(offset.x()).arg(offset.y())));
}

// The busy state lasts as long as the object, so each inner scope marks where it has to end.
void DriveDialogsTest::busyCursor() {
  {
    // Without an owner window the object must not turn the busy state on.
    CBusyCursor none(nullptr);
    QVERIFY(!CBusyCursor::Active());
  }
  QWidget window;
  window.show();
  {
    CBusyCursor busy(&window);
    QVERIFY(CBusyCursor::Active());
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  QVERIFY(!CBusyCursor::Active());
  // A null pointer means that Qt's stack of override cursors is empty, so a cursor set twice and
  // restored once would fail here.
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

// Takes one dialog through its whole range: a blank disc, the tray, an image loaded and exported,
// and the state report. The discs follow one another in the same drive.
void DriveDialogsTest::virtualRecorder() {
  Program p;
  CMainFrame& frame = *p.app->MainFrame();
  frame.UpdateCommandUI();
  QVERIFY(frame.Action(dwgui::ID_VIRTUAL_RECORDER)->isEnabled());
  // Host 0, target 4, LUN 0 is the address under which the recorder appears in the other tests.
  CVirtualRecorderDlg dialog(0, 4, 0);
  dialog.OnInitDialog();
  QVERIFY(dialog.InsertBlank(63));
  dwemu::DriveStatus drive = dwemu::GetDriveStatus(*dialogtest::Recorder());
  QVERIFY(drive.hasMedium && !drive.trayOpen);
  QVERIFY(QString::fromStdString(drive.mediumDir).startsWith(CVirtualRecorderDlg::DiscsFolder()));
  uint32_t capacity = 0, second = 0;
  vcdrTestUnitReady();
  cdrGetCapacity(&capacity, &second);
  // The drive may report somewhat less than the nominal 63 x 60 x 75 = 283500 blocks, but not
  // more.
  QVERIFY2(capacity > 280000 && capacity <= 283500, qPrintable(QString::number(capacity)));
  QVERIFY(dialog.Eject());
  QVERIFY(dwemu::GetDriveStatus(*dialogtest::Recorder()).trayOpen);
  QVERIFY(dialog.CloseTray());
  QVERIFY(!dwemu::GetDriveStatus(*dialogtest::Recorder()).trayOpen);

  // An ISO image as a pressed disc, exported again as a user-data image and a raw image.
  const QString iso = QDir(p.work.path()).filePath(QStringLiteral("in.iso"));
  {
    // The inner scope closes the file, which writes out its buffer before LoadImage reads it.
    QFile file(iso);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The smallest content that passes for an ISO 9660 image: a primary volume descriptor (type 1)
    // in block 16 and the terminator (type 255) in block 17, both marked CD001. The other blocks
    // are zeros.
    QByteArray data(400 * 2048, '\0');
    data[16 * 2048] = 1;
    data.replace(16 * 2048 + 1, 5, "CD001");
    data[17 * 2048] = char(255);
    data.replace(17 * 2048 + 1, 5, "CD001");
    file.write(data);
  }
  QVERIFY2(dialog.LoadImage(iso), qPrintable(dialog.Result()));
  QVERIFY(dialog.StateText().contains(QStringLiteral("Disc folder:")));
  const QString out = QDir(p.work.path()).filePath(QStringLiteral("out.iso"));
  QVERIFY2(dialog.ExportUserData(out), qPrintable(dialog.Result()));
  QFile exported(out);
  QVERIFY(exported.open(QIODevice::ReadOnly));
  QFile original(iso);
  QVERIFY(original.open(QIODevice::ReadOnly));
  // Compares the 400 source blocks; anything the export holds after them is not looked at.
  QCOMPARE(exported.read(400 * 2048), original.readAll());
  const QString bin = QDir(p.work.path()).filePath(QStringLiteral("disc.bin"));
  QVERIFY2(dialog.ExportRaw(bin), qPrintable(dialog.Result()));
  // Raw blocks are 2352 bytes, so a remainder would mean a cut or mixed block. The .cue and .toc
  // files must lie beside the image under the same base name.
  QCOMPARE(QFileInfo(bin).size() % 2352, 0);
  QVERIFY(QFile::exists(QDir(p.work.path()).filePath(QStringLiteral("disc.cue"))));
  QVERIFY(QFile::exists(QDir(p.work.path()).filePath(QStringLiteral("disc.toc"))));
  // The file dialogs are titled with the buttons' words.
  QString title;
  p.host->Expect(QStringLiteral("exportDataDialog"), [&title](QDialog& fileDialog) {
    title = fileDialog.windowTitle();
    return int(QDialog::Rejected);
  });
  // The button is found by its object name. The file dialog is answered with Rejected, as just its
  // title is wanted.
  dialog.findChild<QPushButton*>(QStringLiteral("exportData"))->click();
  QCOMPARE(title, QStringLiteral("Export User Data Image"));

  // The whole medium report, up to its last track and the written blocks.
  dialogtest::InsertPressedAudio(QDir(p.work.path()).filePath(QStringLiteral("six")),
                                 {300, 300, 300, 300, 300, 300});
  // The disc was changed without the dialog, so it is initialised again to refresh its report.
  dialog.OnInitDialog();
  QVERIFY2(dialog.StateText().contains(QStringLiteral("track 6 (session 1)")),
           qPrintable(dialog.StateText()));
  QVERIFY(dialog.StateText().contains(QStringLiteral("written blocks:")));
}

QTEST_MAIN(DriveDialogsTest)
#include "dialogs_drive_test.moc"
