// CToolOptionsPage: the "Options" page of Launch Options: which file browser starts after
// start-up, the default working directory and whether the start-up notice is shown.
#pragma once

#include "pages/prop_sheet.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

class CToolOptionsPage : public CPropPage {
  Q_OBJECT
 public:
  // platform: 0 Win32s, 1 Windows 95, 2 NT (decides which browser button is disabled).
  explicit CToolOptionsPage(int platform, QWidget* parent = nullptr);
  void OnInitDialog() override;
  bool OnKillActive() override;

  int m_launch = 1046;   // 1046 Explorer, 1047 File Manager, 1048 none
  int m_showNotice = 1;  // 0 or 1
  QString m_workingDirectory;

 private:
  void DirectoryChanged(const QString& text);

  int platform_;
  QButtonGroup* launch_;
  QLineEdit* directory_;
  QCheckBox* notice_;
};
