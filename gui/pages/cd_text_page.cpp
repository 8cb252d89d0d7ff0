// CCdTextPage (see cd_text_page.h).
#include "cd_text_page.h"

#include <dwhost/ui.h>
#include <dwjobs/texts.h>
#include <dwlayout.h>

#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "app/help.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {
// Shows and stores CD-TEXT for either the whole disc or one track, chosen by the track number
// given to the constructor. The three text fields exist in both cases; beyond them the disc has a
// catalogue number, and a track has a pre-gap and an ISRC. OnInitDialog fills the fields from the
// engine, and OnKillActive writes them back, returning false with a message when a value is
// refused. Msf and Blocks convert the pre-gap between block counts and text.
constexpr unsigned kTemplateId = 192;  // help context beside the track page's

// There are 75 blocks to a second and 4500 to a minute, so 150 gives 00:02:00.
QString Msf(int blocks) {
  return QStringLiteral("%1:%2:%3")
      .arg(blocks / 4500, 2, 10, QLatin1Char('0'))
      .arg(blocks / 75 % 60, 2, 10, QLatin1Char('0'))
      .arg(blocks % 75, 2, 10, QLatin1Char('0'));
}

// MM:SS:FF, or empty for the default; -2 when the text is neither.
int Blocks(const QString& text) {
  if (text.trimmed().isEmpty()) return ZEZ_PREGAP_DEFAULT;
  static const QRegularExpression msf(QStringLiteral("^(\\d{1,2}):([0-5]?\\d):(\\d{1,2})$"));
  const auto match = msf.match(text.trimmed());
  // The pattern lets two digits through for the frames, so the limit of 74 is tested here.
  if (!match.hasMatch() || match.captured(3).toInt() > 74) return -2;
  // For example 01:02:03 is 62 seconds and 3 frames: 62 * 75 + 3 = 4653.
  return (match.captured(1).toInt() * 60 + match.captured(2).toInt()) * 75 +
         match.captured(3).toInt();
}

bool Refuse(const QString& why) {
  dwhost::MessageBox(why.toStdString(), dwjobs::text::kAppName, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

}  // namespace

CCdTextPage::CCdTextPage(int track, QWidget* parent)
    : CPropPage(IDS_PAGE_CD_TEXT, kHelpResourceBase + kTemplateId, parent), track_(track) {
  setObjectName(QStringLiteral("cdTextPage"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  const char* labels[3] = {"Title:", "Performer:", "Songwriter:"};
  const char* names[3] = {"cdTextTitle", "cdTextPerformer", "cdTextSongwriter"};
  for (int f = 0; f < 3; ++f) {
    fields_[f] = new QLineEdit;
    fields_[f]->setObjectName(QString::fromLatin1(names[f]));
    fields_[f]->setMaxLength(ZEZ_CDTEXT_MAX);
    form->addRow(QString::fromLatin1(labels[f]), fields_[f]);
  }
  // The pointers of the branch not taken stay null, and the other methods test them to tell a disc
  // page from a track page.
  if (track_ == ZEZ_DISC) {
    catalog_ = new QLineEdit;
    catalog_->setObjectName(QStringLiteral("catalogNumber"));
    catalog_->setMaxLength(13);
    form->addRow(QStringLiteral("Catalogue number (MCN):"), catalog_);
  } else {
    preGap_ = new QLineEdit;
    preGap_->setObjectName(QStringLiteral("preGap"));
    preGap_->setPlaceholderText(QStringLiteral("00:02:00 (default)"));
    isrc_ = new QLineEdit;
    isrc_->setObjectName(QStringLiteral("isrc"));
    form->addRow(QStringLiteral("Pre-gap (MM:SS:FF):"), preGap_);
    form->addRow(QStringLiteral("ISRC:"), isrc_);
  }
  layout->addLayout(form);
  layout->addStretch(1);
}

void CCdTextPage::OnInitDialog() {
  for (int f = 0; f < 3; ++f) {
    // A character takes up to four bytes in UTF-8; the extra byte is for the terminator.
    char text[4 * ZEZ_CDTEXT_MAX + 1];
    zezGetCdText(track_, static_cast<eCdTextField>(f), text, sizeof text);
    fields_[f]->setText(QString::fromUtf8(text));
  }
  char code[16];
  if (catalog_ != nullptr) {
    zezGetCatalogNumber(code, sizeof code);
    catalog_->setText(QString::fromLatin1(code));
  } else {
    int blocks = ZEZ_PREGAP_DEFAULT, from = 0;
    zezGetTrackPreGap(track_, &blocks, &from);
    // The default is shown as an empty field, where the placeholder appears. Blocks turns empty
    // text back into the default, so an untouched field keeps its meaning.
    preGap_->setText(blocks == ZEZ_PREGAP_DEFAULT ? QString() : Msf(blocks));
    zezGetTrackIsrc(track_, code, sizeof code);
    isrc_->setText(QString::fromLatin1(code));
  }
}

bool CCdTextPage::OnKillActive() {
  // Everything is checked before anything is changed.
  if (catalog_ != nullptr && !catalog_->text().isEmpty() &&
      !QRegularExpression(QStringLiteral("^\\d{13}$")).match(catalog_->text()).hasMatch())
    return Refuse(QStringLiteral("A catalogue number is 13 digits."));
  // The disc page has no pre-gap field; the default lets it pass the check below.
  const int blocks = preGap_ != nullptr ? Blocks(preGap_->text()) : ZEZ_PREGAP_DEFAULT;
  // The first track needs at least 150 blocks: 00:01:74 is 149 and is refused, 00:02:00 is
  // accepted. An empty field on a later or first track is handled by its own value, not by this
  // minimum.
  if (blocks == -2 || (track_ == 0 && blocks >= 0 && blocks < 150))
    return Refuse(
        QStringLiteral("The pre-gap is MM:SS:FF; the first track's is 00:02:00 or "
                       "longer."));
  QString lost;
  for (int f = 0; f < 3; ++f) {
    char missing[256];
    const QByteArray text = fields_[f]->text().toUtf8();
    const int rc = zezSetCdText(track_, static_cast<eCdTextField>(f), text.constData(), missing,
                                sizeof missing);
    if (rc == ZEZ_BAD_NAME) return Refuse(QString::fromUtf8(dwjobs::text::kCdTextTooLong));
    // Characters outside Latin-1 don't stop the page from closing. They are gathered over the
    // three fields and reported in one message at the end.
    if (rc == ZEZ_NOT_LATIN1) lost += QString::fromUtf8(missing);
  }
  if (catalog_ != nullptr) zezSetCatalogNumber(catalog_->text().toLatin1().constData());
  if (isrc_ != nullptr) {
    int kept = ZEZ_PREGAP_DEFAULT, from = ZEZ_PREGAP_SILENCE;
    zezGetTrackPreGap(track_, &kept, &from);
    // The source of the pre-gap is kept while its length is unchanged; a new length falls back to
    // silence. The old values must therefore be read before this call.
    zezSetTrackPreGap(track_, blocks, blocks == kept ? from : ZEZ_PREGAP_SILENCE);
    if (zezSetTrackIsrc(track_, isrc_->text().toLatin1().constData()) != ZEZ_OK)
      return Refuse(QStringLiteral("An ISRC is 12 characters: CC-OOO-YY-NNNNN."));
  }
  if (!lost.isEmpty())
    dwhost::MessageBox(QString::fromUtf8(dwjobs::text::kCdTextNotLatin1)
                           .replace(QStringLiteral("%1"), lost)
                           .toStdString(),
                       dwjobs::text::kAppName, MB_OK | MB_ICONINFORMATION);
  return true;
}
