// CTrackPage (see track_page.h).
#include "track_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/help.h"
#include "res/own_strings.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {
// A track record is turned into display values by LoadTrackProp, shown by OnInitDialog and written
// back in part by SaveTrackProp. The two label functions translate mode and source numbers for the
// page and are open to other callers. Mode decides the rest: it shows or hides the two audio
// switches, and on saving it determines the block size and whether the emphasis is stored.
constexpr unsigned kTemplateId = 191;  // the track page's template (help context)

}  // namespace

namespace dwgui {

QString TrackModeLabel(int mode) {
  switch (mode) {
    case TM_MODE2:
      return Text(IDS_LABEL_MODE2);
    case TM_MODE1:
      return Text(IDS_LABEL_MODE1);
    case TM_M2F1:
      return Text(IDS_LABEL_M2F1);
    case TM_M2F2:
      return Text(IDS_LABEL_M2F2);
    case TM_CDDA:
      return Text(IDS_LABEL_CDDA);
    default:
      return QString();
  }
}

// Image sources reuse the mode labels, so the type row of such a track reads like a mode.
QString TrackSourceLabel(int source) {
  switch (source) {
    case TS_TREE:
      return Text(IDS_LABEL_TREE);
    case TS_WAV:
      return Text(IDS_LABEL_WAV);
    case TS_DECODED:  // decoded to CD audio when recorded (FLAC, Ogg, Opus, MP3, other WAVs)
      return QStringLiteral("Audio File (decoded)");
    case TS_ISO_M1:
      return Text(IDS_LABEL_MODE1);
    case TS_IMG_M2:
      return Text(IDS_LABEL_MODE2);
    case TS_IMG_M2F1:
      return Text(IDS_LABEL_M2F1);
    case TS_IMG_M2F2:
      return Text(IDS_LABEL_M2F2);
    default:
      return QString();
  }
}

}  // namespace dwgui

CTrackPage::CTrackPage(QWidget* parent)
    : CPropPage(IDS_PAGE_GENERAL, kHelpResourceBase + kTemplateId, parent) {
  setObjectName(QStringLiteral("trackPage"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  number_ = new QLabel;
  number_->setObjectName(QStringLiteral("trackNumber"));
  mode_ = new QComboBox;
  mode_->setObjectName(QStringLiteral("mode"));
  blockSize_ = new QLabel;
  blockSize_->setObjectName(QStringLiteral("blockSize"));
  type_ = new QLabel;
  type_->setObjectName(QStringLiteral("type"));
  source_ = new QLineEdit;
  source_->setObjectName(QStringLiteral("source"));
  source_->setReadOnly(true);
  form->addRow(Text(IDS_TRACK_NUMBER_LABEL), number_);
  form->addRow(Text(IDS_MODE_LABEL), mode_);
  form->addRow(Text(IDS_BLOCK_SIZE_LABEL), blockSize_);
  form->addRow(Text(IDS_TYPE_LABEL), type_);
  form->addRow(Text(IDS_SOURCE_LABEL), source_);
  layout->addLayout(form);
  emphasis_ = new QCheckBox(Text(IDS_TRACK_EMPHASIS));
  emphasis_->setObjectName(QStringLiteral("emphasis"));
  layout->addWidget(emphasis_);
  copy_ = new QCheckBox(Text(IDS_TRACK_COPY));
  copy_->setObjectName(QStringLiteral("copyPermitted"));
  layout->addWidget(copy_);
  layout->addStretch(1);
  // toggled also fires when OnInitDialog calls setChecked. For an audio track that is harmless, as
  // the value written back is the one just read from the member.
  connect(emphasis_, &QCheckBox::toggled, this, [this](bool on) { m_emphasis = on; });
  connect(copy_, &QCheckBox::toggled, this, [this](bool on) { m_copyPermitted = on; });
}

// m_trackNumber and m_copyPermitted are not taken from this record and keep what they held.
void CTrackPage::LoadTrackProp(const _zezTrackProp_t& track) {
  m_blockSize = QString::number(track.eBlkSize);
  m_mode = track.bMode;
  const char* source = track.lpszSource;  // a copy: the record is packed
  // QString makes its own copy of the text, so the page does not depend on the record's pointer
  // afterwards. A null source shows as an empty line.
  m_source = source != nullptr ? QString::fromLocal8Bit(source) : QString();
  m_sourceKind = track.eSource;
  m_typeLabel = TrackSourceLabel(track.eSource);
  m_emphasis = track.dwEmphasis != 0;
}

void CTrackPage::OnInitDialog() {
  number_->setText(m_trackNumber);
  // The mode cannot be changed: the list holds its one entry.
  mode_->clear();
  // The list was emptied first, so running this twice still leaves one entry. An unknown mode
  // gives an entry with no text.
  mode_->addItem(TrackModeLabel(m_mode));
  mode_->setCurrentIndex(0);
  blockSize_->setText(m_blockSize);
  type_->setText(m_typeLabel);
  source_->setText(m_source);
  // With the cursor at the start, a long path shows its beginning instead of its end.
  source_->setCursorPosition(0);
  // Pre-emphasis and copy permission are switched for audio tracks only.
  const bool audio = m_mode == TM_CDDA;
  emphasis_->setVisible(audio);
  emphasis_->setChecked(audio && m_emphasis);
  copy_->setVisible(audio);
  copy_->setChecked(audio && m_copyPermitted);
}

void CTrackPage::SaveTrackProp(_zezTrackProp_t& track) {
  track.bMode = static_cast<uint8_t>(m_mode);
  // The block size follows the mode, not the text shown. A result of 0 means no size is known for
  // the mode, and the record keeps its own.
  const int size = static_cast<int>(BlockSizeOfTrackMode(static_cast<unsigned>(m_mode)));
  if (size != 0) track.eBlkSize = static_cast<eBlockSize>(size);
  // Other tracks keep their dwEmphasis untouched. For audio, any nonzero value is loaded as true
  // and written as 1, so a stored 5 becomes 1.
  if (m_mode == TM_CDDA) track.dwEmphasis = m_emphasis ? 1 : 0;
}
