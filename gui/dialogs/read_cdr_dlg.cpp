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

#include "app/busy_cursor.h"
#include "app/file_dialogs.h"
#include "app/format_position.h"
#include "app/modal_host.h"
#include "app/qt_host.h"
#include "res/app_icons.h"
#include "res/drive_strings.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

constexpr int kImageRole = Qt::UserRole;
constexpr int kNumberRole = Qt::UserRole + 1;
constexpr int kMaxTracks = 99;
constexpr int kBlocksPerMinute = 4500;
constexpr uint8_t kAudioPlaying = 0x11;
// Disc kinds (indices of the kind names).
enum DiscKind {
  kBlank = 0,
  kAudio = 1,
  kCdrom = 2,
  kMixed = 3,
  kXa = 4,
  kCdi = 5,
  kHybrid = 6,
  kExtra = 7
};

// A message text's "\r\n" marks as the information box shows them.
QString Lines(const QString& raw) {
  QString text = raw;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return text;
}

QString Format(int id, const QString& a) { return Lines(RawText(id)).arg(a); }
QString Format(int id, const QString& a, const QString& b) { return Lines(RawText(id)).arg(a, b); }

QString ModeName(int mode) {
  if (mode >= 0 && mode <= 3) return Text(IDS_MODE_LABEL_0 + mode);
  if (mode == 4) return Text(IDS_RD_MODE_AUDIO);
  return Text(IDS_RD_MODE_UNKNOWN);
}

// The "%s %d" item text and the number read back from it.
QString ItemText(const QString& label, int number) {
  QString text = RawText(IDS_RD_ITEM_FORMAT);
  text.replace(text.indexOf(QLatin1String("%s")), 2, label);
  text.replace(text.indexOf(QLatin1String("%d")), 2, QString::number(number));
  return text;
}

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

  play_->setEnabled(false);
  load_->setEnabled(false);
  copy_->setEnabled(false);
  connect(play_, &QPushButton::clicked, this, &CReadCdrDlg::OnPlay);
  connect(load_, &QPushButton::clicked, this, &CReadCdrDlg::OnLoad);
  connect(copy_, &QPushButton::clicked, this, &CReadCdrDlg::OnCopy);
  connect(refresh_, &QPushButton::clicked, this, &CReadCdrDlg::OnRefresh);
  connect(cancel_, &QPushButton::clicked, this, &CReadCdrDlg::reject);
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item != nullptr) OnSelectionChanged();
  });
  window_ = std::make_unique<QtWindow>(nullptr);
  timer_ = startTimer(kTimerMs);
  resize(600, 340);
}

CReadCdrDlg::~CReadCdrDlg() {
  if (timer_ != 0) killTimer(timer_);
  if (playing_) cdrStopUnit(0);
}

int CReadCdrDlg::DoModal() { return RunModal(*this); }

QString CReadCdrDlg::Status() const { return status_->text(); }
QString CReadCdrDlg::Information() const { return info_->toPlainText(); }

void CReadCdrDlg::SetStatus(const QString& text) {
  status_->setText(text);
  status_->repaint();
}

QString CReadCdrDlg::Position(int32_t position, bool absolute) const {
  return QString::fromStdString(FormatPosition(positionForm_, position, false, true, absolute));
}

bool CReadCdrDlg::CheckDrive() {
  const int ready = vcdrTestUnitReady();
  switch (ready) {
    case 0:
      SetStatus(Text(IDS_DRV_READY));
      break;
    case 100:
      SetStatus(Text(IDS_DRV_NOT_READY));
      break;
    case 102:
      SetStatus(Text(IDS_RD_NO_CD));
      break;
    default:
      break;
  }
  if (ready != 0) QApplication::beep();
  return ready == 0;
}

void CReadCdrDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_) OnTimer();
}

void CReadCdrDlg::OnTimer() {
  if (!firstRefreshDone_) {
    firstRefreshDone_ = true;
    OnRefresh();
  }
  if (playing_) {
    _cdrSubChannel_t sub{};
    if (cdrGetSubChannel(1, &sub) == CDR_OK && sub.bAudioStatus != kAudioPlaying) {
      playing_ = false;
      play_->setText(Text(IDS_READ_PLAY));
      copy_->setEnabled(true);
      refresh_->setEnabled(true);
    }
  }
}

