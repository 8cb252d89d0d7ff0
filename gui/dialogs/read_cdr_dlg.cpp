// CReadCdrDlg (see read_cdr_dlg.h).
#include "read_cdr_dlg.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include <dwdrive.h>
#include <dwlayout.h>

#include "dwjobs/disc_jobs.h"
#include "dwjobs/drive_check.h"
#include "dwjobs/texts.h"

#include "app/busy_cursor.h"
#include "app/file_dialogs.h"
#include "app/modal_host.h"
#include "app/qt_host.h"
#include "app/work_input.h"
#include "res/app_icons.h"
#include "res/drive_strings.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

// Each tree item carries its image number under this role. OnSelectionChanged reads it back to
// tell the disc, a session, an audio track and a data track apart, so the number is more than a
// choice of icon.
constexpr int kImageRole = Qt::UserRole;
// While playing_ is set, any other audio status makes OnTimer end the playing state.
constexpr uint8_t kAudioPlaying = 0x11;

// A message text's "\r\n" marks as the information box shows them.
QString Lines(const QString& raw) {
  QString text = raw;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return text;
}

// The "%s %d" item text and the number read back from it.
QString ItemText(const QString& label, int number) {
  // The format must hold both marks. "%s" is filled first, so a label that itself held "%d" would
  // receive the number. The number must stay last, after a space, because NumberFromText reads it
  // back from there.
  QString text = RawText(IDS_RD_ITEM_FORMAT);
  text.replace(text.indexOf(QLatin1String("%s")), 2, label);
  text.replace(text.indexOf(QLatin1String("%d")), 2, QString::number(number));
  return text;
}

// Takes what follows the last space: "Session 12" gives 12. A text without a space, or with no
// number after it, gives 0, which FindItem uses to mean the disc or a whole session.
int NumberFromText(const QString& text) {
  const int space = text.lastIndexOf(QLatin1Char(' '));
  return space >= 0 ? text.mid(space + 1).toInt() : 0;
}

QIcon ImageIcon(int image) {
  QStyle* style = QApplication::style();
  switch (image) {
    case CReadCdrDlg::kImageRoot:
      return style->standardIcon(QStyle::SP_DriveCDIcon);
    case CReadCdrDlg::kImageSession:
      return style->standardIcon(QStyle::SP_DirIcon);
    case CReadCdrDlg::kImageAudio:
      return style->standardIcon(QStyle::SP_MediaVolume);
    default:
      return style->standardIcon(QStyle::SP_FileIcon);
  }
}

}  // namespace

// Builds the form only; the disc is not read here. The first timer tick does that, so the dialog
// does not have to wait for the drive before it is constructed.
CReadCdrDlg::CReadCdrDlg(int positionForm, bool layoutHasTree, QWidget* parent)
    : QDialog(parent), positionForm_(positionForm), layoutHasTree_(layoutHasTree) {
  setObjectName(QStringLiteral("readCdrDialog"));
  setWindowTitle(Text(IDS_RD_CAPTION));
  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(Text(IDS_RD_TOC)));
  tree_ = new QTreeWidget;
  tree_->setObjectName(QStringLiteral("toc"));
  tree_->setHeaderHidden(true);
  tree_->setMinimumSize(190, 230);
  left->addWidget(tree_, 1);
  body->addLayout(left, 2);

  auto* middle = new QVBoxLayout;
  middle->addWidget(new QLabel(Text(IDS_RD_INFORMATION)));
  info_ = new QPlainTextEdit;
  info_->setObjectName(QStringLiteral("information"));
  info_->setReadOnly(true);
  info_->setMinimumWidth(250);
  middle->addWidget(info_, 1);
  body->addLayout(middle, 3);

  auto* buttons = new QVBoxLayout;
  auto* icon = new QLabel;
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  icon->setAlignment(Qt::AlignHCenter);
  buttons->addWidget(icon);
  auto button = [&](int text, const char* name) {
    auto* b = new QPushButton(Text(text));
    b->setObjectName(QString::fromLatin1(name));
    buttons->addWidget(b);
    return b;
  };
  play_ = button(IDS_READ_PLAY, "play");
  load_ = button(IDS_RD_LOAD, "load");
  copy_ = button(IDS_RD_COPY, "copy");
  refresh_ = button(IDS_BTN_REFRESH, "refresh");
  cancel_ = button(IDS_BTN_CANCEL, "cancel");
  buttons->addStretch(1);
  body->addLayout(buttons);
  outer->addLayout(body, 1);

  status_ = new QLineEdit;
  status_->setObjectName(QStringLiteral("status"));
  status_->setReadOnly(true);
  outer->addWidget(status_);
  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("progress"));
  progress_->setTextVisible(false);
  progress_->hide();
  outer->addWidget(progress_);

  // These three depend on the selected node, so they stay off until ShowInformation finds a track.
  play_->setEnabled(false);
  load_->setEnabled(false);
  copy_->setEnabled(false);
  connect(play_, &QPushButton::clicked, this, &CReadCdrDlg::OnPlay);
  connect(load_, &QPushButton::clicked, this, &CReadCdrDlg::OnLoad);
  connect(copy_, &QPushButton::clicked, this, &CReadCdrDlg::OnCopy);
  connect(refresh_, &QPushButton::clicked, this, &CReadCdrDlg::OnRefresh);
  connect(cancel_, &QPushButton::clicked, this, &CReadCdrDlg::reject);
  // Cancel and Escape close the dialog and stop a running copy.
  MarkLiveDuringWork(cancel_);
  MarkEscapeLiveDuringWork(this);
  // The current item can become null when the tree loses its items; that is not a selection and is
  // ignored.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item != nullptr) OnSelectionChanged();
  });
  // Supplies the window handle that OnCopy hands to CopyTrack, so it must exist before the first
  // copy.
  window_ = std::make_unique<QtWindow>(nullptr);
  timer_ = startTimer(kTimerMs);
  resize(600, 340);
}

