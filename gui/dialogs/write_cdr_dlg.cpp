// CWriteCdrDlg (see write_cdr_dlg.h).
#include "write_cdr_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <dwdrive.h>
#include <dwhost/platform.h>
#include <dwhost/ui.h>
#include <dwlayout.h>

#include "app/auto_insert.h"
#include "app/busy_cursor.h"
#include "app/help.h"
#include "app/modal_host.h"
#include "app/qt_host.h"
#include "frame/dialog_seams.h"
#include "frame/main_frame.h"
#include "panes/tree_view.h"
#include "res/app_icons.h"
#include "res/drive_strings.h"
#include "res/string_table.h"

using namespace dwgui;

void (*CWriteCdrDlg::onRecordingStarts)(CWriteCdrDlg& dialog) = nullptr;

namespace {

constexpr unsigned kHelpTopic = 57;
constexpr int kPathBuffer = 256;
constexpr uint32_t kPregapBlocks = 150;
// The refusal codes of Start.
constexpr int kRefuseCancelled = 201;
constexpr int kRefuseGeneral = 199;
constexpr int kRefuseNotWritable = 109;
constexpr int kRefuseNoCd = 102;
constexpr int kNotRecorded = 255;

}  // namespace

namespace dwgui {

QString ModeBlockText(int mode, int blockSize) {
  const QString label = mode >= 0 && mode <= 4 ? Text(IDS_MODE_LABEL_0 + mode) : QString();
  QString suffix = RawText(IDS_MODE_BLOCK_FORMAT);
  suffix.replace(suffix.indexOf(QLatin1String("%s")), 2, QString::number(blockSize));
  suffix.replace(suffix.indexOf(QLatin1String("%s")), 2, Text(IDS_BYTES));
  return label + suffix;
}

}  // namespace dwgui

