// CZezApp (see zez_app.h).
#include "zez_app.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <dwhost/fs.h>
#include <dwhost/platform.h>
#include <dwhost/profile.h>
#include <dwhost/restart.h>
#include <dwhost/ui.h>
#include <dwlayout.h>

#include "app/auto_insert.h"
#include "app/desktop.h"
#include "app/file_dialogs.h"
#include "dwjobs/position.h"
#include "dwjobs/sheet_layout.h"
#include "app/modal_host.h"
#include "app/qt_host.h"
#include "app/single_instance.h"
#include "dialogs/about_dlg.h"
#include "dialogs/startup_notice_dlg.h"
#include "frame/command_ids.h"
#include "frame/dialog_seams.h"
#include "frame/engine_state.h"
#include "frame/main_frame.h"
#include "frame/zez_doc.h"
#include "pages/prop_sheet.h"
#include "pages/tool_options_page.h"
#include "pages/view_options_page.h"
#include "panes/tree_view.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {
// Runs the application from start to end: it owns the document, the main frame, the settings and
// the recent files, and answers the commands that belong to no single pane. InitInstance hands
// over to a running copy or reads the settings, installs the dialog host and builds the windows,
// in that order. Menu commands then change the settings in memory, and ExitInstance writes them
// back once. The global pointer gives other code access to the one application object.
CZezApp* gApp = nullptr;
}

CZezApp* ZezApp() { return gApp; }

CZezApp::CZezApp(QString programPath, QObject* parent)
    : QObject(parent), programPath_(std::move(programPath)) {
  gApp = this;
}

CZezApp::~CZezApp() {
  // Saving comes first because ExitInstance does nothing once the frame is gone. The frame goes
  // before the document, to which it was given a reference.
  ExitInstance();
  SetDialogParent(nullptr);
  frame_.reset();  // closes the drive
  doc_.reset();
  if (gApp == this) gApp = nullptr;
}

bool CZezApp::InitInstance(const QString& commandLine) {
  // 1. One instance.
  if (SingleInstance::NotifyRunningCopy()) return false;
  instance_ = std::make_unique<SingleInstance>();
  // The result is not checked: start-up goes on even when the socket cannot be made.
  instance_->Listen();
  // The frame is looked up when the signal arrives, not now. Until it has been built the pointer
  // is null, which BringToFront accepts.
  connect(instance_.get(), &SingleInstance::Activate, this, [this] { BringToFront(frame_.get()); });

  // 2. to 7. Platform kind and settings.
  platform_ = dwhost::PlatformKind();
  dwhost::Profile& profile = dwhost::AppProfile();
  recentFiles_ = ReadRecentFiles(profile);
  settings_ = ReadSettings(profile, platform_, QString::fromStdString(dwhost::CurrentDirectory()));

  // 8. The document, the frame and the panes; the program's host for the engine's dialogs.
  InstallQtHost();
  RegisterDialogs();
  doc_ = std::make_unique<CZezDoc>();
  frame_ = std::make_unique<CMainFrame>(*this, *doc_);
  doc_->SetFrame(frame_.get());
  connect(doc_.get(), &CZezDoc::PathSaved, this, &CZezApp::AddToRecentFiles);

  // 9. The index-file type is registered with the desktop by the installed MIME type and
  // .desktop file, which pass the file's path on the command line.

  // 10. The main window (drive initialisation inside), then the first layout.
  if (!frame_->Create()) return false;
  frame_->SetRecentFiles(recentFiles_);
  bool opened = false;
  if (!commandLine.isEmpty()) opened = doc_->OpenDocumentFile(commandLine);
  // Covers both a start without a path and a file that failed to open; either way the user gets a
  // new document.
  if (!opened) {
    doc_->NewDocumentFile();
    frame_->TreePane()->BuildTree();
    frame_->UpdateStatus();
  }

  LaunchFileBrowser();  // 11.
  ShowStartupNotice();  // 12.
  zezInitDll();         // 13.

  // 14. Auto Insert Notification (Windows 95 family only).
  if (platform_ == dwhost::kPlatformWin95 && CheckAutoInsertNotification(0) == 1)
    dwhost::RequestRestart();
  frame_->UpdateCommandUI();
  return true;
}

// Both choices differ only in the warning shown on failure. Any other launch value opens nothing.
void CZezApp::LaunchFileBrowser() {
  // The desktop has one file manager: both choices open it on the working directory.
  if (settings_.launch == kLaunchExplorer) {
    if (!OpenWithDesktop(settings_.workingDirectory)) ShowWarning(Text(IDS_INVALID_PARAMETER));
  } else if (settings_.launch == kLaunchFileManager) {
    if (!OpenWithDesktop(settings_.workingDirectory))
      ShowWarning(Text(IDS_FAIL_LAUNCH_FILE_MANAGER));
  }
}

void CZezApp::ShowStartupNotice() {
  // Only the value 1 shows the notice.
  if (settings_.showNotice != 1) return;
  CStartupNoticeDlg notice(platform_ == dwhost::kPlatformWin95 ? CStartupNoticeDlg::kTemplateWin95
                                                               : CStartupNoticeDlg::kTemplateOther,
                           platform_, DialogParent());
  if (notice.LoadPicture(programPath_) == 0) {
    ShowWarning(Text(IDS_CANNOT_FIND_FILE, notice.PicturePath()));
    return;  // the flag stays 1
  }
  // Closed without OK (Escape), the setting stays as it was.
  if (RunModal(notice) == QDialog::Accepted) settings_.showNotice = notice.ShowAgain();
}

