// CVDNamePage (see vd_name_page.h).
#include "vd_name_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <dwdrive.h>

#include "app/help.h"
#include "dwjobs/volume_fields.h"
#include "pages/vd_name_page_field.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

// The page edits nine text identifiers of the volume descriptor, three of which are file names
// split into a name and an extension. LoadVolDesc reads them into m_values, a CVDFieldSet ties
// each element to its edit, and SaveVolDesc joins the split names and writes all nine back. An
// empty volume name is replaced by a proposal that may query the drive. The small helpers at the
// top convert between QString and the byte strings of the dwjobs functions.
constexpr unsigned kTemplateId = 193;  // the names page's template (help context)
using dwjobs::kFileIdWidth;
using dwjobs::kLongIdWidth;
using dwjobs::kShortIdWidth;

// Building the QString from c_str() ends the text at the first zero byte, should the result
// contain one.
QString ReadField(const char* field, int width) {
  return QString::fromLatin1(dwjobs::ReadVolumeText(field, width).c_str());
}

// Characters outside Latin-1 cannot survive this conversion, so the check on the edits has to keep
// them out beforehand.
void WriteField(char* field, const QString& value, int width) {
  dwjobs::WriteVolumeText(field, value.toLatin1().toStdString(), width);
}

void SplitFileId(const QString& id, QString& name, QString& ext) {
  std::string n, e;
  dwjobs::SplitFileId(id.toLatin1().toStdString(), &n, &e);
  name = QString::fromLatin1(n.c_str());
  ext = QString::fromLatin1(e.c_str());
}

QString JoinFileId(const QString& name, const QString& ext) {
  return QString::fromLatin1(
      dwjobs::JoinFileId(name.toLatin1().toStdString(), ext.toLatin1().toStdString()).c_str());
}

}  // namespace

