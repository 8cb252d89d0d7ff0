// CTrackPage: the "General" page of a track's sheet: track number, mode (shown, not
// changeable), block size, type and source; for an audio track the pre-emphasis and copy
// permission switches.
#pragma once

#include <QString>

#include <dwlayout.h>

#include "pages/prop_sheet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CTrackPage : public CPropPage {
  Q_OBJECT
 public:
  explicit CTrackPage(QWidget* parent = nullptr);
  void LoadTrackProp(const _zezTrackProp_t& track);
  void SaveTrackProp(_zezTrackProp_t& track);
  void OnInitDialog() override;

  QString m_trackNumber;  // set by the caller
  int m_mode = TM_MODE1;
  QString m_blockSize;
  QString m_typeLabel;
  QString m_source;
  int m_sourceKind = TS_TREE;
  bool m_emphasis = false;       // audio recorded with pre-emphasis (dwEmphasis)
  bool m_copyPermitted = false;  // recorded copy permitted (zezGetTrackCopy)

  QComboBox* ModeList() const { return mode_; }
  QCheckBox* EmphasisBox() const { return emphasis_; }
  QCheckBox* CopyBox() const { return copy_; }

 private:
  QLabel* number_;
  QComboBox* mode_;
  QLabel* blockSize_;
  QLabel* type_;
  QLineEdit* source_;
  QCheckBox* emphasis_;
  QCheckBox* copy_;
};

namespace dwgui {
// The label of a track mode (bMode) and of a source kind; empty for other values.
QString TrackModeLabel(int mode);
QString TrackSourceLabel(int source);
}  // namespace dwgui
