// CWriteCdrDlg: the modal Write CD-R dialog (template 157). It shows what will be written, lets
// the user choose the close option, speed, track-at-once or disc-at-once, the copy-permitted
// mark, the temporary image and the write option, checks the drive and the medium and records
// the layout with zezBurnIt once or twice; "Verify after writing" then compares the disc with the
// layout.
#pragma once

#include <QString>

#include <cstdint>

#include "dialogs/init_dialog.h"
#include "dwjobs/recording_plan.h"

class CMainFrame;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

class CWriteCdrDlg : public CInitDialog {
  Q_OBJECT
 public:
  // Write options (the engine's numbering) and close options.
  enum WriteOption {
    kQuickTest = 0,
    kFullTest = 1,
    kWrite = 2,
    kWriteAfterFull = 3,
    kWriteAfterQuick = 4
  };
  enum CloseOption { kLeaveOpen = 0, kCloseSession = 1, kCloseDisc = 2 };

  explicit CWriteCdrDlg(CMainFrame& frame, QWidget* parent = nullptr);

  // Opening: write option 4, the information in full mode (the data track's sheet may come
  // first), then the drive check.
  void OnInitDialog() override;
  // "&Refresh": the information again, in refresh mode.
  void OnRefresh();
  // "&Start": the checks, the optional temporary image, one or two recordings.
  void OnStart();
  // Box 1116.
  void SetDiscAtOnce(bool on);

  // State, for the tests.
  int WriteOptionValue() const { return writeOption_; }
  int CloseOptionValue() const { return closeOption_; }
  bool DiscAtOnce() const { return discAtOnce_; }
  QString Status() const;
  QString TempImagePath() const { return tempPath_; }
  bool Recording() const { return recording_; }
  // The texts of the three information boxes.
  QString DiscType() const;
  QString Source() const;
  QString ModeBlockSize() const;

  QRadioButton* CloseRadio(int option) const { return closeRadios_[option]; }
  QRadioButton* WriteRadio(int option) const { return writeRadios_[option]; }
  QCheckBox* DaoBox() const { return dao_; }
  QCheckBox* TempBox() const { return temp_; }
  QCheckBox* CopyBox() const { return copy_; }
  QCheckBox* NoProgressBox() const { return noProgress_; }
  QCheckBox* VerifyBox() const { return verify_; }
  QComboBox* SpeedList() const { return speed_; }
  QPushButton* StartButton() const { return start_; }
  QPushButton* CancelButton() const { return cancel_; }
  QProgressBar* Progress() const { return progress_; }

  // Called with Cancel's enabled state at the moment each recording starts (tests watch it).
  static void (*onRecordingStarts)(CWriteCdrDlg& dialog);

 public slots:
  void reject() override;

 private:
  void FillInformation(bool full);
  bool CheckDrive();
  void UpdateControls();
  class PassView;
  dwjobs::RecordingChoices Choices() const;
  bool WriteTempImage();
  // After a real recording: closes the tray, compares the disc with the layout (Cancel stops
  // it), ejects the disc again and reports the result in a message box.
  void VerifyDisc();
  void SetStatus(const QString& text);

  CMainFrame& frame_;
  int writeOption_ = kWriteAfterQuick;
  int closeOption_ = kCloseSession;
  int savedCloseOption_ = kCloseSession;
  bool discAtOnce_ = false;
  bool leaveOpenNotAllowed_ = false;
  bool useTempImage_ = true;
  bool tempImageWritten_ = false;
  bool track0IsTree_ = false;
  bool recording_ = false;
  bool comparing_ = false;
  bool compareCancelled_ = false;
  QString tempPath_;

  QLineEdit* status_;
  QProgressBar* progress_;
  QCheckBox* noProgress_;
  QCheckBox* copy_;
  QComboBox* speed_;
  QCheckBox* dao_;
  QCheckBox* temp_;
  QCheckBox* verify_;
  QLineEdit* discType_;
  QLineEdit* source_;
  QLineEdit* mode_;
  QRadioButton* closeRadios_[3] = {};
  QRadioButton* writeRadios_[5] = {};
  QPushButton* start_;
  QPushButton* cancel_;
  QPushButton* refresh_;
};
