// Write CD-R, Verify Source and Read CD-R as a user drives them, on the emulated recorder: a
// Joliet layout composed by dropping a folder tree from disk on the tree pane, written after a
// quick test, read back and loaded, extended and written as a
// second session; the disc-mode rules of the dialog; refused starts; the space check boundary;
// a failing write; a working directory on a full drive; missing sources; copies of data and
// audio tracks; play; Verify after writing.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <cstring>
#include <string>

#include <dwdrive.h>
#include <dwemu/media.h>
#include <dwlayout.h>

#include "dialogs/read_cdr_dlg.h"
#include "dialogs/verify_source_dlg.h"
#include "dialogs/write_cdr_dlg.h"
#include "dialogs_support.h"
#include "dwtesting/run_command.h"
#include "drops.h"
#include "frame/command_ids.h"
#include "frame/main_frame.h"
#include "frame/zez_doc.h"
#include "panes/tree_view.h"

using dialogtest::Program;
using dwtest::ScriptedModalHost;

namespace {

// What one pass through the Write CD-R dialog left behind, copied out while the dialog was still
// there. The defaults stand for a dialog that never opened.
struct WriteRun {
  QString status;
  bool shown = false;
  // Counts each start reported by the hook, so a quick test followed by the writing makes 2.
  int recordings = 0;
  bool cancelEnabledWhileRecording = false;
  // The name only; the file itself is expected to be gone by the time a test reads this.
  QString tempPath;
  QString progress;  // the bar's figures after the Start
};

// The hook is static and its lambda captures nothing, so it finds the current WriteRun through
// this pointer. It is set only while WriteCdr runs, which also means that calls cannot be nested.
WriteRun* gRun = nullptr;

// Runs CD-R, Write CD-R with a write option and a close option (-1 keeps the dialog's).
WriteRun WriteCdr(Program& p, int writeOption, int closeOption,
                  std::function<void(CWriteCdrDlg&)> before = nullptr) {
  WriteRun run;
  gRun = &run;
  // Installed before the dialog opens. `before` runs later and may put its own hook in its place,
  // which then has to do the counting itself.
  CWriteCdrDlg::onRecordingStarts = [](CWriteCdrDlg& dialog) {
    ++gRun->recordings;
    // The |= keeps a true once seen, so one start with Cancel enabled is enough to show up.
    gRun->cancelEnabledWhileRecording |= dialog.CancelButton()->isEnabled();
  };
  p.host->Expect(QStringLiteral("writeCdrDialog"), [&](QDialog& dialog) {
    auto& write = static_cast<CWriteCdrDlg&>(dialog);
    run.shown = true;
    // Runs ahead of the clicks below, so a write or close option chosen in `before` is overridden
    // by the arguments, while the temporary image, the verify box and connections stay as it set
    // them.
    if (before) before(write);
    write.WriteRadio(writeOption)->click();
    if (closeOption >= 0) write.CloseRadio(closeOption)->click();
    // The whole job runs inside this click, questions and comparison included, so the values read
    // below are final.
    write.StartButton()->click();
    run.status = write.Status();
    run.tempPath = write.TempImagePath();
    run.progress = write.Progress()->text();
    return int(QDialog::Rejected);
  });
  // If the sources are not in order the dialog does not open; the function then returns with
  // `shown` still false.
  p.app->MainFrame()->RouteCommand(dwgui::ID_WRITE_CDR);
  // Hook and pointer are reset before returning, since gRun points at a local that ends here.
  CWriteCdrDlg::onRecordingStarts = nullptr;
  gRun = nullptr;
  return run;
}

// Runs CD-R, Read CD-R; `inside` acts in the dialog after its first refresh and gives its result.
int ReadCdr(Program& p, std::function<int(CReadCdrDlg&)> inside) {
  // `inside` does its work through the variables it captures. Its return value becomes the
  // dialog's result and is not passed on: ReadCdr itself gives back 0 every time.
  p.host->Expect(QStringLiteral("readCdrDialog"), [inside](QDialog& dialog) {
    auto& read = static_cast<CReadCdrDlg&>(dialog);
    // Calls the refresh by hand, so the disc has been read before `inside` looks at the tree,
    // without waiting for a timer tick.
    read.OnTimer();
    return inside(read);
  });
  p.app->MainFrame()->RouteCommand(dwgui::ID_READ_CDR);
  return 0;
}

// The zez and vfs calls change the layout underneath the views, so tests call this before they use
// the frame.
void Rebuild(Program& p) { p.app->Document()->UpdateAllViews(HINT_REBUILD); }

// Starts a Joliet data layout and adds one file per name. Each has 70000 bytes and so takes 35
// blocks of 2048. The sources stay in the work folder under the same names, where tests can delete
// them or compare with them.
void JolietLayout(Program& p, const QStringList& names) {
  zezNew(DM_CDROM, 1);
  zezSetNamingStd(NS_JOLIET);
  for (const QString& name : names)
    dialogtest::AddToTree(dialogtest::MakeFile(p.work.path(), name, 70000), name);
  Rebuild(p);
}

// True when the layout's tree track holds an entry at this path (\Folder\file.txt).
bool InLayout(const QString& path) {
  // The caller supplies the buffer for the name that vfsGet reports and passes its size along;
  // only the return value matters here, 0 meaning found. The path is looked up in track 0, so the
  // data track has to be the first one.
  char name[256] = {};
  _vfsfinddata_t data{};
  data.lpszName = name;
  return vfsGet(0, path.toLocal8Bit().constData(), &data, sizeof name, 0) == 0;
}

}  // namespace