QTreeWidgetItem* CReadCdrDlg::AddItem(QTreeWidgetItem* parent, const QString& label, int number,
                                      int image) {
  auto* item = parent == nullptr ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(parent);
  item->setText(0, number < 0 ? label : ItemText(label, number));
  item->setIcon(0, ImageIcon(image));
  item->setData(0, kImageRole, image);
  return item;
}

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
  if (!CheckDrive()) return;
  progress_->show();
  progress_->reset();
  tree_->setUpdatesEnabled(false);
  {
    const QSignalBlocker quiet(tree_);
    tree_->clear();
  }
  SetStatus(Text(IDS_RD_READING));
  for (QPushButton* b : {play_, load_, copy_, refresh_}) b->setEnabled(false);
  zezEnableBkground(1);
  bool readError = false;
  ReadDisc(readError);
  zezEnableBkground(0);
  progress_->hide();
  refresh_->setEnabled(true);
  if (QTreeWidgetItem* root = FindItem(0)) {
    root->setExpanded(true);
    tree_->setCurrentItem(root);
    OnSelectionChanged();
  }
  tree_->setUpdatesEnabled(true);
  tree_->setFocus();
  SetStatus(readError ? Text(IDS_RD_READ_FAILED) : QString());
}

void CReadCdrDlg::ReadDisc(bool& readError) {
  QTreeWidgetItem* root = AddItem(nullptr, Text(IDS_READ_CD), -1, kImageRoot);
  for (auto& s : sessionTable_) s = SessionEntry{};
  for (auto& t : trackTable_) t = TrackEntry{};
  used_ = free_ = 0;
  loadable_ = false;

  _cdrMedium_t medium{};
  if (cdrGetMedium(&medium) != CDR_OK) {
    readError = true;
    return;
  }
  if (medium.bDataKind == 0 && medium.bAudioKind == 0) {
    discKind_ = kBlank;
  } else if (medium.bAudioKind == 1) {
    discKind_ = kMixed;
  } else if (medium.bAudioKind == 2) {
    discKind_ = kAudio;
  } else if (medium.bDataKind == 1) {
    discKind_ = kCdrom;
  } else if (medium.bDataKind == 2) {
    discKind_ = kXa;
  } else {
    discKind_ = kCdi;
  }
  appendable_ = medium.bAppendable != 0;
  multiSession_ = medium.bMultiSession != 0;

  uint32_t capacity = 0, second = 0;
  cdrGetCapacity(&capacity, &second);
  const uint32_t c = capacity > 0 ? capacity - 1 : 0;
  const bool under70 = c / kBlocksPerMinute < 70;
  discSize_ =
      medium.bDiscSize != 0 && medium.bDiscSize != 0xFF ? (under70 ? 2 : 3) : (under70 ? 0 : 1);

  // Sessions and the first track of each.
  uint8_t lastSession = 0, sessionCount = 0, first = 0;
  uint8_t start[4] = {};
  bool sessionsRead = cdrGetTOCSession(1, &lastSession, &sessionCount, &first, start) == CDR_OK;
  if (!sessionsRead || lastSession == 0) {
    sessionsRead = false;
    sessions_ = 1;
    sessionCount_ = 1;
    sessionTable_[1].firstTrack = 1;
    openSession_ = true;
  } else {
    sessions_ = std::min<int>(lastSession, kMaxTracks);
    sessionCount_ = sessionCount;
    openSession_ = sessions_ < sessionCount_;
    sessionTable_[1].firstTrack = first;
    for (int s = 2; s <= sessions_; ++s) {
      uint8_t a = 0, b = 0, f = 0;
      if (cdrGetTOCSession(static_cast<uint32_t>(s), &a, &b, &f, start) == CDR_OK)
        sessionTable_[s].firstTrack = f;
    }
    uint8_t firstOnDisc = 0, lastOnDisc = 0;
    _cdrTocEntry_t entries[kMaxTracks] = {};
    cdrGetTOC(&firstOnDisc, &lastOnDisc, entries);
    sessionTable_[std::min(sessions_ + 1, 100)].firstTrack = lastOnDisc + 1;
  }
  firstTrack_ = sessionTable_[1].firstTrack;

  zezBkgroundRefresh();
  _cdrTrackInfo_t info{};
  info.bTrack = 1;
  // A pressed CD has no track information; its table of contents gives the same facts, so
  // that audio CDs can be played and copied too.
  uint8_t tocFirst = 0, tocLast = 0;
  _cdrTocEntry_t toc[kMaxTracks] = {};
  bool fromToc = false;
  if (cdrGetTrackInformation(&info) != CDR_OK) {
    fromToc =
        cdrGetTOC(&tocFirst, &tocLast, toc) == CDR_OK && tocLast >= 1 && tocLast <= kMaxTracks;
    if (!fromToc) {
      readError = true;
      return;
    }
    info.bTrackCount = tocLast;
  }
  auto fromTocEntry = [&](int i, TrackEntry& track) {
    const _cdrTocEntry_t& entry = toc[i - 1];
    const bool data = (entry.bControl & 0x04) != 0;
    track.mode = data ? TM_MODE1 : TM_CDDA;
    track.kind = (entry.bControl & 0x08) != 0 ? 0xFF : 0;
    track.copyProhibited = (entry.bControl & 0x02) != 0 ? 0 : 1;
    track.start = vcdrConvertAddress(toc[i - 1].bStart);
    // A pressed disc's capacity is its last block: the last track ends one block behind it.
    const uint32_t end = i < tocLast ? vcdrConvertAddress(toc[i].bStart) : capacity + 1;
    track.length = end > track.start ? end - track.start : 0;
  };
  tracks_ = std::max<int>(info.bTrackCount, 1);
  progress_->setRange(0, tracks_);
  QtProgressCtrl progress(progress_);
  progress.SetRange(0, tracks_);
  progress.SetStep(1);

  const bool blank = discKind_ == kBlank;
  const int loopSessions = sessions_ + (appendable_ && sessionsRead ? 1 : 0);
  for (int k = 1; k <= loopSessions && k <= kMaxTracks; ++k) {
    const int firstOfSession = sessionTable_[k].firstTrack;
    int last = k < loopSessions ? sessionTable_[k + 1].firstTrack - 1 : tracks_;
    if (!appendable_) last = std::max(last, firstOfSession);
    if (last < firstOfSession) {
      sessionTable_[k].count = 0;
      if (openSession_) AddItem(root, Text(IDS_READ_SESSION), k, kImageSession);
      break;
    }
    sessionTable_[k].count = last - firstOfSession + 1;
    QTreeWidgetItem* sessionItem = AddItem(root, Text(IDS_READ_SESSION), k, kImageSession);
    if (blank) {
      sessionTable_[k].count = 0;
      tracks_ = 0;
      continue;
    }
    for (int i = firstOfSession; i <= last && i < 100; ++i) {
      zezBkgroundRefresh();
      TrackEntry& track = trackTable_[i];
      if (fromToc) {
        fromTocEntry(i, track);
      } else {
        if (i > 1) {
          info = _cdrTrackInfo_t{};
          info.bTrack = static_cast<uint8_t>(i);
          cdrGetTrackInformation(&info);
        }
        track.mode = discKind_ == kCdi ? 0 : info.bDataMode;
        track.kind = info.bTrackKind;
        track.copyProhibited = info.bCopyProhibited;
        track.start = vcdrConvertAddress(info.bStart);
        track.length = info.dwLength;
      }
      AddItem(sessionItem, Text(IDS_READ_TRACK), i,
              track.mode == TM_CDDA ? kImageAudio : kImageData);
      progress.StepIt();
    }
  }

  // Used and free space and the session lengths.
  const int lastTrack = tracks_;
  if (sessions_ == 1 && sessionCount_ != 2) {
    if (blank) {
      used_ = 0;
      free_ = c;
    } else if (appendable_) {
      used_ = trackTable_[lastTrack].start + trackTable_[lastTrack].length;
      free_ = c > used_ ? c - used_ : 0;
    } else {
      used_ = c;
      free_ = 0;
    }
    sessionTable_[1].length = blank ? 0 : used_ - std::min(used_, trackTable_[firstTrack_].start);
  } else {
    for (int k = 1; k <= sessions_; ++k) {
      const uint32_t begin = trackTable_[sessionTable_[k].firstTrack].start;
      if (k < sessions_) {
        const uint32_t next = trackTable_[sessionTable_[k + 1].firstTrack].start;
        sessionTable_[k].length = next > begin ? next - begin : 0;
      } else if (appendable_) {
        uint8_t address[4] = {};
        cdrGetFirstWritableAddr(0, 0, 1, address);
        used_ = vcdrConvertAddress(address);
        free_ = c > used_ ? c - used_ : 0;
        sessionTable_[k].length = used_ > begin ? used_ - begin : 0;
      } else {
        used_ = c;
        free_ = 0;
        sessionTable_[k].length = c > begin ? c - begin : 0;
      }
    }
    if (appendable_ && sessionsRead && sessions_ < kMaxTracks) {
      // The open session after the last track: it starts where the next track would.
      SessionEntry& open = sessionTable_[sessions_ + 1];
      open.firstTrack = lastTrack + 1;
      _cdrTrackInfo_t next{};
      next.bTrack = static_cast<uint8_t>(lastTrack + 1);
      if (lastTrack + 1 < 100 && cdrGetTrackInformation(&next) == CDR_OK) {
        trackTable_[lastTrack + 1].start = vcdrConvertAddress(next.bStart);
      }
      open.length = 0;
    }
  }
  // An audio first session followed by a data session is a CD-Extra disc.
  if (sessions_ >= 2 && sessions_ <= 3) {
    const int mode1 = trackTable_[sessionTable_[1].firstTrack].mode;
    const int mode2 = trackTable_[sessionTable_[2].firstTrack].mode;
    if (mode1 == TM_CDDA && (mode2 == TM_MODE1 || mode2 == TM_M2F1)) discKind_ = kExtra;
  }
}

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
  selected_ = image == kImageRoot ? 0 : NumberFromText(item->text(0));
  if (playing_) {
    StopPlay();
    copy_->setEnabled(true);
    refresh_->setEnabled(true);
  }
  play_->setEnabled(false);
  load_->setEnabled(false);
  copy_->setEnabled(false);
  ShowInformation(image);
}

