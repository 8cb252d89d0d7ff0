// The Virtual Recorder dialog (Tools menu) for the embedded emulated recorder: puts a new blank
// disc of 63, 74 or 80 minutes into it, loads a disc image as a pressed disc, opens and closes the
// tray, and exports the disc as a raw image with cue sheet and TOC file or as a user-data image.
// Without it a user of the emulated recorder could record only one disc.
#pragma once

#include <cstdint>
#include <memory>

#include "dialogs/init_dialog.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace dwemu {
class Device;
}

class CVirtualRecorderDlg : public CInitDialog {
  Q_OBJECT
 public:
  CVirtualRecorderDlg(uint8_t host, uint8_t target, uint8_t lun, QWidget* parent = nullptr);
  ~CVirtualRecorderDlg() override;

  // True when the recorder at that bus position is an emulated one.
  static bool IsEmulated(uint8_t host, uint8_t target, uint8_t lun);

  void OnInitDialog() override;
  // minutes: 63, 74 or 80.
  bool InsertBlank(int minutes);
  // A cue sheet (with its files) or an ISO 9660 image, pressed into a new disc.
  bool LoadImage(const QString& path);
  bool Eject();
  bool CloseTray();
  // bin: the sector file; the .cue and .toc files are written beside it.
  bool ExportRaw(const QString& bin);
  bool ExportUserData(const QString& path);

  QString StateText() const;
  QString Result() const;
  // The folder new discs are kept in.
  static QString DiscsFolder();

 private:
  void UpdateState();
  bool Finish(bool ok, const QString& doneText, const std::string& error);
  QString NewDiscFolder() const;

  std::shared_ptr<dwemu::Device> device_;
  QLabel* state_;
  QLabel* result_;
  QRadioButton* sizes_[3] = {};
  QPushButton* buttons_[6] = {};
};