// As in any Qt Test class, a slot x_data supplies the rows for x. Each test starts its own
// Program, so recorder, layout and message list are new every time.
class RecordingTest : public QObject {
  Q_OBJECT
 private slots:
  void writeReadLoadExtend();
  void audioLayoutOpensWithDiscAtOnce();
  void cdromLayoutRules();
  void refusedStarts_data();
  void refusedStarts();
  void spaceCheckBoundary_data();
  void spaceCheckBoundary();
  void failingWriteShowsCode();
  void fullWorkingDriveRecordsOnTheFly();
  void missingSourcesKeepWriteClosed();
  void verifyFromToolsMenuStaysOpen();
  void copyTracks_data();
  void copyTracks();
  void playStopsOnSelectionChange();
  void cancelStopsACopy();
  void clicksDuringARecordingAreDiscarded();
  void verifyAfterWriting_data();
  void verifyAfterWriting();
  void cancelStopsTheVerify_data();
  void cancelStopsTheVerify();
};

// One long story in which each stage needs the one before: compose by dropping, write, read back,
// load as a new layout, add a file and write again. The first session is closed but not the disc,
// or the second one could not be added.
void RecordingTest::writeReadLoadExtend() {
  Program p;
  // A new Joliet layout, then a folder tree from disk and a loose file dropped on the data track
  // as a file manager drops them.
  zezNew(DM_CDROM, 1);
  zezSetNamingStd(NS_JOLIET);
  Rebuild(p);
  const QString holiday = QDir(p.work.path()).filePath(QStringLiteral("Holiday pictures"));
  // mkpath creates the outer folder along with the inner one.
  QVERIFY(QDir().mkpath(holiday + QStringLiteral("/Day 2")));
  dialogtest::MakeFile(holiday, QStringLiteral("A long file name.txt"), 70000);
  dialogtest::MakeFile(holiday + QStringLiteral("/Day 2"), QStringLiteral("second.dat"), 70000);
  const QString readme =
      dialogtest::MakeFile(p.work.path(), QStringLiteral("Read me first.txt"), 3000);
  // An empty tree has no top item, so it is tested for before its child is asked for; the check
  // after that stops the test instead of following a null pointer.
  QTreeWidget* tree = p.app->MainFrame()->TreePane()->Tree();
  QTreeWidgetItem* dataTrack =
      tree->topLevelItem(0) != nullptr ? tree->topLevelItem(0)->child(0) : nullptr;
  QVERIFY(dataTrack != nullptr);
  QCOMPARE(dataTrack->data(0, Qt::UserRole).toInt(), int(CTreeView::kDataTrack));
  dwtest::DropOnItem(tree, dataTrack, {holiday, readme});
  QVERIFY(p.host->shown().isEmpty());  // no question and no message on the way
  QVERIFY(InLayout(QStringLiteral("\\Holiday pictures\\A long file name.txt")));
  QVERIFY(InLayout(QStringLiteral("\\Holiday pictures\\Day 2\\second.dat")));
  QVERIFY(InLayout(QStringLiteral("\\Read me first.txt")));
  // The drop may have rebuilt the tree and deleted the old items, so the track is fetched again
  // and the earlier pointer is not used.
  dataTrack = tree->topLevelItem(0)->child(0);
  // The tree shows folders only: the dropped text file is in the layout, as checked above, but
  // adds no child here.
  QVERIFY(dataTrack->childCount() == 1 &&
          dataTrack->child(0)->text(0) == QStringLiteral("Holiday pictures"));
  // The descriptor is read, changed in one field and written back, which keeps its other fields.
  tagIsoVolumeDescriptor label{};
  vfsGetVolDesc(0, &label);
  // The volume name is padded with spaces and has no terminator, so the field is blanked before
  // the 7 letters go in.
  std::memset(label.szVolumeId, ' ', sizeof label.szVolumeId);
  std::memcpy(label.szVolumeId, "HOLIDAY", 7);
  vfsSetVolDesc(0, &label);
  const WriteRun first = WriteCdr(p, CWriteCdrDlg::kWriteAfterQuick, CWriteCdrDlg::kCloseSession);
  QVERIFY(first.shown);
  QCOMPARE(first.status, QStringLiteral("Completed Successfully"));
  QCOMPARE(first.recordings, 2);  // the quick test, then the recording
  // The bar says how far, in percent (its speed and time left need half a second of work).
  QVERIFY2(first.progress.startsWith(QStringLiteral("100%")), qPrintable(first.progress));
  QVERIFY(!first.cancelEnabledWhileRecording);
  QCOMPARE(p.sheets, std::vector<int>{0});
  QVERIFY(dwgui::CurrentVerifySourceDlg() == nullptr);  // closed by itself: nothing missing
  QVERIFY(!first.tempPath.isEmpty());
  QVERIFY(first.tempPath.startsWith(p.workingDir.path()));
  QVERIFY(!QFile::exists(first.tempPath));  // the temporary image never outlives its Start

  dwemu::LoadMedium(*dialogtest::Recorder());  // the recording ejected the disc
  int loadedTrack = 0;
  ReadCdr(p, [&](CReadCdrDlg& read) {
    const QString root = read.Information();
    // QVERIFY contains a bare return, which a lambda returning int cannot hold, so the checks sit
    // in an inner void lambda. A failed check leaves just that one, and the Load below is still
    // clicked.
    [&] {
      QVERIFY2(root.contains(QStringLiteral("Total Number of Session(s): 1\n")), qPrintable(root));
      QVERIFY(root.contains(QStringLiteral("Total Number of Track(s): 1\n")));
      QVERIFY(root.contains(QStringLiteral("Additional Write? Yes\n")));
      QVERIFY(root.contains(QStringLiteral("Type: CD-ROM\n")));
      QTreeWidgetItem* track = read.FindItem(1, 1);
      QVERIFY(track != nullptr);
      // The information text and the buttons follow the current item: the disc before this line,
      // the track after it.
      read.Tree()->setCurrentItem(track);
      QVERIFY(read.Information().startsWith(QStringLiteral("Mode: Mode 1\n")));
      QVERIFY(read.LoadButton()->isEnabled());
      QVERIFY(read.CopyButton()->isEnabled());
      QVERIFY(!read.PlayButton()->isEnabled());
    }();
    // A successful Load closes the dialog, so the result it set is handed back and not a fixed
    // code.
    read.LoadButton()->click();
    loadedTrack = read.SelectedNumber();
    return read.result();
  });
  QCOMPARE(loadedTrack, 1);
  QVERIFY2(zezGetTotalEntry() >= 2, "the session's files are in the layout");
  QVERIFY(p.app->Document()->IsModified());
  // A new, untitled layout that keeps the loaded session's volume label.
  QVERIFY(p.app->Document()->PathName().isEmpty());
  // Asks the tree pane which track holds the files, as the layout was built by Load and not by the
  // test.
  tagIsoVolumeDescriptor loaded{};
  vfsGetVolDesc(p.app->MainFrame()->TreePane()->TreeTrackIndex(), &loaded);
  QCOMPARE(QByteArray(loaded.szVolumeId, 7), QByteArray("HOLIDAY"));

  // Goes into the layout that came from the disc, so the second session carries on from the first.
  dialogtest::AddToTree(dialogtest::MakeFile(p.work.path(), QStringLiteral("third.txt"), 5000),
                        QStringLiteral("third.txt"));
  Rebuild(p);
  const WriteRun second = WriteCdr(p, CWriteCdrDlg::kWrite, CWriteCdrDlg::kCloseSession);
  QCOMPARE(second.status, QStringLiteral("Completed Successfully"));
  dwemu::LoadMedium(*dialogtest::Recorder());
  ReadCdr(p, [](CReadCdrDlg& read) {
    [&] {
      QVERIFY2(read.Information().contains(QStringLiteral("Total Number of Session(s): 2\n")),
               qPrintable(read.Information()));
      QVERIFY(read.Information().contains(QStringLiteral("Multi Session CD")));
      // Tracks are numbered through the disc and not per session: the second session's only track
      // is number 2.
      QVERIFY(read.FindItem(2, 2) != nullptr);
    }();
    read.reject();
    return int(QDialog::Rejected);
  });
}

