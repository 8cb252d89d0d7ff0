// The document through the program's menus: Create CD Image with each disc mode and naming
// choice, Cancel keeping the layout's kind, open and save with the extension rules, the status
// panes, Write ISO Image judged by an outside reader.
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <dwdrive.h>
#include <dwhost/platform.h>
#include <dwhost/ui.h>
#include <dwlayout.h>

#include "app/zez_app.h"
#include "dialogs/create_image_dlg.h"
#include "frame/document_actions.h"
#include "frame/main_frame.h"
#include "frame/zez_doc.h"
#include "panes/list_view.h"
#include "gui_test_env.h"
#include "scripted_modal_host.h"

using dwtest::ScriptedModalHost;

namespace {

// Answers the Create CD Image dialog with a row and, for a CD-ROM, the File, Create CD Image
// dialog with its two choices (0 means Cancel there).
void ScriptCreate(ScriptedModalHost& host, int row, int work = 1, int naming = 1) {
  // The answer is only queued here and runs when the program opens the dialog. By then this
  // function has returned, so the handlers capture their numbers by value.
  host.Expect(QStringLiteral("createImageDialog"), [row](QDialog& dialog) {
    auto& create = static_cast<CCreateImageDlg&>(dialog);
    create.List()->setCurrentRow(row);
    create.PressOk();
    return create.result();
  });
  // Only the CD-ROM row leads to a second dialog. Queued for another row, its answer would never
  // be used and AllAnswered would fail.
  if (row == 1) {
    host.Expect(QStringLiteral("fileCreateImageDialog"), [work, naming](QDialog& dialog) {
      if (work == 0) {
        dialog.reject();
        return int(QDialog::Rejected);
      }
      dialog
          .findChild<QRadioButton*>(work == 1 ? QStringLiteral("indexFile")
                                              : QStringLiteral("isoFiles"))
          ->setChecked(true);
      if (work == 1) {
        dialog
            .findChild<QRadioButton*>(naming == 1 ? QStringLiteral("joliet")
                                                  : QStringLiteral("iso9660"))
            ->setChecked(true);
      } else {
        // Image files: the naming choice is off.
        if (dialog.findChild<QRadioButton*>(QStringLiteral("joliet"))->isEnabled())
          return int(QDialog::Rejected);
      }
      // Image files with the naming choice still enabled have already returned Rejected, so that
      // case shows up in the calling test as a cancelled dialog.
      dialog.accept();
      return int(QDialog::Accepted);
    });
  }
}

// Asks the engine afresh at each call; a copy taken earlier does not follow later changes to the
// layout.
_zezSessionProp_t Session() {
  _zezSessionProp_t session{};
  zezGetSessionProp(0, &session);
  return session;
}

// The last track number is taken as one past the end: first 0 and last 1 mean one track, equal
// numbers mean none.
int TrackCount() {
  const _zezSessionProp_t s = Session();
  return s.bLastTrack - s.bFirstTrack;
}

// The engine gets a buffer for the source name along with its size. The buffer ends with this
// function, so only the kind of source is handed back, not the record that points into it.
eTrackSource FirstSource() {
  _zezTrackProp_t track{};
  char source[260] = {};
  track.lpszSource = source;
  zezGetTrackProp(0, &track, sizeof source);
  return track.eSource;
}

// Adds a small file to the tree track at the root.
void AddFile(const QString& folder, const QString& name, int bytes) {
  const QString path = folder + QLatin1Char('/') + name;
  QFile file(path);
  // A failed check in a helper leaves the helper only; the calling test runs on, although it is
  // marked as failed.
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(bytes, 'x'));
  // Closed first, so that the engine finds all the bytes on disk when it is given the path.
  file.close();
  const QByteArray layoutPath = ("\\" + name).toLocal8Bit();
  // Track 0 must already be a tree track. The call goes straight to the engine and not through the
  // document, so neither the modified flag nor the status panes follow by themselves.
  QCOMPARE(vfsAddFile(0, layoutPath.constData(), path.toLocal8Bit().constData(), 1, 1, 0), 0);
}

}  // namespace

// Each test drives a freshly started program through command numbers: 57600 New, 57601 Open, 57603
// Save, 57604 Save As, 57616 the first recent file and 32798 Write ISO Image. Answers for the
// dialogs are queued in host_ before the command runs, because the dialogs open inside it. Results
// are then read from three places that must agree: the engine's layout, the document and the main
// frame.
class DocumentTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void createCdImage_data();
  void createCdImage();
  void cancelKeepsKind_data();
  void cancelKeepsKind();
  void saveAndOpenExtensionRules();
  void saveFailure();
  void statusPanes();
  void writeIsoImage();
  void loadSessionFromBlankDisc();
  void newAfterCommandLineOpen();

 private:
  std::unique_ptr<ScriptedModalHost> host_;
  std::unique_ptr<CZezApp> app_;
  QTemporaryDir work_;
};