// reject() has already cleared timer_, but a close through OnLoad has not, so the timer is killed
// here. Playback is also stopped here, since neither way of closing stops it.
CReadCdrDlg::~CReadCdrDlg() {
  if (timer_ != 0) killTimer(timer_);
  if (playing_) cdrStopUnit(0);
}

int CReadCdrDlg::DoModal() { return RunModal(*this); }

QString CReadCdrDlg::Status() const { return status_->text(); }
QString CReadCdrDlg::Information() const { return info_->toPlainText(); }

// Repaints at once, because the callers often start long work next and the new text would
// otherwise wait for the event loop.
void CReadCdrDlg::SetStatus(const QString& text) {
  status_->setText(text);
  status_->repaint();
}

// Gives true only when the check returns 0. Its message, if any, goes to the status line, and an
// empty one leaves the line as it was. The actions that use the drive call this first and give up
// on false.
bool CReadCdrDlg::CheckDrive() {
  std::string status;
  const int ready = dwjobs::CheckDrive(&status, dwjobs::text::kNoCdInsertedRefresh);
  if (!status.empty()) SetStatus(QString::fromStdString(status));
  if (ready != 0) QApplication::beep();
  return ready == 0;
}

void CReadCdrDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_) OnTimer();
}

void CReadCdrDlg::OnTimer() {
  if (!firstRefreshDone_) {
    // Set before the call, so a tick that arrives while the disc is being read cannot start a
    // second read. A drive that is not ready is therefore not tried again by the timer; the user
    // presses Refresh.
    firstRefreshDone_ = true;
    OnRefresh();
  }
  if (playing_) {
    _cdrSubChannel_t sub{};
    // Notices a track that ended by itself. A failed sub-channel read proves nothing, so the
    // playing state is kept until a later tick.
    if (cdrGetSubChannel(1, &sub) == CDR_OK && sub.bAudioStatus != kAudioPlaying) {
      playing_ = false;
      play_->setText(Text(IDS_READ_PLAY));
      copy_->setEnabled(true);
      refresh_->setEnabled(true);
    }
  }
}

// A null parent makes a top-level item, and a negative number leaves the label bare, as the disc's
// root needs.
QTreeWidgetItem* CReadCdrDlg::AddItem(QTreeWidgetItem* parent, const QString& label, int number,
                                      int image) {
  auto* item = parent == nullptr ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(parent);
  item->setText(0, number < 0 ? label : ItemText(label, number));
  item->setIcon(0, ImageIcon(image));
  item->setData(0, kImageRole, image);
  return item;
}