// An all-audio layout opens with disc-at-once ticked, which fixes the close option at 2 and
// disables the other two. The stored option is 1: it is hidden while the box is ticked and comes
// back as 0 once it is cleared.
void RecordingTest::audioLayoutOpensWithDiscAtOnce() {
  Program p;
  zezNew(DM_AUDIO, 0);
  QCOMPARE(
      dialogtest::AddAudioTrack(dialogtest::MakeWav(p.work.path(), QStringLiteral("a.wav"), 300)),
      0);
  _zezSessionProp_t session{};
  // Read, changed and written back, so the other session properties stay as they were.
  zezGetSessionProp(0, &session);
  session.dwCloseMode = 1;
  zezSetSessionProp(0, &session);
  Rebuild(p);
  p.host->Expect(QStringLiteral("writeCdrDialog"), [](QDialog& dialog) {
    auto& write = static_cast<CWriteCdrDlg&>(dialog);
    // An inner void lambda again, because QCOMPARE returns without a value when it fails.
    [&] {
      QCOMPARE(write.DiscType(), QStringLiteral("CD-Audio Disc"));
      QCOMPARE(write.ModeBlockSize(), QStringLiteral("CDDA  (2352 Bytes)"));
      QVERIFY(write.DiscAtOnce());
      QVERIFY(write.DaoBox()->isChecked());
      QCOMPARE(write.CloseOptionValue(), 2);
      QVERIFY(!write.CloseRadio(0)->isEnabled());
      QVERIFY(!write.CloseRadio(1)->isEnabled());
      QVERIFY(!write.TempBox()->isEnabled());
      QCOMPARE(write.SpeedList()->currentIndex(), 1);
      QCOMPARE(write.WriteOptionValue(), 4);
      write.DaoBox()->click();  // off: the stored close option comes back, a 1 as 0
      QVERIFY(!write.DiscAtOnce());
      QCOMPARE(write.CloseOptionValue(), 0);
      QVERIFY(write.CloseRadio(0)->isChecked());
      QVERIFY(write.CloseRadio(1)->isEnabled());
    }();
    return int(QDialog::Rejected);
  });
  p.app->MainFrame()->RouteCommand(dwgui::ID_WRITE_CDR);
  QVERIFY(p.host->AllAnswered());
  QVERIFY(p.sheets.empty());  // no tree track, no sheet
}

// The data counterpart of the audio test: disc-at-once is not offered, close option 0 is disabled,
// and a stored 0 is therefore shown as 1.
void RecordingTest::cdromLayoutRules() {
  Program p;
  JolietLayout(p, {QStringLiteral("x.txt")});
  _zezSessionProp_t session{};
  zezGetSessionProp(0, &session);
  session.dwCloseMode = 0;
  zezSetSessionProp(0, &session);
  p.host->Expect(QStringLiteral("writeCdrDialog"), [](QDialog& dialog) {
    auto& write = static_cast<CWriteCdrDlg&>(dialog);
    [&] {
      QCOMPARE(write.DiscType(), QStringLiteral("CD-ROM Disc"));
      QCOMPARE(write.Source(), QStringLiteral("Index Filing System"));
      QCOMPARE(write.ModeBlockSize(), QStringLiteral("Mode 1  (2048 Bytes)"));
      QVERIFY(!write.CloseRadio(0)->isEnabled());
      QVERIFY(!write.DaoBox()->isEnabled());
      QVERIFY(write.CloseRadio(1)->isChecked());  // a stored 0 shows as close session
      QCOMPARE(write.Status(), QStringLiteral("CD-R Drive is Ready"));
    }();
    return int(QDialog::Rejected);
  });
  p.app->MainFrame()->RouteCommand(dwgui::ID_WRITE_CDR);
  QVERIFY(p.host->AllAnswered());
}

