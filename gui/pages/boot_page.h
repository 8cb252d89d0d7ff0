// CBootPage: the "Boot" page of the data track's sheet: the BIOS boot image (no emulation) with
// its boot information table and load size, and the EFI image, each a file of the tree named
// by its tree path.
#pragma once

#include <QString>

#include "pages/prop_sheet.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

class CBootPage : public CPropPage {
  Q_OBJECT
 public:
  explicit CBootPage(int track, QWidget* parent = nullptr);
  // The layout's settings into the page, and back (zezGetBoot, zezSetBoot).
  void LoadBoot();
  void SaveBoot() const;
  void OnInitDialog() override;
  // A named image that is no file of the tree keeps the sheet open.
  bool OnKillActive() override;

  QString m_bios;
  bool m_infoTable = false;
  int m_loadSize = 4;
  QString m_efi;

  QLineEdit* BiosEdit() const { return bios_; }
  QCheckBox* InfoTableBox() const { return infoTable_; }
  QSpinBox* LoadSizeBox() const { return loadSize_; }
  QLineEdit* EfiEdit() const { return efi_; }

 private:
  void ReadBack();
  void EnableBiosOptions();
  int track_;
  QLineEdit* bios_;
  QCheckBox* infoTable_;
  QSpinBox* loadSize_;
  QLineEdit* efi_;
};
