// The item property pages, the volume descriptor pages and the Invalid name dialog, worked
// through their controls: what they show for the engine's records and what they write back.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstring>
#include <ctime>

#include "dialogs/invalid_name_dlg.h"
#include "frame/command_ids.h"
#include "pages/boot_page.h"
#include "pages/prop_file_page.h"
#include "pages/rock_ridge_page.h"
#include "pages/session_page.h"
#include "pages/track_page.h"
#include "pages/vd_date_page.h"
#include "pages/vd_name_page.h"
#include "panes/item_sheets.h"
#include "panes_support.h"

using namespace dwtest;
using namespace dwgui;

namespace {

// Reads exactly `width` characters, since descriptor fields are padded and have no terminator. The
// padding is part of the result, so callers compare with leftJustified(width) or with the start of
// the text.
QString Field(const char* field, int width) { return QString::fromLatin1(field, width); }

// Sends the focus to a field the way a click does.
void Focus(QWidget* widget) {
  // sendEvent delivers at once and doesn't take ownership, so the event can live on the stack. It
  // also works offscreen, where a window may never become active and setFocus would send nothing.
  QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
  QCoreApplication::sendEvent(widget, &in);
}

}  // namespace

// Tests that go through a sheet register an answer with the host, then open the sheet, then check
// the engine's records. The others build a page or dialog directly and call its load, init and
// save steps themselves, with no sheet around it.
class PagesTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { QVERIFY(program_.Start()); }
  void cleanup() { program_.StopExpectingNoOtherDialog(); }
  void sessionPage_data();
  void sessionPage();
  void wavTrackPage();
  void dataTrackSheet();
  void rockRidgeAndBootPages();
  void nameCharacterChecks();
  void fileIdentifiers();
  void dateDefaultsAndPadding();
  void fileDateNormalised();
  void hiddenBit();
  void invalidNameDialog();

 private:
  RunningProgram program_;
  // One directory for the whole run, as the test object outlives the single tests; the files put
  // into it therefore have different names.
  QTemporaryDir files_;
};

// `closeMode` is what the session record holds before the sheet opens, `stored` what it must hold
// after OK with nothing clicked. They differ where the page shows another choice than the record.
void PagesTest::sessionPage_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("closeMode");
  QTest::addColumn<QString>("checked");
  QTest::addColumn<bool>("leaveOpenEnabled");
  QTest::addColumn<int>("stored");
  // An audio layout with 1 shows "leave open", and plain OK then writes 0.
  QTest::newRow("audio, close 1") << int(DM_AUDIO) << 1 << "leaveOpen" << true << 0;
  // On a CD-ROM layout "leave open" is disabled, so a stored 0 appears as "close session" and is
  // written back as 1.
  QTest::newRow("cdrom, close 0") << int(DM_CDROM) << 0 << "closeSession" << false << 1;
  QTest::newRow("xa, close 2") << int(DM_XA) << 2 << "closeDisc" << true << 2;
}

void PagesTest::sessionPage() {
  QFETCH(int, mode);
  QFETCH(int, closeMode);
  QFETCH(QString, checked);
  QFETCH(bool, leaveOpenEnabled);
  QFETCH(int, stored);
  program_.NewLayout(static_cast<eDiscMode>(mode), 0);
  _zezSessionProp_t session{};
  // The record is read first and one member changed, so the rest of the session's properties go
  // back as they were.
  zezGetSessionProp(0, &session);
  session.dwCloseMode = closeMode;
  zezSetSessionProp(0, &session);
  // The checks return 0, the value of QDialog::Rejected, instead of using QVERIFY, whose bare
  // return does not compile in a lambda returning int. OK is pressed only when all three hold.
  program_.host->Expect(QStringLiteral("propSheet"), [&](QDialog& sheet) {
    auto* page = sheet.findChild<CSessionPage*>();
    if (page->findChild<QLabel*>(QStringLiteral("firstTrack"))->text() !=
        QLatin1String("[Blank CD]"))
      return 0;
    if (!page->findChild<QRadioButton*>(checked)->isChecked()) return 0;
    // Button 0 is "leave open", matching the stored value 0.
    if (page->CloseButton(0)->isEnabled() != leaveOpenEnabled) return 0;
    static_cast<CPropSheet&>(sheet).PressOk();
    return sheet.result();
  });
  QVERIFY(SessionSheet());
  zezGetSessionProp(0, &session);
  QCOMPARE(int(session.dwCloseMode), stored);
}