void RecordingTest::refusedStarts_data() {
  QTest::addColumn<QString>("medium");
  QTest::addColumn<QString>("status");
  QTest::newRow("no disc") << "none"
                           << "CD-R General Error";  // the medium query fails
  QTest::newRow("closed disc") << "closed"
                               << "Disc inserted is not writable";
  // There is a disc in the drive here, but a pressed one cannot be written, and the dialog reports
  // it as if no CD were inserted.
  QTest::newRow("pressed CD") << "pressed"
                              << "No CD inserted";
}

// Brings the drive into one of three states, then presses Start and expects a status and no
// recording.
void RecordingTest::refusedStarts() {
  QFETCH(QString, medium);
  QFETCH(QString, status);
  Program p;
  JolietLayout(p, {QStringLiteral("x.txt")});
  const QString folder = QDir(p.work.path()).filePath(QStringLiteral("medium"));
  if (medium == QLatin1String("none")) {
    dwemu::RemoveMedium(*dialogtest::Recorder());
  } else if (medium == QLatin1String("pressed")) {
    dialogtest::InsertPressedAudio(folder, {600});
  } else {
    // The closed disc is made by really recording one with the Close Disc option. That run ejects
    // it, so it has to be loaded again before the second attempt.
    QCOMPARE(WriteCdr(p, CWriteCdrDlg::kWrite, CWriteCdrDlg::kCloseDisc).status,
             QStringLiteral("Completed Successfully"));
    dwemu::LoadMedium(*dialogtest::Recorder());
  }
  dwemu::MediumInfo before;
  const WriteRun run = WriteCdr(p, CWriteCdrDlg::kWrite, -1);
  QCOMPARE(run.status, status);
  // Zero means that the refusal came before the point where recording starts, so the disc was not
  // touched.
  QCOMPARE(run.recordings, 0);
}

void RecordingTest::spaceCheckBoundary_data() {
  QTest::addColumn<int>("spare");
  QTest::addColumn<bool>("refused");
  // Room = capacity - first writable address, against the layout's blocks + 150.
  QTest::newRow("one block short") << -1 << true;
  QTest::newRow("exactly enough") << 0 << false;
}

// Needs a disc whose free room is exact to the block, although the drive's figures differ from the
// nominal size. A probe disc shows the difference, and the real disc is sized to make up for it.
void RecordingTest::spaceCheckBoundary() {
  QFETCH(int, spare);
  QFETCH(bool, refused);
  Program p;
  JolietLayout(p, {QStringLiteral("x.txt")});
  const QString probe = QDir(p.work.path()).filePath(QStringLiteral("probe"));
  dialogtest::InsertBlank(probe, 20000);
  uint32_t capacity = 0, second = 0;
  cdrGetCapacity(&capacity, &second);
  uint8_t address[4] = {};
  cdrGetFirstWritableAddr(0, 0, 1, address);
  // How far the room reported for the probe lies from its nominal 20000 blocks, signed because it
  // can be negative. If the probe showed 19900, the offset would be -100, and a room of 185 would
  // need a disc of 285.
  const int64_t offset = int64_t(capacity) - 20000 - int64_t(vcdrConvertAddress(address));
  // In unsigned arithmetic, adding a spare of -1 wraps round and gives one block less, as wanted.
  const uint32_t room = zezGetTotalBlk() + 150 + spare;
  dialogtest::InsertBlank(QDir(p.work.path()).filePath(QStringLiteral("medium")),
                          uint32_t(room - offset));
  cdrGetCapacity(&capacity, &second);
  cdrGetFirstWritableAddr(0, 0, 1, address);
  // Confirms that the offset found with the probe holds for the small disc too; otherwise the
  // boundary would be tested at the wrong block.
  QCOMPARE(int64_t(capacity) - vcdrConvertAddress(address), int64_t(room));
  int seen = 0;
  // A quick test is enough, since the space check comes before it as well, and the recorded count
  // then tells whether it was let through.
  const WriteRun run = WriteCdr(p, CWriteCdrDlg::kQuickTest, -1);
  const bool spaceMessage = dialogtest::TakeMessages(*p.host, seen)
                                .contains(QStringLiteral("Space of CD-R medium is not enough"));
  QCOMPARE(spaceMessage, refused);
  QCOMPARE(run.recordings, refused ? 0 : 1);
}

void RecordingTest::failingWriteShowsCode() {
  Program p;
  JolietLayout(p, {QStringLiteral("big.bin"), QStringLiteral("more.bin")});
  // The fault's last two numbers come back in the status, the second turned from hexadecimal to
  // decimal: 3/0C is shown as 3: 12.
  QVERIFY(dwemu::InjectFault(*dialogtest::Recorder(), "fail:2A:5:3/0C"));
  const WriteRun run = WriteCdr(p, CWriteCdrDlg::kWrite, -1);
  QCOMPARE(run.status, QStringLiteral("Application Error [Code  3: 12]"));
}

