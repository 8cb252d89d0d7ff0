// CTargetSizeDlg: "Target CD-R Size", the capacity the layout is planned against, from a fixed
// disc size or measured on the medium in the recorder.
#pragma once

#include "dwjobs/disc_jobs.h"

#include <cstdint>

#include "dialogs/init_dialog.h"

class QLabel;
class QPushButton;
class QRadioButton;

class CTargetSizeDlg : public CInitDialog {
  Q_OBJECT
 public:
  static constexpr uint32_t k74MinBlocks = dwjobs::k74MinuteBlocks;
  static constexpr uint32_t k63MinBlocks = dwjobs::k63MinuteBlocks;
  static constexpr uint32_t k80MinBlocks = dwjobs::k80MinuteBlocks;

  explicit CTargetSizeDlg(QWidget* parent = nullptr);

  // In and out: the capacity in 2048-byte blocks and the choice (0 74 minutes, 1 63 minutes,
  // 2 calculate from the disc, 3 80 minutes).
  uint32_t m_capacity = 0;
  int m_choice = 0;

  void OnInitDialog() override;
  // "&OK": with choice 2 measures the medium under the busy cursor; always ends with OK.
  void OnOK();

  QString Status() const;
  QRadioButton* Choice(int index) const { return choices_[index]; }

 private:
  void Choose(int choice);

  QLabel* status_;
  QRadioButton* choices_[4] = {};
};