void PagesTest::wavTrackPage() {
  program_.NewLayout(DM_AUDIO, 0);
  const QString wav = files_.filePath(QStringLiteral("song.wav"));
  WriteWav(wav, 400);
  QTreeWidget* tree = program_.Tree().Tree();
  // Dropped on the disc itself, the WAV file becomes a track, found as the first child below.
  DropOnItem(tree, tree->topLevelItem(0), {wav});
  tree->setCurrentItem(tree->topLevelItem(0)->child(0));
  // ID_PROPERTIES works on the active pane's selection, so the track is selected and the pane made
  // active before the command is routed.
  program_.Frame().SetActivePane(&program_.Tree());
  // The answer only collects the texts. They are compared after the sheet has closed, where
  // QCOMPARE can return from the test function.
  QString blockSize, type, source, number;
  QStringList modes;
  program_.host->Expect(QStringLiteral("propSheet"), [&](QDialog& sheet) {
    auto* page = sheet.findChild<CTrackPage*>();
    number = page->findChild<QLabel*>(QStringLiteral("trackNumber"))->text();
    blockSize = page->findChild<QLabel*>(QStringLiteral("blockSize"))->text();
    type = page->findChild<QLabel*>(QStringLiteral("type"))->text();
    source = page->findChild<QLineEdit*>(QStringLiteral("source"))->text();
    for (int i = 0; i < page->ModeList()->count(); ++i) modes << page->ModeList()->itemText(i);
    static_cast<CPropSheet&>(sheet).PressOk();
    return sheet.result();
  });
  QVERIFY(program_.Frame().RouteCommand(ID_PROPERTIES));
  QCOMPARE(number, QStringLiteral("1"));
  QCOMPARE(blockSize, QStringLiteral("2352"));
  QCOMPARE(type, QStringLiteral("WAV File"));
  QCOMPARE(source, wav);
  QCOMPARE(modes, QStringList{QStringLiteral("CDDA")});
  _zezTrackProp_t track{};
  // The engine counts tracks from 0, the page from 1: this is the track whose label read "1".
  zezGetTrackProp(0, &track, 0);
  QCOMPARE(track.dwLength, 400u);  // written back and recomputed from the file
}

void PagesTest::dataTrackSheet() {
  program_.NewLayout(DM_CDROM, 1);
  QStringList tabs;
  QString type, source;
  program_.host->Expect(QStringLiteral("propSheet"), [&](QDialog& sheet) {
    auto& props = static_cast<CPropSheet&>(sheet);
    for (int i = 0; i < props.Tabs()->count(); ++i) tabs << props.Tabs()->tabText(i);
    type = sheet.findChild<QLabel*>(QStringLiteral("type"))->text();
    source = sheet.findChild<QLineEdit*>(QStringLiteral("source"))->text();
    props.PressOk();
    return sheet.result();
  });
  QVERIFY(TrackSheet(0));
  QCOMPARE(tabs, (QStringList{"General", "Names", "Date && Time", "Rock Ridge",
                              "Boot"}));  // "&&" shows one "&"
  QCOMPARE(type, QStringLiteral("Index Filing System"));
  // The data track is built from the layout's tree, so it has no single source file to show.
  QVERIFY(source.isEmpty());
  tagIsoVolumeDescriptor desc{};
  vfsGetVolDesc(0, &desc);
  // Read after OK, so this is what the track's descriptor holds once the Names page has been
  // through the sheet. fileIdentifiers shows the same start of a name proposed for a blank volume
  // field.
  QVERIFY(Field(desc.szVolumeId, 32).startsWith(QLatin1String("SESSION_")));
}