void CZezApp::ExitInstance() {
  // Called again by the destructor, so the flag keeps the settings from being written twice.
  // Without a frame, start-up ended before the windows were made and there is nothing to save.
  if (exited_ || frame_ == nullptr) return;
  exited_ = true;
  dwhost::Profile& profile = dwhost::AppProfile();
  WriteSettings(profile, settings_);
  WriteRecentFiles(profile, recentFiles_);
}

std::string CZezApp::FormatPosition(int32_t position, bool withMegabytes, bool withUnits,
                                    bool absolute) const {
  // The position form comes from the settings at the time of the call, so text made before a
  // change of form has to be made again.
  return dwjobs::FormatPosition(settings_.cdPosition, position, withMegabytes, withUnits, absolute);
}

void CZezApp::FormatPosition(char* buffer, size_t size, int32_t position, bool withMegabytes,
                             bool withUnits, bool absolute) const {
  dwjobs::FormatPosition(settings_.cdPosition, buffer, size, position, withMegabytes, withUnits,
                         absolute);
}

int CZezApp::CheckAutoInsertNotification(int checkOnly) {
  // The namespace must be named: the plain name would find this method first and recurse without
  // end.
  return dwgui::CheckAutoInsertNotification(checkOnly);
}

void CZezApp::AddToRecentFiles(const QString& path) {
  // The path is made absolute because a relative one would point elsewhere after the working
  // directory changes.
  recentFiles_ = AddRecentFile(recentFiles_, QFileInfo(path).absoluteFilePath());
  if (frame_) frame_->SetRecentFiles(recentFiles_);
}

void CZezApp::OnFileNew() { doc_->NewDocumentFile(); }

void CZezApp::OnFileOpen() {
  FileDialogSpec spec;
  spec.objectName = QStringLiteral("openIndexDialog");
  spec.filter = RawText(IDS_INDEX_FILTER) + RawText(IDS_SHEET_FILTER);
  spec.defaultExtension = QStringLiteral("cdx");
  spec.mustExist = true;
  // Asks again after a file of the wrong kind, until a usable one is chosen or the dialog is
  // cancelled.
  for (;;) {
    const QString path = RunFileDialog(spec);
    if (path.isEmpty()) return;
    // The extension decides first and ignores case, so DISC.CDX opens as an index. Only other
    // names are tested as sheets.
    if (QFileInfo(path).suffix().compare(QLatin1String("cdx"), Qt::CaseInsensitive) == 0) {
      doc_->OpenDocumentFile(path);
      return;
    }
    if (dwjobs::IsSheetFile(path.toStdString())) {
      doc_->OpenSheet(path);
      return;
    }
    ShowWarning(RawText(IDS_NOT_INDEX_OPEN));
  }
}

void CZezApp::OnLaunchOptions() {
  CPropSheet sheet(IDS_OPTIONS, DialogParent());
  auto* page = new CToolOptionsPage(platform_);
  page->m_launch = settings_.launch;
  page->m_showNotice = settings_.showNotice;
  page->m_workingDirectory = settings_.workingDirectory;
  sheet.AddPage(page);
  // Cancel leaves the settings untouched, since the page worked on copies. The page's fields are
  // read below, so it must still exist after the sheet closes.
  if (sheet.DoModal() != IDOK) return;
  settings_.launch = page->m_launch;  // acts at the next start-up
  settings_.showNotice = page->m_showNotice;
  const QString wanted = page->m_workingDirectory;
  // The directory is stored only if the process could change to it. When it is refused, the old
  // one stays in force, while the launch and notice choices above are kept.
  if (dwhost::SetCurrentDirectory(wanted.toStdString())) {
    settings_.workingDirectory = wanted;
  } else {
    ShowMessage(Text(IDS_WORKING_DIR_INVALID, wanted, settings_.workingDirectory),
                Text(IDS_INVALID_DIRECTORY), MB_OK | MB_ICONEXCLAMATION);
  }
}

void CZezApp::OnViewOptions() {
  CPropSheet sheet(IDS_OPTIONS, DialogParent());
  auto* page = new CViewOptionsPage;
  page->m_position = settings_.cdPosition;
  page->m_version = settings_.version;
  sheet.AddPage(page);
  // An unchanged form ends here too, which spares the frame from redrawing its positions.
  if (sheet.DoModal() != IDOK || page->m_position == settings_.cdPosition) return;
  settings_.cdPosition = page->m_position;
  frame_->PositionFormChanged();
}

void CZezApp::OnAppAbout() {
  CAboutDlg about(DialogParent());
  RunModal(about);
}

// Returns false for an id that is not handled here, so the caller can try elsewhere.
bool CZezApp::OnCommand(int id) {
  switch (id) {
    case ID_FILE_NEW:
      OnFileNew();
      return true;
    case ID_FILE_OPEN:
      OnFileOpen();
      return true;
    case ID_LAUNCH_OPTIONS:
      OnLaunchOptions();
      return true;
    case ID_VIEW_OPTIONS:
      OnViewOptions();
      return true;
    case ID_APP_ABOUT:
      OnAppAbout();
      return true;
    default:
      return false;
  }
}

bool CZezApp::OnUpdateCommand(int id, CmdUI& ui) {
  switch (id) {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
      // Both commands replace the document, so they are disabled while the engine is busy.
      ui.enabled = !EngineBusy();
      return true;
    case ID_LAUNCH_OPTIONS:
    case ID_VIEW_OPTIONS:
    case ID_APP_ABOUT:
      ui.enabled = true;
      return true;
    // Other ids leave ui untouched, and false tells the caller that their state was not decided
    // here.
    default:
      return false;
  }
}
