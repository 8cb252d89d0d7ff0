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

#include <optional>

#include "dwjobs/disc_compare.h"
#include "dwjobs/drive_check.h"
#include "dwjobs/texts.h"

#include "app/auto_insert.h"
#include "app/busy_cursor.h"
#include "app/help.h"
#include "app/modal_host.h"
#include "app/qt_host.h"
#include "app/work_input.h"
#include "frame/dialog_seams.h"
#include "frame/main_frame.h"
#include "panes/tree_view.h"
#include "res/app_icons.h"
#include "res/drive_strings.h"
#include "res/own_strings.h"
#include "res/string_table.h"

using namespace dwgui;

// Records the layout to CD-R and, if asked, compares the disc with it afterwards. FillInformation
// reads the layout into members such as closeOption_ and discAtOnce_, the click handlers change
// those members, and UpdateControls copies them to the widgets. OnStart checks the medium, may
// write a temporary image, and gives Choices and a PassView to dwjobs::RecordPasses, which reports
// back through that view. While events are delivered during the work, recording_ and comparing_
// tell reject what Cancel and Escape may do.
void (*CWriteCdrDlg::onRecordingStarts)(CWriteCdrDlg& dialog) = nullptr;

namespace {

constexpr unsigned kHelpTopic = 57;
constexpr int kPathBuffer = 256;

// Bytes of the layout's blocks, for the speed in the figures (audio blocks hold 2352 bytes).
unsigned LayoutBlockBytes() {
  _zezSessionProp_t session{};
  zezGetSessionProp(0, &session);
  // Every mode other than audio counts as 2048, so 1000 blocks are 2,048,000 bytes, or 2,352,000
  // for audio.
  return session.eMode == DM_AUDIO ? 2352 : 2048;
}

}  // namespace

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
  // Off whenever the dialog opens, as its other choices are.
  verify_ = new QCheckBox(Text(IDS_WR_VERIFY_AFTER));
  verify_->setObjectName(QStringLiteral("verifyAfterWriting"));
  auto* speedRow = new QHBoxLayout;
  auto* speedLabel = new QLabel(Text(IDS_WR_SPEED));
  speed_ = new QComboBox;
  speed_->setObjectName(QStringLiteral("speed"));
  speedLabel->setBuddy(speed_);
  speedRow->addWidget(speedLabel);
  speedRow->addWidget(speed_);
  speedRow->addStretch(1);
  checks->addLayout(speedRow);
  for (QCheckBox* box : {noProgress_, copy_, dao_, temp_, verify_}) checks->addWidget(box);
  checks->addStretch(1);
  options->addLayout(checks);

  auto* closeGroup = new QGroupBox(Text(IDS_WR_CLOSE_GROUP));
  auto* closeLayout = new QVBoxLayout(closeGroup);
  // closeOption_ is used as an index into closeRadios_, so this order must match the values of the
  // close options.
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
    // The table's order sets only the place on the screen. The button is stored under its option
    // value, which is how UpdateControls finds it.
    auto* radio = new QRadioButton(Text(w.text));
    radio->setObjectName(QString::fromLatin1(w.name));
    writeRadios_[w.option] = radio;
    writeLayout->addWidget(radio);
    // Copied for the handler to capture by value, because the table is gone by the time of a
    // click.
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
  // Escape reaches reject() too, so both ways out obey the same checks.
  connect(cancel_, &QPushButton::clicked, this, &CWriteCdrDlg::reject);
  // Cancel and Escape stop the comparison after a recording (reject() refuses during one).
  MarkLiveDuringWork(cancel_);
  MarkEscapeLiveDuringWork(this);
  connect(refresh_, &QPushButton::clicked, this, &CWriteCdrDlg::OnRefresh);
  connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
  // clicked comes only from the user, not from setChecked. UpdateControls can therefore tick this
  // box without entering SetDiscAtOnce again.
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

// Long texts are shown from their beginning, with nothing selected. The repaint is immediate
// because the callers often go straight into work that does not return to the event loop.
void CWriteCdrDlg::SetStatus(const QString& text) {
  status_->setText(text);
  status_->deselect();
  status_->setCursorPosition(0);
  status_->repaint();
}

