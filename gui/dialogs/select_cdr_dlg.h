// CSelectCdrDlg: "Select CD-R", the list of recorders the scan found; the user picks one.
#pragma once

#include <cstdint>

#include <dwdrive.h>

#include "dialogs/init_dialog.h"

class QListWidget;
class QPushButton;

class CSelectCdrDlg : public CInitDialog {
  Q_OBJECT
 public:
  explicit CSelectCdrDlg(QWidget* parent = nullptr);

  // Set by the caller before the dialog runs: the entries ctrlGetCdrID filled and their count.
  const _cdrDriveEntry_t* m_list = nullptr;
  uint8_t m_count = 0;
  // Set by the dialog on "&Select": the chosen entry's bus position and its index (-1: none).
  uint8_t m_host = 0, m_target = 0, m_lun = 0;
  int m_index = -1;

  // Fills the list (one line per entry, in array order) and selects the first line.
  void OnInitDialog() override;
  // "&Select" or a double click on a line.
  void OnSelect();

  QListWidget* List() const { return list_; }
  // The line of one entry: "Kestrova KXR7100 : Host 0, Target 4, LUN 0".
  static QString LineFor(const _cdrDriveEntry_t& entry);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QListWidget* list_;
  QPushButton* select_;
};