QString CReadCdrDlg::TrackText(const TrackEntry& track) {
  QString text = Format(IDS_RD_TRACK_INFO, ModeName(track.mode),
                        Position(static_cast<int32_t>(track.start), false));
  text += Format(IDS_RD_TRACK_LENGTH, Position(static_cast<int32_t>(track.length), true));
  copy_->setEnabled(true);
  if (track.mode == TM_MODE1) loadable_ = true;
  return text;
}

void CReadCdrDlg::ShowInformation(int image) {
  QString text;
  const int n = std::clamp(selected_, 0, 100);
  switch (image) {
    case kImageRoot: {
      text = Format(IDS_RD_ROOT_KIND, Text(IDS_RD_KIND_0 + discKind_),
                    Text(IDS_RD_SIZE_0 + discSize_));
      text += Text(multiSession_ ? IDS_RD_MULTI : IDS_RD_SINGLE) + QLatin1Char('\n');
      const int trackCount = tracks_ > 0 ? tracks_ - firstTrack_ + 1 : 0;
      text += Format(IDS_RD_COUNTS, QString::number(sessions_), QString::number(trackCount));
      text += Format(IDS_RD_SPACE, Position(static_cast<int32_t>(used_), false),
                     Position(static_cast<int32_t>(free_), true));
      text += Format(IDS_RD_ADDITIONAL, Text(appendable_ ? IDS_READ_YES : IDS_READ_NO),
                     Text(openSession_ ? IDS_READ_NO : IDS_READ_YES));
      break;
    }
    case kImageSession: {
      const SessionEntry& session = sessionTable_[n];
      const uint32_t start = trackTable_[std::clamp(session.firstTrack, 0, 100)].start;
      text = Format(IDS_RD_SESSION_INFO, Position(static_cast<int32_t>(start), false),
                    Position(static_cast<int32_t>(session.length), true));
      text += Format(IDS_RD_SESSION_TRACKS, QString::number(session.count));
      break;
    }
    case kImageAudio: {
      const TrackEntry& track = trackTable_[n];
      text = TrackText(track);
      // The record's copy bit and its four-channel kind, not bits of the kind number.
      text += Lines(
          RawText(track.copyProhibited != 0 ? IDS_RD_COPY_PROHIBITED : IDS_RD_COPY_PERMITTED));
      text += Lines(RawText(track.kind == 0xFF ? IDS_RD_FOUR_CHANNEL : IDS_RD_TWO_CHANNEL));
      play_->setEnabled(true);
      break;
    }
    case kImageData:
      text = TrackText(trackTable_[n]);
      load_->setEnabled(loadable_ && appendable_);
      break;
    default:
      break;
  }
  info_->setPlainText(text);
}

