// gui_additions_screenshots OUTPUT_DIR: offscreen pictures of what dwright adds to the program it
// follows: the Edit menu with Undo, Redo, Add Files, Add Folder and Paste; the capacity bar of a
// layout over its target; Write CD-R with its progress figures half way through; the start-up
// notice's recommendations with the line that says what they mean on Linux. Run it with
// QT_QPA_PLATFORM=offscreen and private settings, runtime and data folders, as the tests run.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>

#include <dwhost/platform.h>
#include <dwlayout.h>

#include <QLabel>

#include "app/qt_host.h"
#include "dialogs/startup_notice_dlg.h"
#include "gui_test_env.h"
#include "dialogs/write_cdr_dlg.h"
#include "dialogs_support.h"
#include "frame/main_frame.h"
#include "frame/zez_doc.h"
#include "res/string_table.h"
#include "screenshot.h"

namespace {

// A progress model on a clock the program sets, to show the figures of a running recording.
class ShownProgress : public dwgui::QtProgressCtrl {
 public:
  using QtProgressCtrl::QtProgressCtrl;
  std::int64_t now = 0;

 protected:
  std::int64_t NowMs() const override { return now; }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Discwright"));
  if (argc != 2) {
    qWarning("usage: gui_additions_screenshots OUTPUT_DIR");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  dialogtest::Program p;
  CMainFrame& frame = *p.app->MainFrame();
  zezNew(DM_CDROM, 1);
  zezSetNamingStd(NS_JOLIET);
  for (const char* name : {"2024 Summer holiday.zip", "Letters to the editor.doc"}) {
    dialogtest::AddToTree(dialogtest::MakeFile(p.work.path(), QString::fromLatin1(name), 4000000),
                          QString::fromLatin1(name));
  }
  p.app->Document()->UpdateAllViews(HINT_REBUILD);
  p.app->Document()->SetModifiedFlag(true);
  frame.show();

  // The Edit menu, opened under its title.
  if (auto* edit = frame.findChild<QMenu*>(QStringLiteral("menu%1").arg(dwgui::IDS_MENU_EDIT))) {
    frame.UpdateCommandUI();
    edit->popup(frame.mapToGlobal(QPoint(40, frame.menuBar()->height())));
    dwtest::GrabPicture(*edit, out, QStringLiteral("edit-menu"));
    edit->hide();
  }
  // A target smaller than the layout: the bar shows the part that does not fit.
  uint32_t capacity = 0, used = 0;
  zezGetSpace(&capacity, &used);
  zezSetTargetSpace(used * 3 / 4);
  frame.UpdateStatus();
  dwtest::GrabPicture(frame, out, QStringLiteral("capacity-over"));
  zezSetTargetSpace(capacity);
  frame.UpdateStatus();
  {
    CWriteCdrDlg write(frame, &frame);
    write.OnInitDialog();
    ShownProgress progress(write.Progress());
    progress.SetWorkBlocks(zezGetTotalBlk(), 2048);
    progress.SetRange(0, 1000);
    progress.now = 1000;
    progress.SetPos(100);
    progress.now = 9000;
    progress.SetPos(420);
    dwtest::SavePicture(write, out, QStringLiteral("write-cdr-progress"));
  }
  {
    CStartupNoticeDlg notice(CStartupNoticeDlg::kTemplateWin95, dwhost::kPlatformWin95);
    notice.LoadPicture(dwtest::ProgramPath());
    notice.adjustSize();
    notice.show();
    if (auto* line = notice.findChild<QLabel*>(QStringLiteral("linuxAutoInsert")))
      dwtest::GrabPicture(*line->parentWidget(), out, QStringLiteral("startup-notice-linux"));
  }
  p.app->Document()->SetModifiedFlag(false);
  return 0;
}
