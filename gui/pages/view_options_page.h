// CViewOptionsPage: the "View" page of View Options: how CD positions are shown.
#pragma once

#include "pages/prop_sheet.h"

class QButtonGroup;

class CViewOptionsPage : public CPropPage {
  Q_OBJECT
 public:
  explicit CViewOptionsPage(QWidget* parent = nullptr);
  void OnInitDialog() override;

  int m_position = 1048;  // 1048 logical block number, 1049 minutes:seconds:frames
  int m_version = 1;      // the "Version" setting: carried, neither shown nor changed

 private:
  QButtonGroup* form_;
};