void DocumentTest::init() {
  ctrlClose();
  qputenv("DWRIGHT_PLATFORM", "win95");
  dwhost::ResetPlatformKind();
  dwtest::UseOneRecorder();
  dwtest::WriteSettings(dwtest::QuietSettings());
  // The host has to stand before the program starts, since the start-up can already show messages.
  host_ = std::make_unique<ScriptedModalHost>();
  app_ = std::make_unique<CZezApp>(dwtest::ProgramPath());
  QVERIFY(app_->InitInstance(QString()));
  // The old host goes before the new one is made: a host that ends uninstalls whatever host is
  // installed, so the other order would leave none.
  host_.reset();  // forget the start-up's messages
  host_ = std::make_unique<ScriptedModalHost>();
}

void DocumentTest::cleanup() {
  // With the flag cleared, the closing program has no unsaved changes to ask about.
  if (app_ && app_->Document()) app_->Document()->SetModifiedFlag(false);
  // The program ends while the host still listens, so a dialog opened during shutdown is caught by
  // the check that follows.
  app_.reset();
  QVERIFY2(host_->unexpected().isEmpty(), qPrintable(host_->unexpected().join(QLatin1Char(','))));
  host_.reset();
}

// The columns work and naming are ScriptCreate's arguments and count for row 1 only. One track is
// expected just where an index file is chosen, because that choice makes the tree track; image
// files leave the layout empty and the pane without a naming standard.
void DocumentTest::createCdImage_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<int>("work");
  QTest::addColumn<int>("naming");
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("tracks");
  QTest::addColumn<QString>("pane1");
  QTest::newRow("audio") << 0 << 0 << 0 << int(DM_AUDIO) << 0 << "Audio CD";
  QTest::newRow("cdrom index joliet")
      << 1 << 1 << 1 << int(DM_CDROM) << 1 << "CD-ROM [Mode 1] Joliet";
  QTest::newRow("cdrom index iso9660")
      << 1 << 1 << 2 << int(DM_CDROM) << 1 << "CD-ROM [Mode 1] ISO9660";
  QTest::newRow("cdrom iso files") << 1 << 2 << 0 << int(DM_CDROM) << 0 << "CD-ROM [Mode 1]";
  QTest::newRow("mixed") << 2 << 0 << 0 << int(DM_MIXED) << 0 << "Mixed-Mode CD";
  QTest::newRow("xa") << 3 << 0 << 0 << int(DM_XA) << 0 << "CD-ROM/XA [Mode 2]";
}

void DocumentTest::createCdImage() {
  QFETCH(int, row);
  QFETCH(int, work);
  QFETCH(int, naming);
  QFETCH(int, mode);
  QFETCH(int, tracks);
  QFETCH(QString, pane1);
  // Queued before the trigger, which does not return until the dialogs are answered.
  ScriptCreate(*host_, row, work, naming);
  QVERIFY(app_->MainFrame()->Action(57600)->isEnabled());
  app_->MainFrame()->Action(57600)->trigger();
  QVERIFY(host_->AllAnswered());
  QCOMPARE(int(Session().eMode), mode);
  QCOMPARE(TrackCount(), tracks);
  // Naming and Rock Ridge are looked at only when there is a tree track; the other layouts have no
  // first track to ask about.
  if (tracks == 1) {
    QCOMPARE(int(FirstSource()), int(TS_TREE));
    QCOMPARE(int(zezGetNamingStd()), naming == 1 ? int(NS_JOLIET) : int(NS_ISO9660));
    QCOMPARE(zezGetRockRidge(), 1);  // new data tracks carry rationalised Rock Ridge
  }
  QCOMPARE(app_->MainFrame()->PaneText(1), pane1);
  QVERIFY(!app_->Document()->IsModified());
}

// Cancel is tried at both levels: in the first dialog, and with innerCancel in the second one
// after CD-ROM was accepted in the first. The starting layouts include kinds with and without a
// tree track.
void DocumentTest::cancelKeepsKind_data() {
  QTest::addColumn<int>("startRow");
  QTest::addColumn<int>("startNaming");
  QTest::addColumn<bool>("innerCancel");
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("tracks");
  QTest::newRow("joliet cdrom with files") << 1 << 1 << false << int(DM_CDROM) << 1;
  QTest::newRow("iso9660 cdrom, inner cancel") << 1 << 2 << true << int(DM_CDROM) << 1;
  QTest::newRow("xa") << 3 << 0 << false << int(DM_XA) << 0;
  QTest::newRow("audio") << 0 << 0 << false << int(DM_AUDIO) << 0;
}

