// gui_dialogs_screenshots OUTPUT_DIR: offscreen pictures of the drive dialogs in their main
// states (Write CD-R, Verify Source, Read CD-R, Select, About and Close CD-R, Target CD-R Size,
// Virtual Recorder) on the emulated recorder. Run it with QT_QPA_PLATFORM=offscreen and private
// settings, runtime and data folders, as the tests run.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <cstring>

#include <dwemu/media.h>
#include <dwlayout.h>

#include "dialogs/about_cdr_dlg.h"
#include "dialogs/close_cdr_dlg.h"
#include "dialogs/read_cdr_dlg.h"
#include "dialogs/select_cdr_dlg.h"
#include "dialogs/target_size_dlg.h"
#include "dialogs/verify_source_dlg.h"
#include "dialogs/virtual_recorder_dlg.h"
#include "dialogs/write_cdr_dlg.h"
#include "dialogs_support.h"
#include "frame/main_frame.h"
#include "frame/zez_doc.h"
#include "screenshot.h"

namespace {

// Set once in main before the first picture; Save reads it for each one.
QString gOut;

void Save(QWidget& widget, const QString& name) { dwtest::SavePicture(widget, gOut, name); }

}  // namespace

// Runs one program, one project and one emulated recorder through a series of blocks, so their
// order matters: the write block burns the disc that the verify and first read blocks look at, and
// later blocks change the disc and the project. Each block's braces destroy its dialog before the
// next one is built.
int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Discwright"));
  // QApplication takes argc by reference and removes the options it knows, so "-platform offscreen
  // DIR" still arrives here as argc 2.
  if (argc != 2) {
    qWarning("usage: gui_dialogs_screenshots OUTPUT_DIR");
    return 2;
  }
  gOut = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(gOut);
  dialogtest::Program p;
  CMainFrame& frame = *p.app->MainFrame();

  zezNew(DM_CDROM, 1);
  zezSetNamingStd(NS_JOLIET);
  for (const char* name : {"Holiday pictures.zip", "Letters to the editor.doc", "README.TXT"}) {
    dialogtest::AddToTree(dialogtest::MakeFile(p.work.path(), QString::fromLatin1(name), 300000),
                          QString::fromLatin1(name));
  }
  // The project was filled by direct calls, so the views are told to rebuild before a dialog is
  // opened on it.
  p.app->Document()->UpdateAllViews(HINT_REBUILD);
  {
    CWriteCdrDlg write(frame, &frame);
    write.OnInitDialog();
    Save(write, QStringLiteral("write-cdr"));
    write.WriteRadio(CWriteCdrDlg::kWrite)->click();
    // click() runs the connected slots before it returns, so the next picture shows the dialog as
    // the handler left it.
    write.StartButton()->click();
    Save(write, QStringLiteral("write-cdr-completed"));
  }
  dwemu::LoadMedium(*dialogtest::Recorder());
  {
    dwgui::RunVerification(frame, false);
    if (CVerifySourceDlg* verify = dwgui::CurrentVerifySourceDlg())
      Save(*verify, QStringLiteral("verify-source"));
    // Only the file on disk goes; the project still lists it, so the second run meets a missing
    // source.
    QFile::remove(QDir(p.work.path()).filePath(QStringLiteral("README.TXT")));
    dwgui::RunVerification(frame, false);
    if (CVerifySourceDlg* verify = dwgui::CurrentVerifySourceDlg())
      Save(*verify, QStringLiteral("verify-source-missing"));
  }
  {
    CReadCdrDlg read(frame.App().PositionForm(), true, &frame);
    // No event loop is started here, so the timer step is called by hand to fill the dialog.
    read.OnTimer();
    Save(read, QStringLiteral("read-cdr"));
    if (QTreeWidgetItem* track = read.FindItem(1, 1)) read.Tree()->setCurrentItem(track);
    Save(read, QStringLiteral("read-cdr-data-track"));
  }
  {
    CCloseCdrDlg close(&frame);
    close.OnInitDialog();
    Save(close, QStringLiteral("close-cdr"));
  }
  {
    CAboutCdrDlg about(frame.Host(), frame.Target(), frame.Lun(), &frame);
    about.OnInitDialog();
    Save(about, QStringLiteral("about-cdr"));
  }
  {
    _cdrDriveEntry_t list[2] = {};
    list[0].dwDriveId = 0x000400FF;
    list[1].dwDriveId = 0x010200FF;
    // Copies seven characters and nine spaces, 16 bytes in all, without the literal's closing
    // zero.
    std::memcpy(list[0].strProductId, "KXR7100         ", 16);
    std::memcpy(list[1].strProductId, "KXR7200         ", 16);
    CSelectCdrDlg select(&frame);
    // The list is declared before the dialog and so outlives it; both members must be set before
    // OnInitDialog.
    select.m_list = list;
    select.m_count = 2;
    select.OnInitDialog();
    Save(select, QStringLiteral("select-cdr"));
  }
  {
    CTargetSizeDlg target(&frame);
    target.m_capacity = 333000;
    target.m_choice = 0;
    target.OnInitDialog();
    Save(target, QStringLiteral("target-cdr-size"));
  }
  {
    // This changes the disc in the recorder, so pictures of the written data disc must come
    // earlier.
    dialogtest::InsertPressedAudio(QDir(p.work.path()).filePath(QStringLiteral("audio")),
                                   {16000, 12000, 9000});
    CReadCdrDlg read(frame.App().PositionForm(), true, &frame);
    read.OnTimer();
    if (QTreeWidgetItem* track = read.FindItem(1, 2)) read.Tree()->setCurrentItem(track);
    Save(read, QStringLiteral("read-cdr-audio"));
  }
  {
    CVirtualRecorderDlg recorder(frame.Host(), frame.Target(), frame.Lun(), &frame);
    recorder.OnInitDialog();
    // The buttons are found by object name and used unchecked, so the names must match the
    // dialog's. The size is chosen before the blank is inserted.
    recorder.findChild<QRadioButton*>(QStringLiteral("minutes80"))->click();
    recorder.findChild<QPushButton*>(QStringLiteral("insertBlank"))->click();
    Save(recorder, QStringLiteral("virtual-recorder"));
  }
  {
    // Starts a new project in place of the data one, which the earlier blocks needed.
    zezNew(DM_AUDIO, 0);
    dialogtest::AddAudioTrack(dialogtest::MakeWav(p.work.path(), QStringLiteral("song.wav"), 600));
    p.app->Document()->UpdateAllViews(HINT_REBUILD);
    CWriteCdrDlg write(frame, &frame);
    write.OnInitDialog();
    Save(write, QStringLiteral("write-cdr-audio"));
  }
  return 0;
}