// The data track's Rock Ridge and Boot pages show the layout's settings and write the chosen
// ones back; a boot image that is no file of the tree keeps the sheet open with a message.
void PagesTest::rockRidgeAndBootPages() {
  program_.NewLayout(DM_CDROM, 1);
  // Value 1 is the rationalised form and 2 the real one; the sheet must show the first and store
  // the second.
  QVERIFY(zezSetRockRidge(1) == 0);
  const QString image = files_.filePath(QStringLiteral("boot.img"));
  {
    // The inner block closes the file, so its 2048 bytes are on disk before vfsAddFile is given
    // the path.
    QFile file(image);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, '\x90'));
  }
  // The folder is made first, then the image put into it. The folder serves again below as a path
  // that exists but is no file.
  QCOMPARE(vfsMakeDir(0, "\\boot", nullptr, 0), 0);
  QCOMPARE(vfsAddFile(0, "\\boot\\boot.img", image.toUtf8().constData(), 1, 0, 0), 0);
  bool rationalisedShown = false, optionsOffWithoutImage = false, stayedOpen = false;
  program_.host->Expect(QStringLiteral("propSheet"), [&](QDialog& sheet) {
    auto& props = static_cast<CPropSheet&>(sheet);
    rationalisedShown =
        sheet.findChild<QRadioButton*>(QStringLiteral("rockRidgeRationalised"))->isChecked();
    sheet.findChild<QRadioButton*>(QStringLiteral("rockRidgeReal"))->click();
    auto* bios = sheet.findChild<QLineEdit*>(QStringLiteral("biosImage"));
    auto* infoTable = sheet.findChild<QCheckBox*>(QStringLiteral("bootInfoTable"));
    // Read before anything is typed: without a BIOS image the boot options can't be set.
    optionsOffWithoutImage = !infoTable->isEnabled();
    // Typed key by key, which raises textEdited as a user's input does; setText would not. The
    // forward slashes are deliberate: the path must come back from the engine with backslashes.
    QTest::keyClicks(bios, QStringLiteral("/boot/boot.img"));
    infoTable->setChecked(true);
    sheet.findChild<QSpinBox*>(QStringLiteral("loadSize"))->setValue(8);
    auto* efi = sheet.findChild<QLineEdit*>(QStringLiteral("efiImage"));
    efi->setText(QStringLiteral("\\boot"));  // a folder: no image
    props.PressOk();
    // A result of 0 right after OK means that the sheet has not been accepted. Clearing the EFI
    // field removes the cause, and the second OK goes through.
    stayedOpen = sheet.result() == 0;
    efi->clear();
    props.PressOk();
    return sheet.result();
  });
  QVERIFY(TrackSheet(0));
  QVERIFY(rationalisedShown);
  QVERIFY(optionsOffWithoutImage);
  QVERIFY(stayedOpen);
  // The message quotes the path that was refused, which shows that the EFI field stopped the sheet
  // and not the BIOS one.
  QCOMPARE(program_.host->MessageTexts().last(),
           QStringLiteral("The boot image \\boot is not a file of the layout."));
  QCOMPARE(zezGetRockRidge(), 2);
  char bios[256] = {}, efi[256] = {};
  int infoTable = 0, loadSize = 0;
  zezGetBoot(bios, sizeof bios, &infoTable, &loadSize, efi, sizeof efi);
  QCOMPARE(QString::fromUtf8(bios), QStringLiteral("\\boot\\boot.img"));
  QCOMPARE(infoTable, 1);
  QCOMPARE(loadSize, 8);
  QCOMPARE(QString::fromUtf8(efi), QString());
}