void CWriteCdrDlg::reject() {
  // No way out while a recording runs (Cancel is disabled then, and so is Escape).
  if (recording_) return;
  // The comparison stops at its next batch and reports that the user cancelled; a Cancel
  // before it starts (the bar's first update delivers events) keeps it from starting.
  if (comparing_) {
    compareCancelled_ = true;
    zezEnableBkground(0);
    return;
  }
  QDialog::reject();
}

void CWriteCdrDlg::OnInitDialog() {
  // Set before FillInformation, which ends in UpdateControls, where this value indexes
  // writeRadios_.
  writeOption_ = kWriteAfterQuick;
  FillInformation(true);
}

// A refresh takes over the layout's close option again, but keeps the chosen speed, does not
// switch disc-at-once on by default and does not open the track properties.
void CWriteCdrDlg::OnRefresh() { FillInformation(false); }

void CWriteCdrDlg::FillInformation(bool full) {
  const dwjobs::RecordingLayout layout = dwjobs::ReadRecordingLayout();
  closeOption_ = static_cast<int>(layout.closeOption);
  leaveOpenNotAllowed_ = !layout.leaveOpenAllowed;
  closeRadios_[kLeaveOpen]->setEnabled(layout.leaveOpenAllowed);
  dao_->setEnabled(layout.daoAllowed);
  temp_->setEnabled(layout.treeFirst);
  discType_->setText(QString::fromStdString(layout.discType));
  mode_->setText(QString::fromStdString(layout.modeBlockSize));
  source_->setText(QString::fromLocal8Bit(layout.source.c_str()));
  track0IsTree_ = layout.treeFirst;
  // The layout's default counts only at opening, so a refresh cannot bring back disc-at-once after
  // the user has switched it off.
  const bool switchDaoOn = full && layout.daoDefault;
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
    // The list starts at 1x, so speed 1 is index 0 and speed 2 is index 1; Choices adds the one
    // back.
    speed_->setCurrentIndex(layout.speed - 1);
  }
  if (!noProgress_->isChecked()) progress_->setValue(0);
  UpdateControls();
  // The answer is not needed here; the call is made for the status text, and a drive that is not
  // ready does not stop the dialog.
  CheckDrive();
}

// Disc-at-once forces closing the disc, and the former choice returns when it is switched off:
// with close session (1) chosen, switching on saves 1 and sets close disc, and switching off
// restores 1. The tests against discAtOnce_ matter, because a second call with true would
// otherwise save the forced option over the user's.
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

// Works in one direction, from the members to the widgets, so handlers must change the member
// first and call this afterwards.
void CWriteCdrDlg::UpdateControls() {
  // Leaving the disc open needs both the layout's consent and disc-at-once off; closing the
  // session needs only the latter.
  closeRadios_[kLeaveOpen]->setEnabled(!discAtOnce_ && !leaveOpenNotAllowed_);
  closeRadios_[kCloseSession]->setEnabled(!discAtOnce_);
  closeRadios_[closeOption_]->setChecked(true);
  writeRadios_[writeOption_]->setChecked(true);
  dao_->setChecked(discAtOnce_);
  temp_->setChecked(useTempImage_);
}

bool CWriteCdrDlg::CheckDrive() {
  // Cleared first, so a code without a text below leaves an empty line rather than the previous
  // answer.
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
  // Any code other than 0 counts as not ready and beeps, including those that have no text.
  if (ready != 0) QApplication::beep();
  return ready == 0;
}