// Matches the numbers shown in the item texts, not child positions. Session 0 gives the root,
// track 0 the session itself; an empty tree or an unknown number gives nullptr.
QTreeWidgetItem* CReadCdrDlg::FindItem(int session, int track) const {
  QTreeWidgetItem* root = tree_->topLevelItemCount() > 0 ? tree_->topLevelItem(0) : nullptr;
  if (root == nullptr) return nullptr;
  if (session == 0) return root;
  for (int s = 0; s < root->childCount(); ++s) {
    QTreeWidgetItem* item = root->child(s);
    if (NumberFromText(item->text(0)) != session) continue;
    if (track == 0) return item;
    for (int t = 0; t < item->childCount(); ++t) {
      if (NumberFromText(item->child(t)->text(0)) == track) return item->child(t);
    }
  }
  return nullptr;
}

void CReadCdrDlg::OnRefresh() {
  // A failed check leaves the old tree, report and buttons untouched.
  if (!CheckDrive()) return;
  progress_->show();
  progress_->reset();
  tree_->setUpdatesEnabled(false);
  {
    // Clearing must not report a selection change, since report_ still describes the previous disc
    // at this point.
    const QSignalBlocker quiet(tree_);
    tree_->clear();
  }
  SetStatus(Text(IDS_RD_READING));
  for (QPushButton* b : {play_, load_, copy_, refresh_}) b->setEnabled(false);
  bool readError = false;
  ReadDisc(readError);
  progress_->hide();
  refresh_->setEnabled(true);
  if (QTreeWidgetItem* root = FindItem(0)) {
    root->setExpanded(true);
    tree_->setCurrentItem(root);
    // Called directly as well, so the information text is rebuilt from the new report even if the
    // tree signals no change of the current item.
    OnSelectionChanged();
  }
  tree_->setUpdatesEnabled(true);
  tree_->setFocus();
  // Comes last because it replaces the "reading" text: an empty line means the read succeeded.
  SetStatus(readError ? Text(IDS_RD_READ_FAILED) : QString());
}

void CReadCdrDlg::ReadDisc(bool& readError) {
  // The root is added before the read, so the tree has a node to select even if no session is
  // found.
  QTreeWidgetItem* root = AddItem(nullptr, Text(IDS_READ_CD), -1, kImageRoot);
  QtProgressCtrl progress(progress_);
  report_ = dwjobs::ReadDiscReport(&progress);
  readError = report_.readError;
  loadable_ = false;
  for (const dwjobs::DiscSession& session : report_.sessionList) {
    QTreeWidgetItem* item = AddItem(root, Text(IDS_READ_SESSION), session.number, kImageSession);
    // Tracks run from firstTrack for count numbers: first 3 and count 2 give tracks 3 and 4. A
    // number the report has no track for gets no item.
    for (int i = session.firstTrack; i < session.firstTrack + session.count; ++i) {
      if (const dwjobs::DiscTrack* track = report_.Track(i))
        AddItem(item, Text(IDS_READ_TRACK), i, track->IsAudio() ? kImageAudio : kImageData);
    }
  }
}

// selected_ holds a session number while a session node is current, so the result is meaningful
// only for a track node. ShowInformation checks the image before using it.
const dwjobs::DiscTrack* CReadCdrDlg::SelectedTrack() const { return report_.Track(selected_); }

void CReadCdrDlg::SetCopyButtons(bool enabled) {
  const dwjobs::DiscTrack* track = SelectedTrack();
  const bool audio = track != nullptr && track->IsAudio();
  copy_->setEnabled(enabled);
  refresh_->setEnabled(enabled);
  play_->setEnabled(enabled && audio);
  load_->setEnabled(enabled && !audio && loadable_ && report_.appendable);
}

// Leaves Copy and Refresh disabled; both callers switch them back on afterwards.
void CReadCdrDlg::StopPlay() {
  if (!playing_) return;
  cdrStopUnit(0);
  play_->setText(Text(IDS_READ_PLAY));
  playing_ = false;
}

void CReadCdrDlg::OnSelectionChanged() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (item == nullptr) return;
  const int image = item->data(0, kImageRole).toInt();
  // The root has no number in its text and is stored as 0.
  selected_ = image == kImageRoot ? 0 : NumberFromText(item->text(0));
  if (playing_) {
    StopPlay();
    copy_->setEnabled(true);
    refresh_->setEnabled(true);
  }
  // Everything goes off first, then ShowInformation enables what suits the node. The disc and
  // session nodes leave all three off.
  play_->setEnabled(false);
  load_->setEnabled(false);
  copy_->setEnabled(false);
  ShowInformation(image);
}