void PagesTest::nameCharacterChecks() {
  CVDNamePage page;
  tagIsoVolumeDescriptor desc{};
  // Blanks are the padding of the text fields, so this makes a descriptor with all names empty;
  // the volume name is then filled in.
  std::memset(&desc, ' ', sizeof desc);
  AStringISO(desc.szVolumeId, "DISC", 32, ' ');
  // LoadVolDesc fills the page's values and OnInitDialog puts them into the controls, so the order
  // matters.
  page.LoadVolDesc(desc);
  page.OnInitDialog();
  QLineEdit* volume = page.FieldEdit(CVDNamePage::kVolume);
  // Typing starts behind "DISC"; at another position the letter would land inside the name.
  volume->setCursorPosition(4);
  QTest::keyClicks(volume, QStringLiteral("a"));
  QCOMPARE(volume->text(), QStringLiteral("DISCA"));  // upper case as typed
  QTest::keyClicks(volume, QStringLiteral("-"));
  QCOMPARE(volume->text(), QStringLiteral("DISCA"));  // the hyphen is no d-character
  QCOMPARE(program_.host->MessageTexts().last(),
           QStringLiteral("Only the following characters are supported:\n\n "
                          "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_"));
  // The count is kept to show that the publisher field takes a hyphen without a message. ISO 9660
  // allows a-characters there, which include the hyphen, but only d-characters in the volume name.
  const int messages = program_.host->MessageTexts().size();
  QLineEdit* publisher = page.FieldEdit(CVDNamePage::kPublisher);
  QTest::keyClicks(publisher, QStringLiteral("a-b"));
  QCOMPARE(publisher->text(), QStringLiteral("A-B"));
  QCOMPARE(program_.host->MessageTexts().size(), messages);
  // A pasted text with two bad characters loses only the first one per change.
  publisher->setText(QString());
  publisher->insert(QStringLiteral("X#Y#"));
  QCOMPARE(publisher->text(), QStringLiteral("XY#"));
  page.SaveVolDesc(desc);
  QCOMPARE(Field(desc.szVolumeId, 32), QStringLiteral("DISCA").leftJustified(32));
  QCOMPARE(Field(desc.szPublisherId, 128), QStringLiteral("XY#").leftJustified(128));
}

void PagesTest::fileIdentifiers() {
  CVDNamePage page;
  tagIsoVolumeDescriptor desc{};
  std::memset(&desc, 0x5A, sizeof desc);  // every other byte must come back unchanged
  // The identifiers are split at the first dot: "README.TXT" gives README and TXT, "A.B.C" gives A
  // and B.C. Saving joins them with a dot again, so both come back as they were.
  AStringISO(desc.szAbstractFile, "README.TXT", 37, ' ');
  AStringISO(desc.szCopyrightFile, "A.B.C", 37, ' ');
  AStringISO(desc.szBiblioFile, "", 37, ' ');
  AStringISO(desc.szVolumeId, "", 32, ' ');
  const tagIsoVolumeDescriptor before = desc;
  // OnInitDialog is not called here: loading and saving work on `m_values` alone, without the
  // controls.
  page.LoadVolDesc(desc);
  QCOMPARE(page.m_values[CVDNamePage::kAbstractName], QStringLiteral("README"));
  QCOMPARE(page.m_values[CVDNamePage::kAbstractExt], QStringLiteral("TXT"));
  QCOMPARE(page.m_values[CVDNamePage::kCopyrightName], QStringLiteral("A"));
  QCOMPARE(page.m_values[CVDNamePage::kCopyrightExt], QStringLiteral("B.C"));
  // A blank volume name is replaced by a proposal while loading.
  QVERIFY(page.m_values[CVDNamePage::kVolume].startsWith(QLatin1String("SESSION_")));
  // An extension without a name is no identifier, so the whole field must be saved as 37 blanks,
  // not as ".TXT".
  page.m_values[CVDNamePage::kBiblioName].clear();
  page.m_values[CVDNamePage::kBiblioExt] = QStringLiteral("TXT");
  page.SaveVolDesc(desc);
  QCOMPARE(Field(desc.szAbstractFile, 37), QStringLiteral("README.TXT").leftJustified(37));
  QCOMPARE(Field(desc.szCopyrightFile, 37), QStringLiteral("A.B.C").leftJustified(37));
  QCOMPARE(Field(desc.szBiblioFile, 37), QString(37, QLatin1Char(' ')));
  const auto* a = reinterpret_cast<const unsigned char*>(&before);
  const auto* b = reinterpret_cast<const unsigned char*>(&desc);
  // Offset and width of the fields the page may write. The first two end at byte 72 and the next
  // begins at 190, so the bytes between them are among those that must survive; so is everything
  // from 813 (776 + 37) on.
  const std::pair<int, int> fields[] = {{8, 32},    {40, 32},  {190, 128}, {318, 128}, {446, 128},
                                        {574, 128}, {702, 37}, {739, 37},  {776, 37}};
  for (int i = 0; i < 2048; ++i) {
    bool inField = false;
    // Half-open ranges: the field {8, 32} covers bytes 8 to 39, and byte 40 belongs to the next
    // one.
    for (auto [offset, width] : fields) inField = inField || (i >= offset && i < offset + width);
    if (!inField) QCOMPARE(b[i], a[i]);
  }
}