void DocumentTest::cancelKeepsKind() {
  QFETCH(int, startRow);
  QFETCH(int, startNaming);
  QFETCH(bool, innerCancel);
  QFETCH(int, mode);
  QFETCH(int, tracks);
  ScriptCreate(*host_, startRow, 1, startNaming);
  app_->MainFrame()->RouteCommand(57600);
  // Gives the second New something to throw away; without this file the check for an emptied
  // layout would prove nothing.
  if (tracks == 1) AddFile(work_.path(), QStringLiteral("KEEP.TXT"), 3000);
  // Read after the first New, since that is the choice the cancelled New has to keep.
  const int namingBefore = zezGetNamingStd();
  // Row 1 with work 0 presses OK in the first dialog and Cancel in the second.
  if (innerCancel) {
    ScriptCreate(*host_, 1, 0);
  } else {
    host_->Expect(QStringLiteral("createImageDialog"), ScriptedModalHost::Reject());
  }
  app_->MainFrame()->RouteCommand(57600);
  QVERIFY(host_->AllAnswered());
  QCOMPARE(int(Session().eMode), mode);
  QCOMPARE(TrackCount(), tracks);
  // Cancel keeps the disc mode, the track and the naming standard but not the files: KEEP.TXT is
  // gone.
  QCOMPARE(zezGetTotalEntry(), 0);  // emptied
  QCOMPARE(int(zezGetNamingStd()), namingBefore);
}

void DocumentTest::saveAndOpenExtensionRules() {
  // Relies on the start-up's default layout having a tree track; no New comes before it.
  AddFile(work_.path(), QStringLiteral("A.TXT"), 5000);
  // Set by hand because AddFile bypasses the document; otherwise the later check that saving
  // clears the flag would pass without any save.
  app_->Document()->SetModifiedFlag(true);
  const QString wrong = work_.filePath(QStringLiteral("layout.txt"));
  const QString right = work_.filePath(QStringLiteral("layout.CDX"));
  // Save As: .txt is refused and the dialog comes back; CDX in capitals is taken.
  host_->Expect(QStringLiteral("saveIndexDialog"), ScriptedModalHost::File(wrong));
  // The message box stands between the two file dialogs: a single Save As command runs through all
  // three answers.
  host_->Expect(QStringLiteral("messageBox"), ScriptedModalHost::Button(IDOK));
  host_->Expect(QStringLiteral("saveIndexDialog"), ScriptedModalHost::File(right));
  app_->MainFrame()->RouteCommand(57604);
  QVERIFY(host_->AllAnswered());
  QCOMPARE(host_->MessageTexts(),
           QStringList{QStringLiteral(
               "This is not an index file. \nPlease save file with 'cdx' extension.")});
  QVERIFY(!QFile::exists(wrong));
  QVERIFY(QFile::exists(right));
  QVERIFY(!app_->Document()->IsModified());
  QCOMPARE(app_->Document()->PathName(), right);
  QCOMPARE(app_->MainFrame()->windowTitle(), QStringLiteral("layout.CDX - Discwright"));
  QCOMPARE(app_->RecentFiles().value(0), right);
  // Save again goes to the same path without a dialog.
  app_->MainFrame()->RouteCommand(57603);
  // No answer was queued for this save, so a dialog appearing here would be noted as unexpected
  // and fail the test in cleanup.
  QVERIFY(host_->AllAnswered());

  // A new layout, then Open: .txt re-opens the dialog after the message.
  QFile txt(wrong);
  // The file has to exist, so that the extension is the reason for the refusal and not a missing
  // file.
  QVERIFY(txt.open(QIODevice::WriteOnly));
  txt.close();
  // An audio layout takes the place of the saved one, so the CD-ROM mode and the single entry
  // checked below can only come from the opened file.
  zezNew(DM_AUDIO, 0);
  host_->Expect(QStringLiteral("openIndexDialog"), ScriptedModalHost::File(wrong));
  host_->Expect(QStringLiteral("messageBox"), ScriptedModalHost::Button(IDOK));
  host_->Expect(QStringLiteral("openIndexDialog"), ScriptedModalHost::File(right));
  app_->MainFrame()->RouteCommand(57601);
  QVERIFY(host_->AllAnswered());
  // The host still holds the message from Save As, hence the last text and not the whole list.
  QCOMPARE(host_->MessageTexts().last(),
           QStringLiteral("This is not an index file. \nPlease select file with 'cdx' extension."));
  QCOMPARE(int(Session().eMode), int(DM_CDROM));
  QCOMPARE(zezGetTotalEntry(), 1);
  // The trailing space shows that a naming standard follows; which one is left open here.
  QVERIFY(app_->MainFrame()->PaneText(1).startsWith(QStringLiteral("CD-ROM [Mode 1] ")));
  // The recent-file entry opens it too.
  QVERIFY(app_->MainFrame()->Action(57616)->isVisible());
}