// No room for the temporary image in the working directory: the message about its drive, then
// the recording builds the image on the fly, and the disc reads back whole.
void RecordingTest::fullWorkingDriveRecordsOnTheFly() {
  Program p;
  JolietLayout(p, {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
  int seen = 0;
  WriteRun run;
  {
    // The drive of the working directory reports 1000 bytes free while the dialog runs.
    struct FullDrive {
      // The variable is tied to a scope, so it is removed even when the QVERIFY inside the block
      // returns early; later tests would otherwise find the drive full as well.
      FullDrive() { qputenv("DWRIGHT_FREE_SPACE", "1000"); }
      ~FullDrive() { qunsetenv("DWRIGHT_FREE_SPACE"); }
    } full;
    bool tempTicked = false;
    run = WriteCdr(p, CWriteCdrDlg::kWrite, CWriteCdrDlg::kCloseSession, [&](CWriteCdrDlg& write) {
      // Taken down before Start: the temporary image is still offered and ticked, and the lack of
      // room comes out only when the job begins.
      tempTicked = write.TempBox()->isChecked() && write.TempBox()->isEnabled();
    });
    QVERIFY(tempTicked);
  }
  // A path is chosen even though the image does not fit, and the message names its folder.
  QVERIFY(run.tempPath.startsWith(p.workingDir.path()));
  const QString expected = QStringLiteral(
                               "Drive (%1) of default working directory doesn't have enough disk "
                               "space. Will do writing without using "
                               "temporary .ISO file.")
                               .arg(QFileInfo(run.tempPath).absolutePath());
  const QStringList messages = dialogtest::TakeMessages(*p.host, seen);
  QVERIFY2(messages.contains(expected), qPrintable(messages.join(QLatin1Char('|'))));
  QCOMPARE(run.status, QStringLiteral("Completed Successfully"));
  // Falling back must not count as a second recording.
  QCOMPARE(run.recordings, 1);
  QVERIFY(!QFile::exists(run.tempPath));

  dwemu::LoadMedium(*dialogtest::Recorder());
  const QString out = QDir(p.work.path()).filePath(QStringLiteral("TRACK1.ISO"));
  QString status, progress;
  ReadCdr(p, [&](CReadCdrDlg& read) {
    QTreeWidgetItem* item = read.FindItem(1, 1);
    // Leaving without a copy keeps `status` empty, so the comparison after ReadCdr fails and
    // nothing works on a null item.
    if (item == nullptr) return int(QDialog::Rejected);
    read.Tree()->setCurrentItem(item);
    // Queued while the Read CD-R dialog is still being answered, because the click below opens the
    // file dialog inside it.
    p.host->Expect(QStringLiteral("copyTrackDialog"), ScriptedModalHost::File(out));
    read.CopyButton()->click();
    status = read.Status();
    progress = read.findChild<QProgressBar*>(QStringLiteral("progress"))->text();
    return int(QDialog::Rejected);
  });
  QCOMPARE(status, QStringLiteral("Completed Successfully"));
  QVERIFY2(progress.startsWith(QStringLiteral("100%")), qPrintable(progress));
  // The checks up to here have already been made; without the tool just the comparison of the
  // contents is left out.
  if (!dwtesting::HaveTool("osirrox")) QSKIP("osirrox not installed");
  const QString extracted = QDir(p.work.path()).filePath(QStringLiteral("out"));
  // An independent program unpacks the copied track, so a mistake shared by writing and reading
  // back would still show.
  auto extract = dwtesting::RunCommand(
      {"osirrox", "-indev", out.toStdString(), "-extract", "/", extracted.toStdString()});
  QVERIFY2(extract.exitCode == 0, extract.err.c_str());
  for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("b.txt")}) {
    QFile copied(QDir(extracted).filePath(name)), source(QDir(p.work.path()).filePath(name));
    QVERIFY(copied.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    QVERIFY2(copied.readAll() == source.readAll(), qPrintable(name));
  }
}

// The files are deleted after they were added, so the layout refers to sources that are gone. No
// answer is queued for a Write CD-R dialog, as none may open.
void RecordingTest::missingSourcesKeepWriteClosed() {
  Program p;
  JolietLayout(
      p, {QStringLiteral("gone1.txt"), QStringLiteral("gone2.txt"), QStringLiteral("kept.txt")});
  QFile::remove(QDir(p.work.path()).filePath(QStringLiteral("gone1.txt")));
  QFile::remove(QDir(p.work.path()).filePath(QStringLiteral("gone2.txt")));
  p.app->MainFrame()->RouteCommand(dwgui::ID_WRITE_CDR);
  QVERIFY(p.host->shown().isEmpty());  // no Write CD-R dialog
  // The verification dialog is modeless and is not answered by the script, so it is fetched and
  // worked directly.
  CVerifySourceDlg* verify = dwgui::CurrentVerifySourceDlg();
  QVERIFY(verify != nullptr);
  QVERIFY(verify->isVisible());
  // Just the two missing files are listed; the one that is still there gets no line.
  QCOMPARE(verify->List()->count(), 2);
  for (int i = 0; i < 2; ++i)
    QVERIFY(verify->List()->item(i)->text().startsWith(QStringLiteral("[File not found]")));
  QCOMPARE(verify->Button()->text(), QStringLiteral("&OK"));
  verify->Button()->click();
  QVERIFY(!verify->isVisible());
}

void RecordingTest::verifyFromToolsMenuStaysOpen() {
  Program p;
  JolietLayout(p, {QStringLiteral("a.txt")});
  p.app->MainFrame()->RouteCommand(dwgui::ID_VERIFY_SOURCE);
  // QPointer turns null when the dialog is deleted, which is how the replacement is noticed below.
  // Comparing addresses would prove nothing, since a new dialog may get the old one's memory.
  QPointer<CVerifySourceDlg> first = dwgui::CurrentVerifySourceDlg();
  QVERIFY(first != nullptr);
  QCOMPARE(first->List()->count(), 1);
  QCOMPARE(first->List()->item(0)->text(), QStringLiteral("Verification completed successfully!"));
  QVERIFY(first->FileBox()->text().endsWith(QStringLiteral("a.txt")));
  // A second verification replaces the open dialog.
  p.app->MainFrame()->RouteCommand(dwgui::ID_VERIFY_SOURCE);
  QVERIFY(first.isNull());
  QVERIFY(dwgui::CurrentVerifySourceDlg() != nullptr);
}

// The file extension decides how much of a block is copied: 2048 bytes of user data for .ISO, 2352
// for .BIN and .wav. The header column holds the 44 bytes that a .wav file starts with.
void RecordingTest::copyTracks_data() {
  QTest::addColumn<bool>("audio");
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("blockBytes");
  QTest::addColumn<int>("header");
  QTest::addColumn<int>("track");
  QTest::newRow("data to .ISO") << false << "TRACK1.ISO" << 2048 << 0 << 1;
  QTest::newRow("data to .BIN") << false << "track1.bin" << 2352 << 0 << 1;
  QTest::newRow("audio to .wav") << true << "TRACK1.wav" << 2352 << 44 << 1;
  // The last track of a pressed disc ends at the disc's last block.
  QTest::newRow("last audio track to .wav") << true << "TRACK2.wav" << 2352 << 44 << 2;
}

// Copies one track to a file and checks the size against the length shown in the dialog. For the
// first audio track that is 44 + 400 x 2352 = 940844 bytes, for the last one 44 + 500 x 2352 =
// 1176044.
void RecordingTest::copyTracks() {
  QFETCH(bool, audio);
  QFETCH(QString, name);
  QFETCH(int, blockBytes);
  QFETCH(int, header);
  QFETCH(int, track);
  Program p;
  if (audio) {
    dialogtest::InsertPressedAudio(QDir(p.work.path()).filePath(QStringLiteral("cd")), {400, 500});
  } else {
    JolietLayout(p, {QStringLiteral("a.txt")});
    QCOMPARE(WriteCdr(p, CWriteCdrDlg::kWrite, CWriteCdrDlg::kCloseSession).status,
             QStringLiteral("Completed Successfully"));
    dwemu::LoadMedium(*dialogtest::Recorder());
  }
  const QString out = QDir(p.work.path()).filePath(name);
  uint32_t length = 0;
  QString status, progress;
  ReadCdr(p, [&](CReadCdrDlg& read) {
    QTreeWidgetItem* item = read.FindItem(1, track);
    if (item == nullptr) return int(QDialog::Rejected);
    read.Tree()->setCurrentItem(item);
    const QString info = read.Information();
    const int at = info.indexOf(QStringLiteral("Length: "));
    // "Length: " has 8 characters, so the number starts at `at` + 8 and runs to the next space.
    // Text that is not a number converts to 0, which the check on `length` below catches.
    length = info.mid(at + 8, info.indexOf(QLatin1Char(' '), at + 8) - at - 8).toUInt();
    p.host->Expect(QStringLiteral("copyTrackDialog"), [&](QDialog& dialog) {
      // The title is checked in an inner void lambda, as the outer one has to return the dialog's
      // result.
      [&] { QCOMPARE(dialog.windowTitle(), QStringLiteral("Copy Track ...")); }();
      // File(out) builds an answering function, which is called at once with this dialog.
      return ScriptedModalHost::File(out)(dialog);
    });
    read.CopyButton()->click();
    status = read.Status();
    return int(QDialog::Rejected);
  });
  QCOMPARE(status, QStringLiteral("Completed Successfully"));
  QVERIFY(length > 0);
  QCOMPARE(QFileInfo(out).size(), qint64(header) + qint64(length) * blockBytes);
  if (audio) QCOMPARE(length, track == 1 ? 400u : 500u);
}

// Changing the selection while a track plays has to stop it at once, before the next timer tick,
// and give the button its old text back.
void RecordingTest::playStopsOnSelectionChange() {
  Program p;
  dialogtest::InsertPressedAudio(QDir(p.work.path()).filePath(QStringLiteral("cd")), {3000, 3000});
  ReadCdr(p, [](CReadCdrDlg& read) {
    [&] {
      QVERIFY(read.Information().contains(QStringLiteral("Type: CD-Digital Audio\n")));
      read.Tree()->setCurrentItem(read.FindItem(1, 2));
      QVERIFY(read.Information().contains(QStringLiteral("Two channel audio")));
      QVERIFY(read.PlayButton()->isEnabled());
      read.PlayButton()->click();
      QVERIFY(read.Playing());
      QCOMPARE(read.PlayButton()->text(), QStringLiteral("&Stop"));
      // Copying is closed off while the drive is busy playing.
      QVERIFY(!read.CopyButton()->isEnabled());
      // One refresh by hand: a tick during play must not take the track for finished.
      read.OnTimer();  // still playing
      QVERIFY(read.Playing());
      read.Tree()->setCurrentItem(read.FindItem(0));
      QVERIFY(!read.Playing());
      QCOMPARE(read.PlayButton()->text(), QStringLiteral("&Play"));
    }();
    return int(QDialog::Rejected);
  });
}

// Cancel (the Escape key; the button itself is disabled while copying) stops a running copy,
// which reports that the user cancelled, and closes the dialog.
void RecordingTest::cancelStopsACopy() {
  Program p;
  dialogtest::InsertPressedAudio(QDir(p.work.path()).filePath(QStringLiteral("cd")), {3000, 3000});
  const QString out = QDir(p.work.path()).filePath(QStringLiteral("TRACK1.wav"));
  QString status;
  // Starts as true, so the test fails if the code that reads it is never reached.
  bool visibleAfter = true;
  ReadCdr(p, [&](CReadCdrDlg& read) {
    // Shown for real, or the later check that the dialog has closed would hold from the start.
    read.show();
    read.Tree()->setCurrentItem(read.FindItem(1, 1));
    // The key press cannot be sent before the copy runs, and the click on Copy does not return
    // until it has ended. It is therefore scheduled from the file dialog, the last step before the
    // copy.
    p.host->Expect(QStringLiteral("copyTrackDialog"), [&](QDialog& dialog) {
      const int chosen = ScriptedModalHost::File(out)(dialog);
      // Handled by the copy's own message pump, once the copy runs.
      QTimer::singleShot(0, &read, [&read] { QTest::keyClick(&read, Qt::Key_Escape); });
      return chosen;
    });
    read.CopyButton()->click();
    status = read.Status();
    visibleAfter = read.isVisible();
    return int(QDialog::Rejected);
  });
  QCOMPARE(status, QStringLiteral("Job cancelled by user"));
  QVERIFY(!visibleAfter);
}

// A click on Start, as the window system hands it over, while the recording runs.
void PostClick(QPushButton* button) {
  // Builds the click in the button's own coordinates and the screen's, as a mouse event carries
  // both.
  const QPointF at = QRectF(button->rect()).center();
  const QPointF global = button->mapToGlobal(at);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // The buttons held are those after the event, so the release reports none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    // Posted and not sent: the events wait until something processes the queue. The queue owns and
    // deletes them, which is why the `new` has no matching delete.
    QCoreApplication::postEvent(
        button, new QMouseEvent(type, at, global, Qt::LeftButton, held, Qt::NoModifier));
  }
}

