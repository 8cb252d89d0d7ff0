// CVDDatePage: the "Date & Time" page of the data track's sheet: the four volume dates of the
// ISO 9660 volume descriptor as eight-digit date and time halves.
#pragma once

#include <QString>

#include <dwlayout.h>

#include "pages/prop_sheet.h"

class QLineEdit;

namespace dwgui {
class CVDFieldSet;
}

class CVDDatePage : public CPropPage {
  Q_OBJECT
 public:
  enum Row { kCreation, kModification, kExpiry, kEffective, kRowCount };

  explicit CVDDatePage(QWidget* parent = nullptr);
  // Unset halves ("00000000") take today's date ("%Y%m%d") or the time now ("%H%M%S%S").
  void LoadVolDesc(const tagIsoVolumeDescriptor& desc);
  void SaveVolDesc(tagIsoVolumeDescriptor& desc);
  void OnInitDialog() override;

  QString m_date[kRowCount];
  QString m_time[kRowCount];
  QLineEdit* DateEdit(Row row) const { return dateEdits_[row]; }
  QLineEdit* TimeEdit(Row row) const { return timeEdits_[row]; }

 private:
  QLineEdit* dateEdits_[kRowCount] = {};
  QLineEdit* timeEdits_[kRowCount] = {};
  dwgui::CVDFieldSet* check_;
};