namespace dwgui {

int NextSessionNumber() {
  // Without a ready drive the answer is 1, so a volume name can still be proposed with no disc
  // inserted.
  if (vcdrTestUnitReady() != 0) return 1;
  uint8_t lastSession = 0, sessionCount = 0, firstTrack = 0;
  uint8_t start[4] = {};
  // An unreadable table of contents also gives 1; on success the out parameters are filled and
  // just the session count is used.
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
  // The order here is the order on screen. A row with a real ext field becomes two edits of 8 and
  // 3 characters, and the others span the full width.
  const Row rows[] = {
      {IDS_SYSTEM_NAME, kSystem, kFieldCount, kShortIdWidth, false},
      {IDS_PREPARER_NAME, kPreparer, kFieldCount, kLongIdWidth, false},
      {IDS_VOLUME_NAME, kVolume, kFieldCount, kShortIdWidth, true},
      {IDS_VOLUME_SET_NAME, kVolumeSet, kFieldCount, kLongIdWidth, true},
      {IDS_PUBLISHER_NAME, kPublisher, kFieldCount, kLongIdWidth, false},
      {IDS_APPLICATION_NAME, kApplication, kFieldCount, kLongIdWidth, false},
      {IDS_ABSTRACT_NAME, kAbstractName, kAbstractExt, 8, true},
      {IDS_COPYRIGHT_NAME, kCopyrightName, kCopyrightExt, 8, true},
      {IDS_BIBLIO_NAME, kBiblioName, kBiblioExt, 8, true},
  };
  // Indexed by Field, so the order must follow that enum and not the rows above.
  const char* names[kFieldCount] = {"system",        "preparer",     "volume",       "volumeSet",
                                    "publisher",     "application",  "abstractName", "abstractExt",
                                    "copyrightName", "copyrightExt", "biblioName",   "biblioExt"};
  auto* grid = new QGridLayout(this);
  int line = 0;
  for (const Row& row : rows) {
    auto* label = new QLabel(Text(row.label));
    grid->addWidget(label, line, 0);
    // Creates one edit, records it in edits_ and ties it to its element of m_values. It captures
    // row and line by reference, so it is valid just within this pass of the loop.
    auto add = [&](Field field, int width, int column, int span) {
      auto* edit = new QLineEdit;
      edit->setObjectName(QString::fromLatin1(names[field]));
      edits_[field] = edit;
      // dChars picks both the permitted characters and the message about them; the two choices
      // must agree, or the user is told the wrong rule.
      check_->Add(edit, &m_values[field], width,
                  row.dChars ? dwjobs::kDCharacters : dwjobs::kACharacters,
                  row.dChars ? IDS_D_CHARS_ONLY : IDS_A_CHARS_ONLY, true);
      grid->addWidget(edit, line, column, 1, span);
      return edit;
    };
    // A single field spans columns 1 to 3, the same columns that a split row uses for name, dot
    // and extension, so the right edges line up.
    QLineEdit* first = add(row.name, row.width, 1, row.ext == kFieldCount ? 3 : 1);
    label->setBuddy(first);
    if (row.ext != kFieldCount) {
      // W is among the widest letters, so eight of them plus 12 pixels leave room for any usual
      // name of full length.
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
  // File identifiers are read at their full width first and split afterwards, the reverse of what
  // SaveVolDesc does.
  SplitFileId(ReadField(desc.szAbstractFile, kFileIdWidth), m_values[kAbstractName],
              m_values[kAbstractExt]);
  SplitFileId(ReadField(desc.szCopyrightFile, kFileIdWidth), m_values[kCopyrightName],
              m_values[kCopyrightExt]);
  SplitFileId(ReadField(desc.szBiblioFile, kFileIdWidth), m_values[kBiblioName],
              m_values[kBiblioExt]);
  m_values[kApplication] = ReadField(desc.szApplicationId, kLongIdWidth);
  m_values[kPreparer] = ReadField(desc.szPreparerId, kLongIdWidth);
  m_values[kPublisher] = ReadField(desc.szPublisherId, kLongIdWidth);
  m_values[kSystem] = ReadField(desc.szSystemId, kShortIdWidth);
  m_values[kVolumeSet] = ReadField(desc.szVolumeSetId, kLongIdWidth);
  m_values[kVolume] = ReadField(desc.szVolumeId, kShortIdWidth);
  // Testing for empty first means the drive is not queried when the descriptor already has a
  // volume name.
  if (m_values[kVolume].isEmpty()) {
    // The proposal is the prefix followed by the number, so it ends in "1" when no disc can be
    // read. It is stored in m_values and is therefore saved on OK even if the user leaves it
    // alone.
    m_values[kVolume] =
        QStringLiteral("%1%2").arg(RawText(IDS_SESSION_PREFIX)).arg(NextSessionNumber());
  }
}

// This is the page's one step from values to edits, so LoadVolDesc has to come before it.
void CVDNamePage::OnInitDialog() { check_->Refresh(); }

// Takes the texts from m_values and not from the edits, and rewrites all nine fields whether or
// not they were changed.
void CVDNamePage::SaveVolDesc(tagIsoVolumeDescriptor& desc) {
  WriteField(desc.szApplicationId, m_values[kApplication], kLongIdWidth);
  WriteField(desc.szPreparerId, m_values[kPreparer], kLongIdWidth);
  WriteField(desc.szPublisherId, m_values[kPublisher], kLongIdWidth);
  // Name and extension are joined before writing because the descriptor holds them as one field of
  // kFileIdWidth.
  WriteField(desc.szAbstractFile, JoinFileId(m_values[kAbstractName], m_values[kAbstractExt]),
             kFileIdWidth);
  WriteField(desc.szBiblioFile, JoinFileId(m_values[kBiblioName], m_values[kBiblioExt]),
             kFileIdWidth);
  WriteField(desc.szCopyrightFile, JoinFileId(m_values[kCopyrightName], m_values[kCopyrightExt]),
             kFileIdWidth);
  WriteField(desc.szSystemId, m_values[kSystem], kShortIdWidth);
  WriteField(desc.szVolumeId, m_values[kVolume], kShortIdWidth);
  WriteField(desc.szVolumeSetId, m_values[kVolumeSet], kLongIdWidth);
}