void CReadCdrDlg::ShowInformation(int image) {
  std::string text;
  const dwjobs::DiscTrack* track = SelectedTrack();
  switch (image) {
    case kImageRoot:
      text = dwjobs::DiscText(report_, positionForm_);
      break;
    case kImageSession:
      if (const dwjobs::DiscSession* session = report_.Session(selected_))
        text = dwjobs::SessionText(*session, positionForm_);
      break;
    case kImageAudio:
    case kImageData:
      // A track the report does not know shows an empty text and enables nothing.
      if (track == nullptr) break;
      text = dwjobs::TrackText(*track, positionForm_);
      copy_->setEnabled(true);
      if (track->mode == TM_MODE1) loadable_ = true;
      if (image == kImageAudio)
        play_->setEnabled(true);
      else
        load_->setEnabled(loadable_ && report_.appendable);
      break;
    default:
      break;
  }
  info_->setPlainText(Lines(QString::fromStdString(text)));
}

void CReadCdrDlg::OnPlay() {
  if (!CheckDrive()) return;
  // One button both starts and stops, and playing_ decides which.
  if (playing_) {
    StopPlay();
    copy_->setEnabled(true);
    refresh_->setEnabled(true);
    return;
  }
  const dwjobs::DiscTrack* track = SelectedTrack();
  // If playing fails to start, the button text and the other buttons stay as they are. On success,
  // playing_ makes OnTimer watch for the end of the track.
  if (track != nullptr && dwjobs::PlayTrack(*track) == CDR_OK) {
    play_->setText(Text(IDS_READ_STOP));
    copy_->setEnabled(false);
    refresh_->setEnabled(false);
    playing_ = true;
  }
}

void CReadCdrDlg::OnCopy() {
  if (!CheckDrive()) return;
  const dwjobs::DiscTrack* selected = SelectedTrack();
  if (selected == nullptr) return;
  // A copy of the record, so the work below does not depend on report_ staying unchanged while the
  // file dialog and the copying run.
  const dwjobs::DiscTrack track = *selected;
  const bool audio = track.IsAudio();
  FileDialogSpec spec;
  spec.objectName = QStringLiteral("copyTrackDialog");
  spec.title = Text(IDS_RD_COPY_TITLE);
  spec.save = true;
  spec.defaultExtension = audio ? QStringLiteral("wav") : QStringLiteral("iso");
  spec.defaultName =
      RawText(IDS_RD_COPY_NAME).replace(QLatin1String("%d"), QString::number(selected_));
  // Modes 0 to 4 pick consecutive string ids, so mode 2 uses IDS_RD_FILTER_0 + 2 and those ids
  // must stay in sequence. A higher mode falls back to IDS_RD_FILTER_1.
  spec.filter = RawText(track.mode <= 4 ? IDS_RD_FILTER_0 + track.mode : IDS_RD_FILTER_1);
  const QString path = RunFileDialog(spec);
  if (path.isEmpty()) return;

  SetStatus(Text(IDS_RD_COPYING));
  int result = 0;
  uint32_t details = 0;
  {
    CBusyCursor busy(this);
    progress_->show();
    cancel_->setEnabled(false);
    for (QPushButton* b : {play_, load_, copy_, refresh_}) b->setEnabled(false);
    QtProgressCtrl progress(progress_);
    // The bar needs the track length and the block size of the chosen file form before copying
    // starts. The path is converted the same way for both calls.
    progress.SetWorkBlocks(track.length,
                           dwjobs::CopyFormFor(track, path.toLocal8Bit().toStdString()).blockSize);
    result = dwjobs::CopyTrack(track, path.toLocal8Bit().toStdString(), window_->Handle(),
                               &progress, &details);
    cancel_->setEnabled(true);
    progress_->hide();
    // Works the buttons out from the selected track again, as not all of them apply to it.
    SetCopyButtons(true);
  }
  SetStatus(QString::fromStdString(dwjobs::CopyResultText(result, details)));
}

// Ends without reject(), and selected_ keeps the track number for the caller to read.
void CReadCdrDlg::OnLoad() { done(kLoadResult); }

void CReadCdrDlg::reject() {
  // Stops the ticks so that none polls the drive or starts the first read after closing. The zero
  // keeps the destructor from killing the timer again.
  if (timer_ != 0) killTimer(timer_);
  timer_ = 0;
  // Also stops a running copy, which then reports that the user cancelled.
  zezEnableBkground(0);
  QDialog::reject();
}