void DocumentTest::saveFailure() {
  const QString path = work_.filePath(QStringLiteral("missing-folder/x.cdx"));
  QVERIFY(!app_->Document()->DoSave(path));
  QCOMPARE(host_->shown().last().title, path);
  QCOMPARE(host_->shown().last().text, QStringLiteral("Cannot be opened for writing"));
  // A path that could not be written must not become the document's path, or the next Save would
  // go there without asking.
  QVERIFY(app_->Document()->PathName().isEmpty());
}

void DocumentTest::statusPanes() {
  CMainFrame* frame = app_->MainFrame();
  // The engine is changed behind the frame's back, so the panes are right only after UpdateStatus.
  zezNew(DM_XA, 0);
  frame->UpdateStatus();
  QCOMPARE(frame->PaneText(1), QStringLiteral("CD-ROM/XA [Mode 2]"));
  // The free blocks are 74 minutes of 60 seconds at 75 blocks a second: 74 * 60 * 75 = 333000.
  QCOMPARE(frame->PaneText(2), QStringLiteral("0 Tracks, 0 Blocks used, 333000 Blocks free"));
  // A medium exactly full: free 0 and the space message at every refresh.
  zezNew(DM_CDROM, 1);
  AddFile(work_.path(), QStringLiteral("FULL.BIN"), 40000);
  uint32_t capacity = 0, used = 0;
  zezGetSpace(&capacity, &used);
  // Setting the target to exactly the used amount reaches the limit itself: nothing is free, yet
  // nothing is over.
  zezSetTargetSpace(used);
  frame->UpdateStatus();
  // The second refresh changes nothing in the layout but must show the message again, which is why
  // two copies are expected below.
  frame->UpdateStatus();
  QCOMPARE(frame->PaneText(2), QStringLiteral("1 Tracks, %1 Blocks used, 0 Blocks free").arg(used));
  QCOMPARE(host_->MessageTexts(),
           QStringList(2, QStringLiteral("Space of CD-R medium is not enough")));
}

void DocumentTest::writeIsoImage() {
  CMainFrame* frame = app_->MainFrame();
  // The enabled state of commands is worked out in this call, so it is repeated after the file is
  // added.
  frame->UpdateCommandUI();
  QVERIFY(!frame->Action(32798)->isEnabled());  // nothing in the layout yet
  AddFile(work_.path(), QStringLiteral("HELLO.TXT"), 12345);
  frame->UpdateCommandUI();
  QVERIFY(frame->Action(32798)->isEnabled());
  const QString iso = work_.filePath(QStringLiteral("out.iso"));
  // The data track's property sheet comes first; its answer does not matter.
  host_->Expect(QStringLiteral("propSheet"), ScriptedModalHost::Reject());
  host_->Expect(QStringLiteral("writeIsoDialog"), ScriptedModalHost::File(iso));
  frame->Action(32798)->trigger();
  QVERIFY(host_->AllAnswered());
  QCOMPARE(host_->shown().last().title, QStringLiteral("Write ISO Image"));
  QCOMPARE(host_->shown().last().text, QStringLiteral("File \"%1\" created successfully").arg(iso));
  // The progress display must be gone once the command returns.
  QVERIFY(frame->findChild<QWidget*>(QStringLiteral("paneProgress")) == nullptr);
  // An outside reader finds the file in the image.
  QProcess isoinfo;
  isoinfo.start(QStringLiteral("isoinfo"), {QStringLiteral("-f"), QStringLiteral("-i"), iso});
  // Needs the isoinfo program on the machine; if it cannot be started, the wait returns false and
  // the test stops here.
  QVERIFY(isoinfo.waitForFinished(10000));
  QVERIFY2(isoinfo.readAllStandardOutput().contains("HELLO.TXT"),
           "isoinfo does not list HELLO.TXT");

  // A folder that does not exist: the message, and no file left behind.
  const QString bad = work_.filePath(QStringLiteral("no/such/out.iso"));
  // Accepted this time and rejected before: writing goes on after either answer.
  host_->Expect(QStringLiteral("propSheet"), ScriptedModalHost::Accept());
  host_->Expect(QStringLiteral("writeIsoDialog"), ScriptedModalHost::File(bad));
  frame->Action(32798)->trigger();
  QCOMPARE(host_->shown().last().title, QStringLiteral("Write ISO Image"));
  QVERIFY(host_->shown().last().text.contains(bad));
  QVERIFY(!QFile::exists(bad));
}