void PagesTest::dateDefaultsAndPadding() {
  CVDDatePage page;
  tagIsoVolumeDescriptor desc{};
  // Sixteen digit characters '0' and a zero offset byte are how ISO 9660 writes a date that is not
  // specified. The page answers such a date by proposing the current time.
  for (char* f : {desc.szCreationDate, desc.szModificationDate, desc.szExpirationDate,
                  desc.szEffectiveDate}) {
    std::memset(f, '0', 16);
    f[16] = 0;
  }
  // The offset counts quarter hours, so 36 is nine hours east. Saving must put it back to 0, as
  // the page's times are in UTC.
  desc.szEffectiveDate[16] = 36;
  // Far from Greenwich the proposal is still UTC, the time zone the descriptors are written in.
  const QByteArray oldTz = qgetenv("TZ");
  qputenv("TZ", "Asia/Tokyo");
  tzset();
  // The clock is read before and after the page loads. If the hour or the day changes in between,
  // the proposal may match either reading, and both are accepted below.
  const std::time_t before = std::time(nullptr);
  page.LoadVolDesc(desc);
  page.OnInitDialog();
  const std::time_t after = std::time(nullptr);
  auto utcText = [](std::time_t when, const char* format) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[16] = {};
    std::strftime(text, sizeof text, format, &utc);
    return QString::fromLatin1(text);
  };
  const QString today = utcText(after, "%Y%m%d");
  for (int row = 0; row < CVDDatePage::kRowCount; ++row) {
    QVERIFY(page.m_date[row] == utcText(before, "%Y%m%d") || page.m_date[row] == today);
    QVERIFY(page.m_time[row].left(2) == utcText(before, "%H") ||
            page.m_time[row].left(2) == utcText(after, "%H"));
    // Two digits each for hours, minutes, seconds and hundredths.
    QCOMPARE(page.m_time[row].size(), 8);
    QCOMPARE(page.m_time[row].mid(6, 2), page.m_time[row].mid(4, 2));  // hundredths = seconds
  }
  QLineEdit* creation = page.DateEdit(CVDDatePage::kCreation);
  creation->clear();
  // The x is refused with a message while the digits around it are kept, leaving 1996.
  QTest::keyClicks(creation, QStringLiteral("19x96"));
  QCOMPARE(creation->text(), QStringLiteral("1996"));
  QCOMPARE(program_.host->MessageTexts().last(), QStringLiteral("Please enter digit from 0 to 9"));
  page.SaveVolDesc(desc);
  // A short date is filled up with zeros on the right: 1996 becomes 19960000.
  QCOMPARE(QString::fromLatin1(desc.szCreationDate, 8), QStringLiteral("19960000"));
  QCOMPARE(QString::fromLatin1(desc.szExpirationDate, 8), today);
  QCOMPARE(int(desc.szEffectiveDate[16]), 0);
  // qgetenv gives a null array for a variable that was not set, which differs from an empty one;
  // so the variable is removed rather than set to nothing.
  if (oldTz.isNull())
    qunsetenv("TZ");
  else
    qputenv("TZ", oldTz);
  tzset();
}

