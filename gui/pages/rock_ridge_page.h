// CRockRidgePage: the "Rock Ridge" page of the data track's sheet: whether the image carries
// POSIX attributes, names and links for Linux readers, and whose attributes.
#pragma once

#include "pages/prop_sheet.h"

class QButtonGroup;
class QRadioButton;

class CRockRidgePage : public CPropPage {
  Q_OBJECT
 public:
  explicit CRockRidgePage(QWidget* parent = nullptr);
  void OnInitDialog() override;

  // 0 off, 1 rationalised, 2 the sources' real attributes (zezGetRockRidge's values).
  int m_setting = 0;
  QRadioButton* Choice(int setting) const;

 private:
  QButtonGroup* choices_;
};