void DocumentTest::loadSessionFromBlankDisc() {
  QVERIFY2(dwtest::RecorderAvailable(), "the embedded default recorder is missing");
  zezNew(DM_AUDIO, 0);
  // A layout saved before: the loaded session must not take its place on the next Save.
  const QString saved = work_.filePath(QStringLiteral("holiday.cdx"));
  // The layout gets a path first; without one, the empty path checked after the load would prove
  // nothing.
  QVERIFY(app_->Document()->DoSave(saved));
  QCOMPARE(app_->Document()->PathName(), saved);
  dwgui::LoadSession(*app_->MainFrame(), 1);
  QVERIFY(app_->Document()->PathName().isEmpty());
  QCOMPARE(app_->MainFrame()->windowTitle(), QStringLiteral("Untitled - Discwright"));
  // A new CD-ROM layout with its tree track, and the failure told with the program's caption.
  QCOMPARE(int(Session().eMode), int(DM_CDROM));
  QCOMPARE(int(FirstSource()), int(TS_TREE));
  // Exactly one message: the failure is told once, and neither the save before it nor the new
  // layout adds another.
  QCOMPARE(host_->shown().size(), 1);
  QCOMPARE(host_->shown().last().title, QStringLiteral("Discwright"));
  // Which text appears depends on the point at which reading the blank disc fails, so any of these
  // is accepted.
  const QStringList known = {QStringLiteral("Track is not in ISO-9660 or ISO Joliet format"),
                             QStringLiteral("Fail to set Read Parameter"),
                             QStringLiteral("Fail to read CD content"),
                             QStringLiteral("CD-R General Error")};
  QVERIFY2(
      known.contains(host_->shown().last().text) ||
          host_->shown().last().text.startsWith(QStringLiteral("The session could not be loaded")),
      qPrintable(host_->shown().last().text));
  // The layout was replaced by the program and not edited by the user, so it counts as unmodified.
  QVERIFY(!app_->Document()->IsModified());
  QVERIFY(app_->MainFrame()->findChild<QWidget*>(QStringLiteral("paneTextBox")) == nullptr);
}

void DocumentTest::newAfterCommandLineOpen() {
  // Two million bytes take 977 blocks of 2048 bytes, enough for the space pane to differ clearly
  // from that of an empty layout.
  AddFile(work_.path(), QStringLiteral("BIG.TXT"), 2000000);
  const QString big = work_.filePath(QStringLiteral("big.cdx"));
  QVERIFY(app_->Document()->DoSave(big));
  // The first program ends before the second is built; a plain assignment would have both alive
  // for a moment.
  app_.reset();
  app_ = std::make_unique<CZezApp>(dwtest::ProgramPath());
  QVERIFY(app_->InitInstance(big));
  CMainFrame* frame = app_->MainFrame();
  const QString openedSpace = frame->PaneText(2);
  QVERIFY2(openedSpace.startsWith(QStringLiteral("1 Tracks")), qPrintable(openedSpace));
  QVERIFY(!frame->ListPane()->Entries().empty());
  // The first New of the run makes the default layout without asking: the panes follow it.
  frame->show();
  QVERIFY(QTest::qWaitForWindowExposed(frame));
  // Uses the real shortcut, which needs the window shown and exposed first. No dialog answer is
  // queued, so a Create CD Image dialog would be reported in cleanup.
  QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
  QCOMPARE(frame->windowTitle(), QStringLiteral("Untitled - Discwright"));
  QCOMPARE(zezGetTotalEntry(), 0);
  QVERIFY(frame->ListPane()->Entries().empty());
  // Read before any refresh by the test: New itself has to bring the pane up to date.
  const QString newSpace = frame->PaneText(2);
  QVERIFY2(newSpace != openedSpace, qPrintable(openedSpace + QStringLiteral(" / ") + newSpace));
  frame->UpdateStatus();
  // An explicit refresh changes nothing, which shows that the text New left was already current
  // and not merely different from the old one.
  QCOMPARE(frame->PaneText(2), newSpace);
}

QTEST_MAIN(DocumentTest)
#include "document_test.moc"
