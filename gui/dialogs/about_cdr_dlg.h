// CAboutCdrDlg: "About CD-R ", what the selected recorder reports about itself (its unit
// information) and where it sits on the bus.
#pragma once

#include <cstdint>

#include "dialogs/init_dialog.h"

class QLabel;

class CAboutCdrDlg : public CInitDialog {
  Q_OBJECT
 public:
  CAboutCdrDlg(uint8_t host, uint8_t target, uint8_t lun, QWidget* parent = nullptr);

  // Reads the unit information (cdrGetUnitInfo) and fills the six texts; on a failure they
  // stay empty and the dialog still opens.
  void OnInitDialog() override;

  // The six texts in the order Vendor, Product, Device Type, SCSI Revision, Driver Revision,
  // SCSI Configuration.
  QString Value(int index) const;

 private:
  uint8_t host_, target_, lun_;
  QLabel* values_[6] = {};
};