// A click on Start during the work must not begin a second job. If it got through, there would be
// a second recording, another question about the medium and perhaps another track.
void RecordingTest::clicksDuringARecordingAreDiscarded() {
  Program p;
  JolietLayout(p, {QStringLiteral("a.txt")});
  int seen = 0;
  // Drops the messages shown so far and moves `seen` past them, so the next call returns only
  // those of the writing.
  dialogtest::TakeMessages(*p.host, seen);
  const WriteRun run =
      WriteCdr(p, CWriteCdrDlg::kWrite, CWriteCdrDlg::kCloseSession, [](CWriteCdrDlg& write) {
        write.show();
        QVERIFY(QTest::qWaitForWindowExposed(&write));
        // Takes the place of the hook set by WriteCdr, hence the counting here as well. WriteCdr
        // clears it again on its way out.
        CWriteCdrDlg::onRecordingStarts = [](CWriteCdrDlg& d) {
          ++gRun->recordings;
          // Taken by the recording's own pumps, or queued behind them.
          if (gRun->recordings == 1) PostClick(d.StartButton());
        };
      });
  QCoreApplication::processEvents();  // what is left in the queue arrives after the work
  QCOMPARE(run.status, QStringLiteral("Completed Successfully"));
  QCOMPARE(run.recordings, 1);
  // The blank-medium question of the one recording, and no error box.
  const QStringList messages = dialogtest::TakeMessages(*p.host, seen);
  QVERIFY2(messages.size() == 1 && messages[0].startsWith(QStringLiteral("Click YES if a blank")),
           qPrintable(messages.join(QLatin1Char('|'))));
  dwemu::MediumInfo medium;
  const dwemu::DriveStatus drive = dwemu::GetDriveStatus(*dialogtest::Recorder());
  QVERIFY(dwemu::InspectMedium(drive.mediumDir, &medium));
  // One entry in the medium's own track list, so the disc too has seen one recording.
  QCOMPARE(int(medium.pma.size()), 1);
}