void CReadCdrDlg::OnPlay() {
  if (!CheckDrive()) return;
  if (playing_) {
    StopPlay();
    copy_->setEnabled(true);
    refresh_->setEnabled(true);
    return;
  }
  const TrackEntry& track = trackTable_[std::clamp(selected_, 0, 100)];
  uint32_t result = cdrPlay(track.start, track.length);
  if (result != CDR_OK) {
    cdrSeek(track.start);
    result = cdrPlay(track.start, track.length);
  }
  if (result == CDR_OK) {
    play_->setText(Text(IDS_READ_STOP));
    copy_->setEnabled(false);
    refresh_->setEnabled(false);
    playing_ = true;
  }
}

void CReadCdrDlg::OnCopy() {
  if (!CheckDrive()) return;
  const int n = std::clamp(selected_, 0, 100);
  const TrackEntry track = trackTable_[n];
  const bool audio = track.mode == TM_CDDA;
  FileDialogSpec spec;
  spec.objectName = QStringLiteral("copyTrackDialog");
  spec.title = Text(IDS_RD_COPY_TITLE);
  spec.save = true;
  spec.defaultExtension = audio ? QStringLiteral("wav") : QStringLiteral("iso");
  spec.defaultName =
      RawText(IDS_RD_COPY_NAME).replace(QLatin1String("%d"), QString::number(selected_));
  spec.filter = RawText(track.mode <= 4 ? IDS_RD_FILTER_0 + track.mode : IDS_RD_FILTER_1);
  const QString path = RunFileDialog(spec);
  if (path.isEmpty()) return;

  SetStatus(Text(IDS_RD_COPYING));
  const QString extension = QFileInfo(path).suffix();
  static const uint32_t kBlockSizes[4] = {2336, 2048, 2056, 2332};
  int result = 0;
  uint32_t details = 0;
  {
    CBusyCursor busy(this);
    progress_->show();
    cancel_->setEnabled(false);
    for (QPushButton* b : {play_, load_, copy_, refresh_}) b->setEnabled(false);
    QtProgressCtrl progress(progress_);
    const QByteArray file = path.toLocal8Bit();
    if (audio) {
      const int wav = extension.compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0 ? 1 : 0;
      result = vcdrCopyCDDA(&details, track.start, track.length, file.constData(), wav, &progress);
    } else {
      const bool image = extension.compare(QLatin1String("iso"), Qt::CaseInsensitive) == 0;
      const uint32_t blockSize = image ? kBlockSizes[track.mode <= 3 ? track.mode : 1] : 2352;
      result = vcdrCopy(static_cast<HWND>(window_->Handle()), nullptr, &details, track.start,
                        track.length, blockSize,
                        static_cast<unsigned char>(track.mode <= 3 ? track.mode : 1),
                        file.constData(), image ? 1 : 0, &progress);
    }
    cancel_->setEnabled(true);
    progress_->hide();
    copy_->setEnabled(true);
    refresh_->setEnabled(true);
    play_->setEnabled(audio);
    load_->setEnabled(!audio && loadable_ && appendable_);
  }
  QString text;
  switch (result) {
    case 9:
      text = Text(IDS_RD_NOT_WRITABLE);
      break;
    case 10:
      text = RawText(IDS_WR_DISK_SPACE);
      break;
    case 16:
      text = Text(IDS_RD_NO_MEMORY);
      break;
    case 108:
      text = Text(IDS_FAIL_READ_PARAMETER);
      break;
    case 110:
      text = Text(IDS_FAIL_READ_CD);
      break;
    case 199:
      text = Text(IDS_DRV_GENERAL_ERROR);
      break;
    case 201:
      text = Text(IDS_WR_CANCELLED);
      break;
    case 0:
      text = Text(IDS_DRV_COMPLETED);
      break;
    // A failed write of the output file (the C library's error number) is a failure too.
    default:
      text = Text(IDS_WR_APP_ERROR);
      break;
  }
  if (result != 0 && details != 0)
    text += RawText(IDS_DRV_CODE).arg(details >> 8 & 0xFFu).arg(details & 0xFFu);
  SetStatus(text);
}

void CReadCdrDlg::OnLoad() { done(kLoadResult); }

void CReadCdrDlg::reject() {
  if (timer_ != 0) killTimer(timer_);
  timer_ = 0;
  // Also stops a running copy, which then reports that the user cancelled.
  zezEnableBkground(0);
  QDialog::reject();
}
