// CSessionPage: the "General" page of the session's sheet: disc mode, first and last track
// numbers and the close option (the one thing the user changes here).
#pragma once

#include <QString>

#include <dwlayout.h>

#include "pages/prop_sheet.h"

class QButtonGroup;
class QLabel;
class QRadioButton;

class CSessionPage : public CPropPage {
  Q_OBJECT
 public:
  explicit CSessionPage(QWidget* parent = nullptr);
  void LoadSessionProp(const _zezSessionProp_t& session);
  void SaveSessionProp(_zezSessionProp_t& session);
  void OnInitDialog() override;

  QString m_discLabel;
  QString m_firstTrack;
  QString m_lastTrack;
  int m_closeOption = 1;  // 0 leave open, 1 close session, 2 close session and disc
  bool m_leaveOpenDisabled = false;

  QRadioButton* CloseButton(int option) const;

 private:
  void ReadBack();
  QLabel* discLabel_;
  QLabel* firstTrack_;
  QLabel* lastTrack_;
  QButtonGroup* close_;
};