CWriteCdrDlg::CWriteCdrDlg(CMainFrame& frame, QWidget* parent)
    : CInitDialog(parent), frame_(frame) {
  setObjectName(QStringLiteral("writeCdrDialog"));
  setWindowTitle(Text(IDS_WR_CAPTION));
  auto* outer = new QHBoxLayout(this);
  auto* main = new QVBoxLayout;
  outer->addLayout(main, 1);

  // The status line beside the program icon, the progress bar under it.
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel;
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  top->addWidget(icon);
  status_ = new QLineEdit;
  status_->setObjectName(QStringLiteral("status"));
  status_->setReadOnly(true);
  // The read-only texts take the focus only from a click: focus leaving the Start button while
  // it is disabled during a recording must not land on one and select its text.
  status_->setFocusPolicy(Qt::ClickFocus);
  top->addWidget(status_, 1);
  main->addLayout(top);
  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("progress"));
  progress_->setTextVisible(false);
  progress_->setValue(0);
  main->addWidget(progress_);

  auto makeBox = [](const char* name) {
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
  };
  auto* info = new QFormLayout;
  discType_ = makeBox("discType");
  source_ = makeBox("source");
  mode_ = makeBox("modeBlockSize");
  info->addRow(Text(IDS_WR_DISC_TYPE), discType_);
  info->addRow(Text(IDS_WR_SOURCE), source_);
  info->addRow(Text(IDS_WR_MODE_BLOCK), mode_);
  main->addLayout(info);

  auto* options = new QHBoxLayout;
  auto* checks = new QVBoxLayout;
  noProgress_ = new QCheckBox(Text(IDS_WR_DISABLE_PROGRESS));
  noProgress_->setObjectName(QStringLiteral("disableProgress"));
  copy_ = new QCheckBox(Text(IDS_WR_COPY_PERMITTED));
  copy_->setObjectName(QStringLiteral("copyPermitted"));
  dao_ = new QCheckBox(RawText(IDS_WR_DAO));
  dao_->setObjectName(QStringLiteral("discAtOnce"));
  temp_ = new QCheckBox(Text(IDS_WR_TEMP_ISO));
  temp_->setObjectName(QStringLiteral("tempIso"));
  auto* speedRow = new QHBoxLayout;
  auto* speedLabel = new QLabel(Text(IDS_WR_SPEED));
  speed_ = new QComboBox;
  speed_->setObjectName(QStringLiteral("speed"));
  speedLabel->setBuddy(speed_);
  speedRow->addWidget(speedLabel);
  speedRow->addWidget(speed_);
  speedRow->addStretch(1);
  checks->addLayout(speedRow);
  for (QCheckBox* box : {noProgress_, copy_, dao_, temp_}) checks->addWidget(box);
  checks->addStretch(1);
  options->addLayout(checks);

  auto* closeGroup = new QGroupBox(Text(IDS_WR_CLOSE_GROUP));
  auto* closeLayout = new QVBoxLayout(closeGroup);
  const int closeTexts[3] = {IDS_WR_LEAVE_OPEN, IDS_WR_CLOSE_SESSION, IDS_WR_CLOSE_DISC};
  const char* closeNames[3] = {"leaveOpen", "closeSession", "closeDisc"};
  for (int i = 0; i < 3; ++i) {
    closeRadios_[i] = new QRadioButton(Text(closeTexts[i]));
    closeRadios_[i]->setObjectName(QString::fromLatin1(closeNames[i]));
    closeLayout->addWidget(closeRadios_[i]);
    connect(closeRadios_[i], &QRadioButton::clicked, this, [this, i] {
      closeOption_ = i;
      UpdateControls();
    });
  }
  options->addStretch(1);
  main->addLayout(options);
  main->addWidget(closeGroup);

  auto* writeGroup = new QGroupBox(Text(IDS_WR_WRITE_GROUP));
  auto* writeLayout = new QVBoxLayout(writeGroup);
  // In the order of the template: Write, after Quick Test, after Full Test, Quick Test, Full Test.
  const struct {
    int option;
    int text;
    const char* name;
  } writes[5] = {{kWrite, IDS_WR_WRITE, "write"},
                 {kWriteAfterQuick, IDS_WR_AFTER_QUICK, "writeAfterQuickTest"},
                 {kWriteAfterFull, IDS_WR_AFTER_FULL, "writeAfterFullTest"},
                 {kQuickTest, IDS_WR_QUICK, "quickTest"},
                 {kFullTest, IDS_WR_FULL, "fullTest"}};
  for (const auto& w : writes) {
    auto* radio = new QRadioButton(Text(w.text));
    radio->setObjectName(QString::fromLatin1(w.name));
    writeRadios_[w.option] = radio;
    writeLayout->addWidget(radio);
    const int option = w.option;
    connect(radio, &QRadioButton::clicked, this, [this, option] {
      writeOption_ = option;
      UpdateControls();
    });
  }
  main->addWidget(writeGroup);

  auto* buttons = new QVBoxLayout;
  start_ = new QPushButton(Text(IDS_BTN_START));
  start_->setObjectName(QStringLiteral("start"));
  start_->setDefault(true);
  cancel_ = new QPushButton(Text(IDS_BTN_CANCEL));
  cancel_->setObjectName(QStringLiteral("cancel"));
  refresh_ = new QPushButton(Text(IDS_BTN_REFRESH));
  refresh_->setObjectName(QStringLiteral("refresh"));
  auto* help = new QPushButton(Text(IDS_BTN_HELP));
  help->setObjectName(QStringLiteral("help"));
  for (QPushButton* b : {start_, cancel_, refresh_, help}) buttons->addWidget(b);
  buttons->addStretch(1);
  outer->addLayout(buttons);

  connect(start_, &QPushButton::clicked, this, &CWriteCdrDlg::OnStart);
  connect(cancel_, &QPushButton::clicked, this, &CWriteCdrDlg::reject);
  connect(refresh_, &QPushButton::clicked, this, &CWriteCdrDlg::OnRefresh);
  connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
  connect(dao_, &QCheckBox::clicked, this, [this](bool on) { SetDiscAtOnce(on); });
  connect(temp_, &QCheckBox::clicked, this, [this](bool on) {
    useTempImage_ = on;
    UpdateControls();
  });
  setMinimumWidth(520);
}

QString CWriteCdrDlg::Status() const { return status_->text(); }
QString CWriteCdrDlg::DiscType() const { return discType_->text(); }
QString CWriteCdrDlg::Source() const { return source_->text(); }
QString CWriteCdrDlg::ModeBlockSize() const { return mode_->text(); }