// The dialog's view of a pass: its bar and its three text boxes, the busy cursor.
class CWriteCdrDlg::PassView : public dwjobs::RecordingView {
 public:
  // With the progress display disabled the control wraps no bar, and Progress() hands out null as
  // well.
  explicit PassView(CWriteCdrDlg& dialog)
      : dialog_(dialog),
        progress_(dialog.noProgress_->isChecked() ? nullptr : dialog.progress_),
        status_(dialog.status_),
        source_(dialog.source_),
        mode_(dialog.mode_) {
    progress_.SetWorkBlocks(zezGetTotalBlk(), LayoutBlockBytes());
  }
  bool DriveReady() override { return dialog_.CheckDrive(); }
  CProgressCtrl* Progress() override {
    return dialog_.noProgress_->isChecked() ? nullptr : &progress_;
  }
  CEdit* StatusBox() override { return &status_; }
  CEdit* SourceBox() override { return &source_; }
  CEdit* ModeBox() override { return &mode_; }
  void PassStarts(unsigned char) override {
    // emplace ends a cursor still held from an earlier pass before it starts the new one.
    busy_.emplace(&dialog_);
    // An optional hook, null unless someone sets it; it runs after the busy cursor has been set up
    // and before the pass goes on.
    if (onRecordingStarts != nullptr) onRecordingStarts(dialog_);
  }
  void PassEnded(int result, const std::string& text) override {
    busy_.reset();
    // A pass that did not start has said why (drive check, space message).
    if (result != dwjobs::kNotRecorded) dialog_.SetStatus(QString::fromStdString(text));
  }

 private:
  CWriteCdrDlg& dialog_;
  QtProgressCtrl progress_;
  QtEdit status_, source_, mode_;
  // Holds a cursor only between PassStarts and PassEnded. If a pass ends without the second call,
  // the view's destruction still removes it.
  std::optional<CBusyCursor> busy_;
};

void CWriteCdrDlg::OnStart() {
  std::string refusal;
  int refused = dwjobs::CheckMediumForRecording(&refusal);
  // Asked only on Windows 95 and only when the medium check has passed, so a refused medium does
  // not bring up this message as well.
  if (refused == ZEZ_OK && dwhost::PlatformKind() == dwhost::kPlatformWin95 &&
      CheckAutoInsertNotification(1) == 1) {
    ShowMessage(RawText(IDS_WR_AUTO_INSERT), Text(IDS_APP_NAME), MB_OK | MB_ICONEXCLAMATION);
    // Treated as a cancelled recording, so it leaves by the same path as a refusal by the medium
    // check.
    refused = ZEZ_ANSWER_CANCEL;
    refusal = dwjobs::text::kCancelled;
  }
  char path[4096] = {};
  // An empty tempPath_ records that there is no path for an image, and the test further down then
  // skips writing one.
  tempPath_ = zezGetTempImagePath(path, sizeof path) > 0 ? QString::fromLocal8Bit(path) : QString();
  tempImageWritten_ = false;
  // Leaves before recording_ is set and Cancel is disabled, so nothing has to be undone.
  if (refused != ZEZ_OK) {
    SetStatus(QString::fromStdString(refusal));
    return;
  }

  // Set before the first step that can deliver events, so that Escape cannot close the dialog
  // under the running work.
  recording_ = true;
  cancel_->setEnabled(false);
  if (!noProgress_->isChecked()) progress_->setValue(0);
  // Needs the check box, a tree as first track and a path. The result goes to RecordPasses and
  // also decides whether there is a file to delete afterwards.
  if (useTempImage_ && track0IsTree_ && !tempPath_.isEmpty()) tempImageWritten_ = WriteTempImage();

  PassView view(*this);
  const int result = dwjobs::RecordPasses(Choices(), tempImageWritten_, view);
  // Clicks that came after the last look at the queue go the same way as those during the work.
  PumpWorkEvents();

  // Enabled only after the queue has been emptied, so a click made during the recording still
  // meets a disabled button.
  cancel_->setEnabled(true);
  recording_ = false;
  QApplication::beep();
  // Deletes the image only if this run wrote it; another file found under that path is left alone.
  if (tempImageWritten_) QFile::remove(tempPath_);
  tempImageWritten_ = false;
  // A test recording leaves the disc as it was: there is nothing to compare then.
  const bool wrote = writeOption_ != kQuickTest && writeOption_ != kFullTest;
  // The comparison follows only a successful real recording with the box ticked. The opening
  // choice, write after quick test, qualifies; a test alone does not. A pending quit skips it, so
  // the program can end without reading the disc.
  if (result == ZEZ_OK && wrote && verify_->isChecked() && !Pump().QuitPending()) VerifyDisc();
  // Comes after the comparison, when the work on the disc is over.
  frame_.FinishBackgroundOperation();
}