void PagesTest::fileDateNormalised() {
  CPropFilePage page;
  std::tm start{};
  start.tm_year = 2023 - 1900;  // not a leap year
  start.tm_mon = 0;
  start.tm_mday = 30;
  start.tm_hour = 10;
  // A negative value lets mktime work out whether daylight saving time applies; 0 could shift the
  // hour.
  start.tm_isdst = -1;
  char name[16] = "README.TXT";
  _vfsfinddata_t data{};
  data.lpszName = name;
  data.tmTime = static_cast<int32_t>(std::mktime(&start));
  page.LoadFindData(data);
  page.OnInitDialog();
  QCOMPARE(page.FieldEdit(CPropFilePage::kYear)->text(), QStringLiteral("2023"));
  // The one spin control serves all date fields and acts on the one that last got the focus. Its
  // limits follow that field, so the focus is sent before each change of field.
  Focus(page.FieldEdit(CPropFilePage::kDay));
  QCOMPARE(page.DateSpin()->Upper(), 31);
  page.DateSpin()->UpButton()->click();  // 30 -> 31
  QCOMPARE(page.FieldEdit(CPropFilePage::kDay)->text(), QStringLiteral("31"));
  page.DateSpin()->UpButton()->click();  // wraps to 1
  QCOMPARE(page.FieldEdit(CPropFilePage::kDay)->text(), QStringLiteral("1"));
  // Wraps the other way, from 1 back to 31, so that the month is changed with day 31 showing.
  page.DateSpin()->DownButton()->click();
  Focus(page.FieldEdit(CPropFilePage::kMonth));
  page.DateSpin()->UpButton()->click();  // January -> February
  Focus(page.FieldEdit(CPropFilePage::kDay));
  // The limit for February is 29 whatever the year, and changing the month leaves the 31 in the
  // day field. The date is put right when it is saved.
  QCOMPARE(page.DateSpin()->Upper(), 29);
  // February 2023 has 28 days, so day 31 runs over by 3 and gives 3 March. `tm_mon` counts from 0,
  // which makes March 2.
  page.SaveFindData(data);
  const std::time_t stored = data.tmTime;
  std::tm result{};
  localtime_r(&stored, &result);
  QCOMPARE(result.tm_mon, 2);  // 31 February is 3 March
  QCOMPARE(result.tm_mday, 3);
  QCOMPARE(result.tm_year, 2023 - 1900);
}