void CWriteCdrDlg::SetStatus(const QString& text) {
  status_->setText(text);
  status_->deselect();
  status_->setCursorPosition(0);
  status_->repaint();
}

void CWriteCdrDlg::reject() {
  // No way out while a recording runs (Cancel is disabled then, and so is Escape).
  if (recording_) return;
  QDialog::reject();
}

void CWriteCdrDlg::OnInitDialog() {
  writeOption_ = kWriteAfterQuick;
  FillInformation(true);
}

void CWriteCdrDlg::OnRefresh() { FillInformation(false); }

void CWriteCdrDlg::FillInformation(bool full) {
  _zezSessionProp_t session{};
  zezGetSessionProp(0, &session);
  _zezTrackProp_t track{};
  char path[kPathBuffer] = {};
  track.lpszSource = path;
  const bool hasTrack = zezGetTrackProp(0, &track, sizeof path) == 0;
  closeOption_ = session.dwCloseMode <= uint32_t(kCloseDisc) ? static_cast<int>(session.dwCloseMode)
                                                             : int(kCloseDisc);
  leaveOpenNotAllowed_ = false;
  closeRadios_[kLeaveOpen]->setEnabled(true);
  dao_->setEnabled(true);
  temp_->setEnabled(true);

  bool switchDaoOn = false;
  switch (session.eMode) {
    case DM_AUDIO:
      discType_->setText(Text(IDS_DT_AUDIO));
      if (closeOption_ == kCloseSession) closeOption_ = kLeaveOpen;
      switchDaoOn = full;
      break;
    case DM_CDROM:
      leaveOpenNotAllowed_ = true;
      discType_->setText(Text(IDS_DT_CDROM));
      closeRadios_[kLeaveOpen]->setEnabled(false);
      if (closeOption_ == kLeaveOpen) closeOption_ = kCloseSession;
      dao_->setEnabled(false);
      break;
    case DM_MIXED:
      discType_->setText(Text(IDS_DT_MIXED));
      switchDaoOn = full;
      break;
    case DM_XA:
      discType_->setText(Text(IDS_DT_XA));
      switchDaoOn = full;
      break;
    case DM_EXTRA:
      discType_->setText(Text(IDS_DT_EXTRA));
      break;
    default:
      break;
  }

  mode_->setText(hasTrack ? ModeBlockText(track.bMode, track.eBlkSize) : QString());
  track0IsTree_ = false;
  if (hasTrack && track.eSource == TS_TREE) {
    source_->setText(Text(IDS_INDEX_FILING_SYSTEM));
    track0IsTree_ = true;
    dao_->setEnabled(false);
  } else {
    source_->setText(hasTrack ? QString::fromLocal8Bit(path) : QString());
    temp_->setEnabled(false);
  }
  if (discAtOnce_) {
    // A refresh keeps disc-at-once on; the close option it forces stays forced.
    savedCloseOption_ = closeOption_;
    closeOption_ = kCloseDisc;
  }
  if (switchDaoOn && !discAtOnce_) SetDiscAtOnce(true);
  if (full && track0IsTree_ && Seams().trackProperties) {
    // The data track's properties come first; their answer does not matter.
    Seams().trackProperties(frame_, 0);
  }
  if (full) {
    speed_->clear();
    speed_->addItem(Text(IDS_WR_1X));
    speed_->addItem(Text(IDS_WR_2X));
    speed_->setCurrentIndex(
        hasTrack && track.bWriteSpeed >= 1 && track.bWriteSpeed <= 2 ? track.bWriteSpeed - 1 : -1);
  }
  if (!noProgress_->isChecked()) progress_->setValue(0);
  UpdateControls();
  CheckDrive();
}

void CWriteCdrDlg::SetDiscAtOnce(bool on) {
  if (on && !discAtOnce_) {
    savedCloseOption_ = closeOption_;
    closeOption_ = kCloseDisc;
  } else if (!on && discAtOnce_) {
    closeOption_ = savedCloseOption_;
  }
  discAtOnce_ = on;
  UpdateControls();
}

void CWriteCdrDlg::UpdateControls() {
  closeRadios_[kLeaveOpen]->setEnabled(!discAtOnce_ && !leaveOpenNotAllowed_);
  closeRadios_[kCloseSession]->setEnabled(!discAtOnce_);
  closeRadios_[closeOption_]->setChecked(true);
  writeRadios_[writeOption_]->setChecked(true);
  dao_->setChecked(discAtOnce_);
  temp_->setChecked(useTempImage_);
}

