// CCdTextPage: the "CD-TEXT" page of the session's sheet (the disc's title, performer,
// songwriter and catalogue number) and of an audio track's (its texts, pre-gap and ISRC). OK
// hands the values to the engine; a value it refuses keeps the sheet open with the reason.
#pragma once

#include <QString>

#include "pages/prop_sheet.h"

class QLineEdit;

class CCdTextPage : public CPropPage {
  Q_OBJECT
 public:
  // track: the track's index, or ZEZ_DISC for the session's sheet.
  explicit CCdTextPage(int track, QWidget* parent = nullptr);
  void OnInitDialog() override;
  bool OnKillActive() override;

 private:
  int track_;
  QLineEdit* fields_[3];
  QLineEdit* preGap_ = nullptr;   // tracks
  QLineEdit* isrc_ = nullptr;     // tracks
  QLineEdit* catalog_ = nullptr;  // the disc
};
