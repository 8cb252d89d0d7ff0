// CVDNamePage (see vd_name_page.h).
#include "vd_name_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <dwdrive.h>

#include "app/help.h"
#include "pages/vd_name_page_field.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

constexpr unsigned kTemplateId = 193;  // the names page's template (help context)
constexpr int kFileIdWidth = 37;
constexpr int kLongWidth = 128;
constexpr int kShortWidth = 32;

QString ReadField(const char* field, int width) {
  char text[kLongWidth + 1] = {};
  isoAString(field, width, text);
  return QString::fromLatin1(text);
}

void WriteField(char* field, const QString& value, int width) {
  const QByteArray bytes = value.toLatin1();
  AStringISO(field, bytes.constData(), width, ' ');
}

// A file identifier split at its first dot: the name before it, everything after it.
void SplitFileId(const QString& id, QString& name, QString& ext) {
  const int dot = id.indexOf(QLatin1Char('.'));
  name = dot < 0 ? id : id.left(dot);
  ext = dot < 0 ? QString() : id.mid(dot + 1);
}

QString JoinFileId(const QString& name, const QString& ext) {
  if (name.isEmpty()) return QString();  // the extension goes with the name
  return ext.isEmpty() ? name : name + QLatin1Char('.') + ext;
}

}  // namespace

namespace dwgui {

int NextSessionNumber() {
  if (vcdrTestUnitReady() != 0) return 1;
  uint8_t lastSession = 0, sessionCount = 0, firstTrack = 0;
  uint8_t start[4] = {};
  if (cdrGetTOCSession(1, &lastSession, &sessionCount, &firstTrack, start) != CDR_OK) return 1;
  return sessionCount;
}

}  // namespace dwgui

CVDNamePage::CVDNamePage(QWidget* parent)
    : CPropPage(IDS_PAGE_NAMES, kHelpResourceBase + kTemplateId, parent) {
  setObjectName(QStringLiteral("namesPage"));
  check_ = new CVDFieldSet(this);
  struct Row {
    int label;
    Field name;
    Field ext;  // kFieldCount when the row has one field
    int width;
    bool dChars;
  };
  const Row rows[] = {
      {IDS_SYSTEM_NAME, kSystem, kFieldCount, kShortWidth, false},
      {IDS_PREPARER_NAME, kPreparer, kFieldCount, kLongWidth, false},
      {IDS_VOLUME_NAME, kVolume, kFieldCount, kShortWidth, true},
      {IDS_VOLUME_SET_NAME, kVolumeSet, kFieldCount, kLongWidth, true},
      {IDS_PUBLISHER_NAME, kPublisher, kFieldCount, kLongWidth, false},
      {IDS_APPLICATION_NAME, kApplication, kFieldCount, kLongWidth, false},
      {IDS_ABSTRACT_NAME, kAbstractName, kAbstractExt, 8, true},
      {IDS_COPYRIGHT_NAME, kCopyrightName, kCopyrightExt, 8, true},
      {IDS_BIBLIO_NAME, kBiblioName, kBiblioExt, 8, true},
  };
  const char* names[kFieldCount] = {"system",        "preparer",     "volume",       "volumeSet",
                                    "publisher",     "application",  "abstractName", "abstractExt",
                                    "copyrightName", "copyrightExt", "biblioName",   "biblioExt"};
  auto* grid = new QGridLayout(this);
  int line = 0;
  for (const Row& row : rows) {
    auto* label = new QLabel(Text(row.label));
    grid->addWidget(label, line, 0);
    auto add = [&](Field field, int width, int column, int span) {
      auto* edit = new QLineEdit;
      edit->setObjectName(QString::fromLatin1(names[field]));
      edits_[field] = edit;
      check_->Add(edit, &m_values[field], width, row.dChars ? kDCharacters : kACharacters,
                  row.dChars ? IDS_D_CHARS_ONLY : IDS_A_CHARS_ONLY, true);
      grid->addWidget(edit, line, column, 1, span);
      return edit;
    };
    QLineEdit* first = add(row.name, row.width, 1, row.ext == kFieldCount ? 3 : 1);
    label->setBuddy(first);
    if (row.ext != kFieldCount) {
      first->setFixedWidth(first->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWW")) + 12);
      grid->addWidget(new QLabel(QStringLiteral(".")), line, 2);
      QLineEdit* ext = add(row.ext, 3, 3, 1);
      ext->setFixedWidth(ext->fontMetrics().horizontalAdvance(QStringLiteral("WWW")) + 12);
    }
    ++line;
  }
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(line, 1);
}

void CVDNamePage::LoadVolDesc(const tagIsoVolumeDescriptor& desc) {
  SplitFileId(ReadField(desc.szAbstractFile, kFileIdWidth), m_values[kAbstractName],
              m_values[kAbstractExt]);
  SplitFileId(ReadField(desc.szCopyrightFile, kFileIdWidth), m_values[kCopyrightName],
              m_values[kCopyrightExt]);
  SplitFileId(ReadField(desc.szBiblioFile, kFileIdWidth), m_values[kBiblioName],
              m_values[kBiblioExt]);
  m_values[kApplication] = ReadField(desc.szApplicationId, kLongWidth);
  m_values[kPreparer] = ReadField(desc.szPreparerId, kLongWidth);
  m_values[kPublisher] = ReadField(desc.szPublisherId, kLongWidth);
  m_values[kSystem] = ReadField(desc.szSystemId, kShortWidth);
  m_values[kVolumeSet] = ReadField(desc.szVolumeSetId, kLongWidth);
  m_values[kVolume] = ReadField(desc.szVolumeId, kShortWidth);
  if (m_values[kVolume].isEmpty()) {
    m_values[kVolume] =
        QStringLiteral("%1%2").arg(RawText(IDS_SESSION_PREFIX)).arg(NextSessionNumber());
  }
}

void CVDNamePage::OnInitDialog() { check_->Refresh(); }

void CVDNamePage::SaveVolDesc(tagIsoVolumeDescriptor& desc) {
  WriteField(desc.szApplicationId, m_values[kApplication], kLongWidth);
  WriteField(desc.szPreparerId, m_values[kPreparer], kLongWidth);
  WriteField(desc.szPublisherId, m_values[kPublisher], kLongWidth);
  WriteField(desc.szAbstractFile, JoinFileId(m_values[kAbstractName], m_values[kAbstractExt]),
             kFileIdWidth);
  WriteField(desc.szBiblioFile, JoinFileId(m_values[kBiblioName], m_values[kBiblioExt]),
             kFileIdWidth);
  WriteField(desc.szCopyrightFile, JoinFileId(m_values[kCopyrightName], m_values[kCopyrightExt]),
             kFileIdWidth);
  WriteField(desc.szSystemId, m_values[kSystem], kShortWidth);
  WriteField(desc.szVolumeId, m_values[kVolume], kShortWidth);
  WriteField(desc.szVolumeSetId, m_values[kVolumeSet], kLongWidth);
}