bool CWriteCdrDlg::CheckDrive() {
  SetStatus(QString());
  const int ready = vcdrTestUnitReady();
  switch (ready) {
    case 0:
      SetStatus(Text(IDS_DRV_READY));
      break;
    case 100:
      SetStatus(Text(IDS_DRV_NOT_READY));
      break;
    case 102:
      SetStatus(Text(IDS_DRV_NO_CD));
      break;
    default:
      break;
  }
  if (ready != 0) QApplication::beep();
  return ready == 0;
}

void CWriteCdrDlg::OnStart() {
  vcdrTestUnitReady();
  int refused = 0;
  _cdrMedium_t medium{};
  if (cdrGetMedium(&medium) != CDR_OK) {
    refused = kRefuseGeneral;
  } else if (medium.bNotCdr != 0) {
    refused = kRefuseNoCd;
  } else if (medium.bAppendable == 0) {
    refused = kRefuseNotWritable;
  }
  if (refused == 0 && dwhost::PlatformKind() == dwhost::kPlatformWin95 &&
      CheckAutoInsertNotification(1) == 1) {
    ShowMessage(RawText(IDS_WR_AUTO_INSERT), Text(IDS_APP_NAME), MB_OK | MB_ICONEXCLAMATION);
    refused = kRefuseCancelled;
  }
  char path[4096] = {};
  tempPath_ = zezGetTempImagePath(path, sizeof path) > 0 ? QString::fromLocal8Bit(path) : QString();
  tempImageWritten_ = false;
  if (refused != 0) {
    switch (refused) {
      case kRefuseCancelled:
        SetStatus(Text(IDS_WR_CANCELLED));
        break;
      case kRefuseGeneral:
        SetStatus(Text(IDS_DRV_GENERAL_ERROR));
        break;
      case kRefuseNotWritable:
        SetStatus(Text(IDS_DRV_NOT_WRITABLE));
        break;
      default:
        SetStatus(Text(IDS_DRV_NO_CD));
        break;
    }
    return;
  }

  recording_ = true;
  cancel_->setEnabled(false);
  if (!noProgress_->isChecked()) progress_->setValue(0);
  if (useTempImage_ && track0IsTree_ && !tempPath_.isEmpty()) tempImageWritten_ = WriteTempImage();

  switch (writeOption_) {
    case kQuickTest:
      RecordOnce(ZEZ_TEST_QUICK);
      break;
    case kFullTest:
      RecordOnce(ZEZ_TEST_FULL);
      break;
    case kWrite:
      RecordOnce(ZEZ_TEST_OFF);
      break;
    case kWriteAfterFull:
      if (RecordOnce(ZEZ_TEST_FULL) == 0 && CheckDrive()) RecordOnce(ZEZ_TEST_OFF);
      break;
    case kWriteAfterQuick:
    default:
      if (RecordOnce(ZEZ_TEST_QUICK) == 0 && CheckDrive()) RecordOnce(ZEZ_TEST_OFF);
      break;
  }

  cancel_->setEnabled(true);
  recording_ = false;
  QApplication::beep();
  if (tempImageWritten_) QFile::remove(tempPath_);
  tempImageWritten_ = false;
  frame_.FinishBackgroundOperation();
}

bool CWriteCdrDlg::WriteTempImage() {
  CTreeView* tree = frame_.TreePane();
  const int treeTrack = tree != nullptr ? tree->TreeTrackIndex() : -1;
  QtProgressCtrl progress(noProgress_->isChecked() ? nullptr : progress_);
  QtEdit status(status_);
  const int result = vfsWriteIso(treeTrack, tempPath_.toLocal8Bit().constData(),
                                 noProgress_->isChecked() ? nullptr : &progress, &status);
  if (result == 0) return true;
  const QString caption = Text(IDS_WRITE_ISO);
  const unsigned style = MB_OK | MB_ICONEXCLAMATION;
  switch (result) {
    case 1:
      ShowMessage(Text(IDS_INVALID_PARAMETER), caption, style);
      break;
    case 9:
      ShowMessage(Text(IDS_FAIL_OPEN_FILE, tempPath_), caption, style);
      break;
    case 10:
      // The working directory's drive: on this system the folder that holds the image.
      ShowMessage(Text(IDS_WR_TEMP_NO_SPACE, QFileInfo(tempPath_).absolutePath()), caption, style);
      break;
    case 110:
      ShowMessage(Text(IDS_FAIL_CREATE_FILE, tempPath_), caption, style);
      break;
    case 20:
      break;  // no message
    default:
      ShowMessage(Text(IDS_ISO_FAILED_OTHER, QString::number(result)), caption, style);
      break;
  }
  QFile::remove(tempPath_);
  return false;
}

