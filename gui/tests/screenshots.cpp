// gui_screenshots OUTPUT_DIR: offscreen pictures of the main window and of the dialogs of the
// application, the frame and the option pages, for the documentation. Run it with
// QT_QPA_PLATFORM=offscreen and private settings, runtime and data folders.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <dwhost/platform.h>
#include <dwhost/ui.h>
#include <dwlayout.h>

#include "app/zez_app.h"
#include "dialogs/about_dlg.h"
#include "dialogs/create_image_dlg.h"
#include "dialogs/engine_dialogs.h"
#include "dialogs/startup_notice_dlg.h"
#include "frame/main_frame.h"
#include "frame/zez_doc.h"
#include "panes/tree_view.h"
#include "gui_test_env.h"
#include "pages/prop_sheet.h"
#include "pages/tool_options_page.h"
#include "pages/view_options_page.h"
#include "res/string_table.h"
#include "screenshot.h"
#include "scripted_modal_host.h"

namespace {

// Starts the application on one emulated recorder with quiet settings, photographs its main
// window, then builds dialogs and option pages one at a time and saves a PNG of each. gOut is
// filled from the command line before the first picture, and every picture goes to that folder.
// The application has to be initialised first, because the main picture needs its frame and the
// launch page its working directory. Each dialog lives in its own block or loop pass, so it is
// destroyed before the next one is built.
QString gOut;

void Save(QWidget& widget, const QString& name) { dwtest::SavePicture(widget, gOut, name); }

// Makes a real file of the given size and enters it in the layout under a backslash and its name.
// The file is closed before it is registered, so its buffered bytes are on disk by then.
void AddFile(const QString& folder, const QString& name, int bytes) {
  QFile file(folder + QLatin1Char('/') + name);
  file.open(QIODevice::WriteOnly);
  file.write(QByteArray(bytes, 'x'));
  file.close();
  vfsAddFile(0, ("\\" + name).toLocal8Bit().constData(),
             (folder + QLatin1Char('/') + name).toLocal8Bit().constData(), 1, 1, 0);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Discwright"));
  QApplication::setApplicationVersion(QStringLiteral("0.1.0"));
  if (argc != 2) {
    qWarning("usage: gui_screenshots OUTPUT_DIR");
    return 2;
  }
  gOut = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(gOut);
  const int platform = dwhost::PlatformKind();

  // Bus and settings are prepared before the application starts, since InitInstance looks for the
  // recorder and reads the settings. The modal host answers dialogs that would otherwise wait for
  // a user.
  dwtest::UseOneRecorder();
  dwtest::WriteSettings(dwtest::QuietSettings());
  dwtest::ScriptedModalHost host;
  CZezApp app(dwtest::ProgramPath());
  if (!app.InitInstance(QString())) return 1;
  QTemporaryDir files;
  for (const char* name : {"README.TXT", "SETUP.EXE", "DATA.BIN", "NOTES.DOC"}) {
    AddFile(files.path(), QString::fromLatin1(name), 250000);
  }
  CMainFrame& frame = *app.MainFrame();
  // The files went straight into the layout, past the frame, so the tree and the status panes are
  // refreshed by hand.
  frame.TreePane()->BuildTree();
  frame.UpdateStatus();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  // The frame is grabbed as it stands; SavePicture would resize it to its contents and hide it
  // afterwards.
  dwtest::GrabPicture(frame, gOut, QStringLiteral("main-window"));

  {
    CCreateImageDlg dialog(platform);
    Save(dialog, QStringLiteral("create-cd-image"));
  }
  {
    CFileCreateImageDlg dialog(platform);
    Save(dialog, QStringLiteral("file-create-cd-image"));
  }
  {
    CPropSheet sheet(dwgui::IDS_OPTIONS);
    auto* page = new CToolOptionsPage(platform);
    page->m_launch = 1046;
    page->m_showNotice = 1;
    page->m_workingDirectory = app.WorkingDirectory();
    sheet.AddPage(page);
    // The sheet is only shown, not run as a modal dialog, so the page is initialised by a direct
    // call once its fields are set.
    page->OnInitDialog();
    sheet.resize(420, 300);
    Save(sheet, QStringLiteral("launch-options"));
  }
  {
    CPropSheet sheet(dwgui::IDS_OPTIONS);
    auto* page = new CViewOptionsPage;
    sheet.AddPage(page);
    page->OnInitDialog();
    Save(sheet, QStringLiteral("view-options"));
  }
  for (int templateId : {CStartupNoticeDlg::kTemplateWin95, CStartupNoticeDlg::kTemplateOther}) {
    CStartupNoticeDlg notice(templateId, platform);
    notice.LoadPicture(dwtest::ProgramPath());
    Save(notice, templateId == CStartupNoticeDlg::kTemplateWin95
                     ? QStringLiteral("startup-notice")
                     : QStringLiteral("startup-notice-short"));
  }
  {
    CAboutDlg about;
    Save(about, QStringLiteral("about"));
  }
  {
    dwhost::EngineDialog request;
    request.kind = dwhost::EngineDialog::Kind::ConfirmFileReplace;
    request.caption = "Confirm File Replace";
    request.lines = {"This folder already contains a file called README.TXT.",
                     "Would you like to replace the existing file",
                     "2 KB\r\nmodifed on Mon Jan  6 10:12:00 2025", "with this one?",
                     "4 KB\r\nmodifed on Tue Feb  4 08:30:00 2025"};
    dwgui::CEngineDialog dialog(request);
    Save(dialog, QStringLiteral("confirm-file-replace"));
  }
  {
    // A message box as the status refresh shows it.
    QMessageBox box(QMessageBox::Warning, dwgui::Text(dwgui::IDS_APP_NAME),
                    dwgui::Text(dwgui::IDS_SPACE_NOT_ENOUGH), QMessageBox::Ok);
    Save(box, QStringLiteral("message-space"));
  }
  app.Document()->SetModifiedFlag(false);
  return 0;
}