// Verify after writing compares the disc with the layout after a real recording, on the bar, and
// reports in a box; the emulator's corrupt fault spoils one block on its way to the medium
// (counted from the recording's first block, a disc-at-once pre-gap included).
void RecordingTest::verifyAfterWriting_data() {
  QTest::addColumn<bool>("audio");
  QTest::addColumn<bool>("checked");
  QTest::addColumn<int>("writeOption");
  QTest::addColumn<int>("corruptBlock");  // -1: none
  QTest::addColumn<QString>("box");       // the verify box's text, empty: no compare
  // Nothing is spoiled, and all 300 blocks of the track are compared, though a.txt itself fills
  // just 35 of them.
  QTest::newRow("data, as recorded")
      << false << true << int(CWriteCdrDlg::kWrite) << -1
      << QStringLiteral("Verified: 1 track, 300 blocks: the disc holds what the layout records");
  QTest::newRow("data, a spoiled block")
      << false << true << int(CWriteCdrDlg::kWrite) << 40
      << QStringLiteral(
             "Verify after writing failed: track 1 differs from its source at block 40 "
             "(disc address 40), byte 77");
  // The fault counts from the start of the recording, where 150 pre-gap blocks come first: block
  // 187 of the recording is block 37 of the track.
  QTest::newRow("audio, a spoiled block")
      << true << true << int(CWriteCdrDlg::kWrite) << 150 + 37
      << QStringLiteral(
             "Verify after writing failed: track 1 differs from its source at block 37 "
             "(disc address 37), byte 77");
  // The block is spoiled here too, but with the box clear nobody compares, so the job must end
  // without a word about it.
  QTest::newRow("unchecked") << false << false << int(CWriteCdrDlg::kWrite) << 40 << QString();
  QTest::newRow("test only") << false << true << int(CWriteCdrDlg::kQuickTest) << -1 << QString();
}

