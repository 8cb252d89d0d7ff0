// CZezApp: the application object. It runs the start-up sequence (one instance, settings,
// main window and first layout, file browser, start-up notice, engine, Auto Insert
// Notification), handles the application's commands (Create CD Image, Open Index, Launch and
// View Options, About) and writes the settings at exit.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include "app/app_settings.h"
#include "frame/command_target.h"

class CMainFrame;
class CZezDoc;

namespace dwgui {
class SingleInstance;
}

class CZezApp : public QObject, public dwgui::CommandTarget {
  Q_OBJECT
 public:
  // programPath: the executable's full path (the notice picture lies beside it).
  explicit CZezApp(QString programPath, QObject* parent = nullptr);
  ~CZezApp() override;

  // The start-up sequence; false ends the process (a copy already runs, or the window failed).
  // commandLine: the whole command line after the program name, taken as one path.
  bool InitInstance(const QString& commandLine);
  // Writes the settings; called when the application exits.
  void ExitInstance();

  // Position texts in the user's chosen form.
  std::string FormatPosition(int32_t position, bool withMegabytes, bool withUnits,
                             bool absolute) const;
  void FormatPosition(char* buffer, size_t size, int32_t position, bool withMegabytes,
                      bool withUnits, bool absolute) const;
  int CheckAutoInsertNotification(int checkOnly);

  int Platform() const { return platform_; }
  const dwgui::AppSettings& Settings() const { return settings_; }
  dwgui::AppSettings& Settings() { return settings_; }
  int PositionForm() const { return settings_.cdPosition; }
  QString WorkingDirectory() const { return settings_.workingDirectory; }
  CMainFrame* MainFrame() const { return frame_.get(); }
  CZezDoc* Document() const { return doc_.get(); }
  QStringList RecentFiles() const { return recentFiles_; }
  void AddToRecentFiles(const QString& path);

  // The application's commands.
  void OnFileNew();
  void OnFileOpen();
  void OnLaunchOptions();
  void OnViewOptions();
  void OnAppAbout();
  bool OnCommand(int id) override;
  bool OnUpdateCommand(int id, dwgui::CmdUI& ui) override;

 private:
  void LaunchFileBrowser();
  void ShowStartupNotice();

  QString programPath_;
  int platform_ = 1;
  dwgui::AppSettings settings_;
  QStringList recentFiles_;
  std::unique_ptr<CZezDoc> doc_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<dwgui::SingleInstance> instance_;
  bool exited_ = false;
};

// The running application (set while a CZezApp exists).
CZezApp* ZezApp();