void PagesTest::hiddenBit() {
  // Joliet keeps the lower case names that the test looks up afterwards.
  program_.NewLayout(DM_CDROM, 1, NS_JOLIET);
  const QString file = files_.filePath(QStringLiteral("secret.txt"));
  WriteFile(file, "secret");
  QCOMPARE(vfsAddFile(0, "\\secret.txt", file.toLocal8Bit().constData(), 1, 1, 0), 0);
  QCOMPARE(vfsMakeDir(0, "\\Folder", nullptr, 0), 0);
  // The entries were added through the engine directly, so the views are told to rebuild before
  // the list is read.
  program_.app->Document()->UpdateAllViews(HINT_REBUILD);
  CListView& list = program_.List();
  list.Sort(0);
  // The folder sorts before the file although it was added later: row 0 is Folder, row 1
  // secret.txt.
  QCOMPARE(list.CellText(1, 0), QStringLiteral("secret.txt"));
  // Kept in a variable because it answers two sheets, one for each row. The click toggles the box,
  // which starts unticked for both entries.
  auto tick = [&](QDialog& sheet) {
    auto* page = sheet.findChild<CPropFilePage*>();
    page->HiddenBox()->click();
    static_cast<CPropSheet&>(sheet).PressOk();
    return sheet.result();
  };
  program_.Frame().SetActivePane(&list);
  for (int row : {0, 1}) {
    // Sorted again on each round, so that the row numbers still stand for the same entries after
    // the first sheet has changed one.
    list.Sort(0);
    list.SelectRows({row});
    program_.host->Expect(QStringLiteral("propSheet"), tick);
    QVERIFY(program_.Frame().RouteCommand(ID_PROPERTIES));
  }
  char name[256] = {};
  _vfsfinddata_t data{};
  data.lpszName = name;
  QCOMPARE(vfsGet(0, "\\secret.txt", &data, sizeof name, 0), 0);
  // The mask keeps the hidden bit 0x01 and the directory bit 0x02. A file ends with the first
  // alone, a folder with both.
  QCOMPARE(data.bFlags & 0x03, 0x01);
  QCOMPARE(vfsGet(0, "\\Folder", &data, sizeof name, 0), 0);
  QCOMPARE(data.bFlags & 0x03, 0x03);  // the directory bit stays
}

void PagesTest::invalidNameDialog() {
  program_.NewLayout(DM_CDROM, 1, NS_ISO9660);
  // 0x0A has two bits set, and each adds a line to the explanation.
  CInvalidNameDlg twoLines(QStringLiteral("longfoldername"), QStringLiteral("LONGFOLD"), 0x0A, 1,
                           0);
  QCOMPARE(twoLines.Explanation(), QStringLiteral("File / Directory name too long\r\nLower case "
                                                  "not supported. Converted to upper case\r\n"));
  // Rename checks the suggestion again: a bad one stays, with its own explanation.
  twoLines.SuggestedEdit()->setText(QStringLiteral("bad.name"));
  // Pressed without running the dialog. The text just entered becomes the name to judge, and a new
  // suggestion is made from it: "bad.name" gives BAD.
  twoLines.PressRename();
  QCOMPARE(twoLines.Name(), QStringLiteral("bad.name"));
  QCOMPARE(twoLines.SuggestedName(), QStringLiteral("BAD"));
  // Bit 0x01 was not in the 0x0A passed at the start, so it comes from the new check.
  QVERIFY(twoLines.Flags() & 0x01);
  twoLines.SuggestedEdit()->setText(QStringLiteral("GOOD"));
  // GOOD passes the check, so this time Rename closes the dialog, and DoModal returns the rename
  // result.
  program_.host->Expect(QStringLiteral("invalidNameDialog"), [](QDialog& d) {
    static_cast<CInvalidNameDlg&>(d).PressRename();
    return d.result();
  });
  QCOMPARE(twoLines.DoModal(), CInvalidNameDlg::kRenameResult);
  QCOMPARE(twoLines.SuggestedName(), QStringLiteral("GOOD"));

  // No new name can cure a folder that lies too deep. The suggestion passed in is dropped and
  // Rename disabled, which leaves Cancel.
  CInvalidNameDlg deep(QStringLiteral("DEEP"), QStringLiteral("DEEP"), 0x20, 1, 0);
  QCOMPARE(deep.Explanation(), QStringLiteral("Directory cannot be more than 8 levels"));
  QVERIFY(deep.SuggestedName().isEmpty());
  QVERIFY(!deep.RenameButton()->isEnabled());
  QVERIFY(deep.CancelButton()->isEnabled());
}

QTEST_MAIN(PagesTest)
#include "pages_test.moc"