void CWriteCdrDlg::VerifyDisc() {
  // The recording ejected the disc: it is read back, then handed out again.
  cdrLoadDisc(0);
  if (!CheckDrive()) {
    // CheckDrive has just put its reason into the status line, and the message quotes it from
    // there.
    ShowMessage(Text(IDS_WR_VERIFY_FAILED, Status()), Text(IDS_APP_NAME), MB_OK | MB_ICONSTOP);
    return;
  }
  SetStatus(Text(IDS_WR_VERIFYING));
  dwjobs::CompareResult result;
  // Both flags are set before the progress control exists, because its first update can already
  // deliver a Cancel. Clearing compareCancelled_ any later would lose that click.
  comparing_ = true;
  compareCancelled_ = false;
  {
    // The block ends the progress control's life before the result is shown.
    QtProgressCtrl progress(noProgress_->isChecked() ? nullptr : progress_);
    progress.SetWorkBlocks(zezGetTotalBlk(), LayoutBlockBytes());
    if (compareCancelled_)
      result.outcome = dwjobs::CompareResult::kCancelled;
    else
      result = dwjobs::CompareDiscWithLayout(noProgress_->isChecked() ? nullptr : &progress);
    // Done while comparing_ is still true, so a late Cancel is taken as a stop of the comparison
    // and does not close the dialog.
    PumpWorkEvents();
  }
  comparing_ = false;
  // Placed ahead of the cancel test and the message box, so the disc comes out after a cancelled
  // comparison too and does not wait for the user's answer.
  cdrUnloadDisc(0);
  // A cancelled comparison says so in the status line only; the user who stopped it gets no box to
  // confirm.
  if (result.outcome == dwjobs::CompareResult::kCancelled) {
    SetStatus(QString::fromLatin1(dwjobs::text::kCancelled));
    return;
  }
  // Every outcome left other than equal is reported as a failure, with the reason inserted in the
  // text.
  const bool equal = result.outcome == dwjobs::CompareResult::kEqual;
  const QString text = Text(equal ? IDS_WR_VERIFIED : IDS_WR_VERIFY_FAILED,
                            QString::fromStdString(dwjobs::CompareResultText(result)));
  SetStatus(text);
  ShowMessage(text, Text(IDS_APP_NAME), MB_OK | (equal ? MB_ICONINFORMATION : MB_ICONSTOP));
}

bool CWriteCdrDlg::WriteTempImage() {
  CTreeView* tree = frame_.TreePane();
  // The image is made from the tree's track, whose index the tree pane knows; -1 stands for no
  // tree pane.
  const int treeTrack = tree != nullptr ? tree->TreeTrackIndex() : -1;
  QtProgressCtrl progress(noProgress_->isChecked() ? nullptr : progress_);
  _zezTrackProp_t track{};
  // The bar is scaled to this one track, not to the whole layout as for a recording, and counts
  // 2048 bytes a block. If the properties cannot be read the bar gets no scale.
  if (zezGetTrackProp(treeTrack, &track, 0) == 0) progress.SetWorkBlocks(track.dwLength, 2048);
  QtEdit status(status_);
  // The path is turned back into the local 8-bit encoding from which OnStart decoded it.
  return dwjobs::WriteTemporaryImage(treeTrack, tempPath_.toLocal8Bit().toStdString(),
                                     noProgress_->isChecked() ? nullptr : &progress, &status);
}

// Gathers the settings for RecordPasses, partly from members kept by the click handlers and partly
// straight from the widgets, so it must be called when the recording starts and not earlier.
dwjobs::RecordingChoices CWriteCdrDlg::Choices() const {
  dwjobs::RecordingChoices choices;
  choices.writeOption = writeOption_;
  choices.closeOption = static_cast<uint32_t>(closeOption_);
  choices.discAtOnce = discAtOnce_;
  choices.copyPermitted = copy_->isChecked();
  choices.tempImage = useTempImage_;
  // Index 0 is speed 1 and index 1 is speed 2; without a selected entry (index -1) the speed is 2.
  choices.speed = speed_->currentIndex() >= 0 ? speed_->currentIndex() + 1 : 2;
  return choices;
}