// Spoils at most one block, writes with the verify box set as the row says, and compares box,
// status and bar. Rows with an empty box text expect no comparison at all and end early.
void RecordingTest::verifyAfterWriting() {
  QFETCH(bool, audio);
  QFETCH(bool, checked);
  QFETCH(int, writeOption);
  QFETCH(int, corruptBlock);
  QFETCH(QString, box);
  Program p;
  if (audio) {
    zezNew(DM_AUDIO, 0);
    QCOMPARE(
        dialogtest::AddAudioTrack(dialogtest::MakeWav(p.work.path(), QStringLiteral("a.wav"), 300)),
        0);
    Rebuild(p);
  } else {
    JolietLayout(p, {QStringLiteral("a.txt")});
  }
  // Set before the writing, as the fault acts on the blocks on their way to the medium. The 77 is
  // the byte named in the failure messages.
  if (corruptBlock >= 0)
    QVERIFY(dwemu::InjectFault(*dialogtest::Recorder(),
                               "corrupt:" + std::to_string(corruptBlock) + ":77"));
  int seen = 0;
  dialogtest::TakeMessages(*p.host, seen);
  bool offByDefault = false;
  int barMoves = 0, barAtEnd = 0;
  const QString comparing = QStringLiteral("Comparing the disc with the layout ...");
  const WriteRun run =
      WriteCdr(p, writeOption, CWriteCdrDlg::kCloseSession, [&](CWriteCdrDlg& write) {
        offByDefault = !write.VerifyBox()->isChecked();
        write.VerifyBox()->setChecked(checked);
        QProgressBar* bar = write.Progress();
        // The connection outlives this lambda, since Start is clicked after it has returned. The
        // bar and the dialog are therefore captured as pointer copies; the counters may go by
        // reference because they belong to the test.
        QObject::connect(bar, &QProgressBar::valueChanged, &write, [&, bar, w = &write](int value) {
          // The same bar serves the recording, so the status tells whose move it is.
          if (w->Status() != comparing) return;
          ++barMoves;
          // Overwritten at each change, so it ends up describing the last one.
          barAtEnd = value == bar->maximum();
        });
      });
  QVERIFY(offByDefault);
  QStringList verifyBoxes;
  // Picks out the verify boxes, which begin with "Verified" or "Verify", and leaves the question
  // about the blank medium aside.
  for (const QString& text : dialogtest::TakeMessages(*p.host, seen))
    if (text.startsWith(QStringLiteral("Verif"))) verifyBoxes << text;
  if (box.isEmpty()) {
    QVERIFY2(verifyBoxes.isEmpty(), qPrintable(verifyBoxes.join(QLatin1Char('|'))));
    QVERIFY(!run.status.startsWith(QStringLiteral("Verif")));
    QCOMPARE(barMoves, 0);
    return;
  }
  QCOMPARE(verifyBoxes, QStringList{box});
  QCOMPARE(run.status, box);
  // The comparison ends at the first difference, so the bar reaches its end only when nothing was
  // spoiled.
  QVERIFY(barMoves > 0 && barAtEnd == (corruptBlock < 0));
  // The disc is handed out again, as after a recording without the check.
  QVERIFY(dwemu::GetDriveStatus(*dialogtest::Recorder()).trayOpen);
}

// Cancel while the disc is compared stops the comparison; the dialog stays open, the disc comes
// out, and no result box follows. The click comes at the bar's first change (the comparison
// setting it up) or once the first blocks are read.
void RecordingTest::cancelStopsTheVerify_data() {
  QTest::addColumn<bool>("afterBlocks");
  QTest::newRow("as the bar starts") << false;
  QTest::newRow("after the first blocks") << true;
}

// Lets the writing finish, posts a click on Cancel during the comparison and notes the dialog's
// state at the moment the cancelled status appears.
void RecordingTest::cancelStopsTheVerify() {
  QFETCH(bool, afterBlocks);
  Program p;
  zezNew(DM_CDROM, 1);
  zezSetNamingStd(NS_JOLIET);
  // 1200 blocks of 2048 bytes, far more than the 35 of the other tests, so that the comparison
  // still has work left when the click arrives.
  dialogtest::AddToTree(dialogtest::MakeFile(p.work.path(), QStringLiteral("big.dat"), 1200 * 2048),
                        QStringLiteral("big.dat"));
  Rebuild(p);
  int seen = 0;
  dialogtest::TakeMessages(*p.host, seen);
  // Each starts with the value that fails, so an event that never comes cannot pass.
  bool visibleAfter = false, clicked = false, barAtEnd = true;
  const QString comparing = QStringLiteral("Comparing the disc with the layout ...");
  const WriteRun run =
      WriteCdr(p, CWriteCdrDlg::kWrite, CWriteCdrDlg::kCloseSession, [&](CWriteCdrDlg& write) {
        write.show();
        QVERIFY(QTest::qWaitForWindowExposed(&write));
        write.VerifyBox()->setChecked(true);
        QProgressBar* bar = write.Progress();
        QObject::connect(bar, &QProgressBar::valueChanged, &write, [&, bar, w = &write](int value) {
          // Acts once, and only during the comparison. With `afterBlocks` the change to 0 that
          // sets up the bar is passed over, so the click waits for the first real progress.
          if (w->Status() != comparing || (afterBlocks && value == 0) || clicked) return;
          clicked = true;
          // Queued and not clicked directly, so that the comparison receives it from its own event
          // processing, as it would from a user.
          PostClick(w->CancelButton());
        });
        auto* status = write.findChild<QLineEdit*>(QStringLiteral("status"));
        QObject::connect(status, &QLineEdit::textChanged, &write,
                         [&, bar, w = &write](const QString& text) {
                           // Sampled while the text changes, because WriteCdr ends the dialog
                           // before the test could look at it.
                           if (text != QStringLiteral("Job cancelled by user")) return;
                           visibleAfter = w->isVisible();
                           barAtEnd = bar->value() == bar->maximum();
                         });
      });
  QVERIFY(clicked);
  QCOMPARE(run.status, QStringLiteral("Job cancelled by user"));
  QVERIFY(visibleAfter);
  QVERIFY(!barAtEnd);  // stopped before the last blocks
  // Neither a good nor a bad result may be reported for a comparison that was cut short.
  for (const QString& text : dialogtest::TakeMessages(*p.host, seen))
    QVERIFY2(!text.startsWith(QStringLiteral("Verif")), qPrintable(text));
  QVERIFY(dwemu::GetDriveStatus(*dialogtest::Recorder()).trayOpen);
}

QTEST_MAIN(RecordingTest)
#include "dialogs_recording_test.moc"