int CWriteCdrDlg::RecordOnce(unsigned char testMode) {
  CBusyCursor busy(this);
  if (!CheckDrive()) return kNotRecorded;
  const uint32_t total = zezGetTotalBlk();
  uint32_t capacity = 0;
  uint32_t second = 0;
  cdrGetCapacity(&capacity, &second);
  uint8_t address[4] = {};
  cdrGetFirstWritableAddr(0, 0, 1, address);
  const uint32_t firstWritable = vcdrConvertAddress(address);
  // In 64 bits: a medium whose first writable address lies behind its capacity has no room.
  if (int64_t(total) + kPregapBlocks > int64_t(capacity) - int64_t(firstWritable)) {
    ShowMessage(RawText(IDS_SPACE_NOT_ENOUGH), Text(IDS_APP_NAME),
                MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL | MB_SETFOREGROUND);
    return kNotRecorded;
  }
  const uint32_t endBlock = firstWritable + total + kPregapBlocks;
  _zezSessionProp_t session{};
  zezGetSessionProp(0, &session);
  session.dwCloseMode = static_cast<uint32_t>(closeOption_);
  zezSetSessionProp(0, &session);

  const bool withProgress = !noProgress_->isChecked();
  QtProgressCtrl progress(withProgress ? progress_ : nullptr);
  QtEdit status(status_);
  QtEdit sourceBox(source_);
  QtEdit modeBox(mode_);
  const int speed = speed_->currentIndex() >= 0 ? speed_->currentIndex() + 1 : 2;
  cdrSetWrSp(static_cast<uint32_t>(speed));
  if (onRecordingStarts != nullptr) onRecordingStarts(*this);
  uint32_t details = 0;
  const int result = zezBurnIt(nullptr, &details, endBlock, speed, testMode, discAtOnce_ ? 1 : 0,
                               tempImageWritten_ ? 1 : 0, writeOption_, copy_->isChecked() ? 1 : 0,
                               withProgress ? &progress : nullptr, &status, &sourceBox, &modeBox);
  QString text = ResultText(result, speed);
  const bool showCode = details != 0 && result != 0 && result != 20 && result != 21 &&
                        result != 26 && result != 105 && result != 109 && result != 201;
  if (showCode) text += RawText(IDS_DRV_CODE).arg(details >> 8 & 0xFFu).arg(details & 0xFFu);
  SetStatus(text);
  return result;
}

QString CWriteCdrDlg::ResultText(int result, int speed) const {
  switch (result) {
    case 0:
      if (writeOption_ == kFullTest) return Text(IDS_WR_FULL_OK);
      if (writeOption_ == kQuickTest) return Text(IDS_WR_QUICK_OK);
      return Text(IDS_DRV_COMPLETED);
    case 10:
      return RawText(IDS_WR_DISK_SPACE);
    case 20:
      return Text(IDS_WR_FAIL_OPEN);
    case 21:
    case 105:
      return Text(speed == 1 ? IDS_WR_SLOW_1X : IDS_WR_SLOW_2X);
    case 26:
      return Text(IDS_WR_DAO_BLANK);
    case 106:
      return Text(IDS_DRV_CLOSE_FAILED);
    case 107:
      return Text(IDS_WR_WRITE_PARA);
    case 109:
      return Text(IDS_DRV_NOT_WRITABLE);
    case 199:
      return Text(IDS_DRV_GENERAL_ERROR);
    case 201:
      return Text(IDS_WR_CANCELLED);
    default:
      return Text(IDS_WR_APP_ERROR);
  }
}
