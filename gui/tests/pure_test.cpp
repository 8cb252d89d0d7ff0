// Position texts, status bar texts, file dialog filters and the settings with their defaults
// and platform replacements.
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <dwhost/fs.h>
#include <dwhost/profile.h>

#include "app/app_settings.h"
#include "app/file_dialogs.h"
#include "app/qt_host.h"
#include "dwjobs/position.h"
#include "dwjobs/layout_status.h"
#include "gui_test_env.h"

using namespace dwgui;

// Checks code that needs no running program: texts for positions and the status bar, filter
// conversion, stored settings and the recent files list. For table-driven tests QtTest first calls
// the method with the _data suffix, then the test once per row. The settings tests go through the
// real profile: dwtest::WriteSettings lays down the file's text, ReadSettings applies defaults and
// replacements, and the program's own WriteSettings stores the result. Each of them writes the
// file first, so none depends on what an earlier one left there.
class PureTest : public QObject {
  Q_OBJECT
 private slots:
  void formatPosition_data();
  void formatPosition();
  void formatPositionBuffer();
  void statusTexts_data();
  void statusTexts();
  void spaceExhausted();
  void filters();
  void engineTextShowsItsStart();
  void settingsDefaults_data();
  void settingsDefaults();
  void missingWorkingDirectory();
  void recentFiles();
};

// Form 1048 gives a block count and 1049 minutes, seconds and frames at 75 blocks a second. A
// position that is not absolute gets 150 blocks added in the second form, so 0 shows as two
// seconds.
void PureTest::formatPosition_data() {
  QTest::addColumn<int>("form");
  QTest::addColumn<int>("position");
  QTest::addColumn<bool>("mb");
  QTest::addColumn<bool>("units");
  QTest::addColumn<bool>("absolute");
  QTest::addColumn<QString>("text");
  QTest::newRow("blocks 0 units") << 1048 << 0 << false << true << false << "0 Blocks";
  // mb is set here but units is not, and the bare number comes out.
  QTest::newRow("blocks bare") << 1048 << 333000 << true << false << true << "333000";
  QTest::newRow("msf 0 relative") << 1049 << 0 << false << false << false << "00:02:00";
  QTest::newRow("msf 150 relative") << 1049 << 150 << false << false << false << "00:04:00";
  // 333000 / 75 is 4440 seconds, or 74 minutes; at 2048 bytes a block it is 650 whole megabytes.
  QTest::newRow("msf 74 min") << 1049 << 333000 << true << true << true << "74:00:00 MSF / 650 MB";
  QTest::newRow("msf units no mb") << 1049 << 75 << false << true << true << "00:01:00 MSF";
  // 4574 is 60 seconds of 75 blocks and 74 left over, the highest frame number there is.
  QTest::newRow("msf frames") << 1049 << 4574 << false << false << true << "01:00:74";
  // An unknown form gives an empty text, whatever the flags.
  QTest::newRow("other form") << 7 << 10 << true << true << true << "";
}

void PureTest::formatPosition() {
  QFETCH(int, form);
  QFETCH(int, position);
  QFETCH(bool, mb);
  QFETCH(bool, units);
  QFETCH(bool, absolute);
  QFETCH(QString, text);
  QCOMPARE(QString::fromStdString(dwjobs::FormatPosition(form, position, mb, units, absolute)),
           text);
}

void PureTest::formatPositionBuffer() {
  char buffer[8];
  // Filled with a visible character so that a missing terminator or a byte left unwritten shows
  // up.
  std::memset(buffer, 'x', sizeof buffer);
  dwjobs::FormatPosition(1049, buffer, sizeof buffer, 333000, true, true, true);
  QCOMPARE(QByteArray(buffer), QByteArray("74:00:0"));  // at most size - 1 characters
  dwjobs::FormatPosition(1048, buffer, sizeof buffer, 5, false, false, false);
  // Compares all eight bytes, not just those up to the first zero, so leftovers of the longer text
  // before it would be found.
  QCOMPARE(QByteArray(buffer, sizeof buffer), QByteArray("5\0\0\0\0\0\0\0", 8));  // zero-filled
}

// The naming standard appears only for a CD-ROM layout whose first track is a folder tree; an
// image or an empty layout leaves it out, and so does mixed mode. An XA layout names the form only
// when the source kind tells it.
void PureTest::statusTexts_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("naming");
  QTest::addColumn<bool>("hasTrack");
  QTest::addColumn<int>("source");
  QTest::addColumn<QString>("pane1");
  QTest::newRow("audio") << int(DM_AUDIO) << int(NS_JOLIET) << false << int(TS_WAV) << "Audio CD";
  QTest::newRow("cdrom joliet") << int(DM_CDROM) << int(NS_JOLIET) << true << int(TS_TREE)
                                << "CD-ROM [Mode 1] Joliet";
  QTest::newRow("cdrom iso") << int(DM_CDROM) << int(NS_ISO9660) << true << int(TS_TREE)
                             << "CD-ROM [Mode 1] ISO9660";
  QTest::newRow("cdrom image") << int(DM_CDROM) << int(NS_JOLIET) << true << int(TS_ISO_M1)
                               << "CD-ROM [Mode 1]";
  QTest::newRow("cdrom empty") << int(DM_CDROM) << int(NS_JOLIET) << false << int(TS_TREE)
                               << "CD-ROM [Mode 1]";
  QTest::newRow("mixed") << int(DM_MIXED) << int(NS_JOLIET) << true << int(TS_TREE)
                         << "Mixed-Mode CD";
  QTest::newRow("xa empty") << int(DM_XA) << int(NS_JOLIET) << false << int(TS_TREE)
                            << "CD-ROM/XA [Mode 2]";
  QTest::newRow("xa m2") << int(DM_XA) << int(NS_JOLIET) << true << int(TS_IMG_M2)
                         << "CD-ROM/XA [Mode 2]";
  QTest::newRow("xa form1") << int(DM_XA) << int(NS_JOLIET) << true << int(TS_IMG_M2F1)
                            << "CD-ROM/XA [Mode 2 Form 1]";
  QTest::newRow("xa form2") << int(DM_XA) << int(NS_JOLIET) << true << int(TS_IMG_M2F2)
                            << "CD-ROM/XA [Mode 2 Form 2]";
  QTest::newRow("custom") << int(DM_CUSTOM) << int(NS_JOLIET) << false << int(TS_TREE) << "Unknown";
}

void PureTest::statusTexts() {
  QFETCH(int, mode);
  QFETCH(int, naming);
  QFETCH(bool, hasTrack);
  QFETCH(int, source);
  QFETCH(QString, pane1);
  dwjobs::LayoutFacts facts;
  facts.mode = static_cast<eDiscMode>(mode);
  facts.naming = static_cast<eNamingStd>(naming);
  facts.hasTrack = hasTrack;
  facts.trackCount = hasTrack ? 1 : 0;
  facts.firstSource = static_cast<eTrackSource>(source);
  facts.capacity = 333000;
  facts.used = 150;
  const dwjobs::StatusTexts texts = dwjobs::ComputeStatus(facts, 1048);
  QCOMPARE(QString::fromStdString(texts.pane1), pane1);
  // Free is capacity less used, 333000 - 150 = 332850; only the track count varies between the
  // rows.
  QCOMPARE(QString::fromStdString(texts.pane2),
           QStringLiteral("%1 Tracks, 150 Blocks used, 332850 Blocks free").arg(facts.trackCount));
  QVERIFY(!texts.spaceExhausted);
}

void PureTest::spaceExhausted() {
  dwjobs::LayoutFacts facts;
  facts.capacity = 1000;
  facts.used = 1000;
  facts.trackCount = 1;
  dwjobs::StatusTexts texts = dwjobs::ComputeStatus(facts, 1048);
  QCOMPARE(QString::fromStdString(texts.pane2),
           QStringLiteral("1 Tracks, 1000 Blocks used, 0 Blocks free"));
  // Space counts as exhausted as soon as nothing is free, not only when the layout is too large.
  QVERIFY(texts.spaceExhausted);
  // Used beyond the capacity shows the capacity as used and nothing free.
  facts.used = 1200;
  texts = dwjobs::ComputeStatus(facts, 1049);
  // Used is capped at the capacity of 1000 blocks: 13 seconds are 975, and 25 frames remain. The
  // uncapped 1200 would show as 00:16:00. No two seconds are added, as these are lengths and not
  // positions.
  QCOMPARE(QString::fromStdString(texts.pane2),
           QStringLiteral("1 Tracks, 00:13:25 MSF used, 00:00:00 MSF / 000 MB free"));
  QVERIFY(texts.spaceExhausted);
}

void PureTest::filters() {
  // The source form is pairs of text and pattern, each ended by a separator; blanks around it are
  // ignored. When the text already ends with the pattern in brackets, it is not added again.
  QCOMPARE(QtFilter(QStringLiteral("Index Files (*.cdx) | *.cdx|")),
           QStringLiteral("Index Files (*.cdx)"));
  QCOMPARE(QtFilter(QStringLiteral("ISO-9660 image (*.iso)|*.iso|")),
           QStringLiteral("ISO-9660 image (*.iso)"));
  // The separator may also be an exclamation mark, and several pairs are joined with Qt's double
  // semicolon.
  QCOMPARE(QtFilter(QStringLiteral("Images!*.iso!All!*.*!")),
           QStringLiteral("Images (*.iso);;All (*.*)"));
  // Text after the group: the text stays, Qt gets the pattern at the end.
  QCOMPARE(QtFilter(QStringLiteral("ISO Image File (*.iso) - 2048bytes per block|*.iso|")),
           QStringLiteral("ISO Image File (*.iso) - 2048bytes per block (*.iso)"));
}

void PureTest::engineTextShowsItsStart() {
  // A status line narrower than the engine's text: the reader sees its first words.
  QLineEdit line;
  line.setReadOnly(true);
  line.resize(80, line.sizeHint().height());
  line.show();
  dwgui::QtEdit edit(&line);
  edit.SetWindowText("Quick Test completed, the recording starts now at speed 2");
  // QLineEdit puts the cursor at the end of a new text and scrolls to it, so the start is in view
  // only if the cursor is moved back to 0.
  QCOMPARE(line.cursorPosition(), 0);
}

// Platform 1 replaces a stored 1047 by 1046, and platforms 0 and 2 replace 1046 by 1047; the same
// values serve as defaults. Other numbers pass unchanged, even unknown ones.
void PureTest::settingsDefaults_data() {
  QTest::addColumn<int>("platform");
  QTest::addColumn<QString>("stored");
  QTest::addColumn<int>("launch");
  QTest::newRow("win95 default") << 1 << "" << 1046;
  QTest::newRow("win95 file manager becomes explorer") << 1 << "1047" << 1046;
  QTest::newRow("win95 none kept") << 1 << "1048" << 1048;
  QTest::newRow("nt default") << 2 << "" << 1047;
  QTest::newRow("nt explorer becomes file manager") << 2 << "1046" << 1047;
  QTest::newRow("win32s explorer becomes file manager") << 0 << "1046" << 1047;
  QTest::newRow("odd value kept") << 1 << "1234" << 1234;
}

void PureTest::settingsDefaults() {
  QFETCH(int, platform);
  QFETCH(QString, stored);
  QFETCH(int, launch);
  // An empty stored value writes a file without the key, which is what brings out the default.
  dwtest::WriteSettings(stored.isEmpty() ? QString()
                                         : QStringLiteral("[Options]\nLaunch=%1\n").arg(stored));
  const QString here = QDir::currentPath();
  AppSettings settings = ReadSettings(dwhost::AppProfile(), platform, here);
  QCOMPARE(settings.launch, launch);
  QCOMPARE(settings.cdPosition, 1048);
  QCOMPARE(settings.version, 1);
  QCOMPARE(settings.showNotice, 1);
  QCOMPARE(settings.workingDirectory, here);
  // Written back, the replacement is what the file keeps.
  WriteSettings(dwhost::AppProfile(), settings);
  // The fallback of 0 differs from each expected value, so a key that was never written fails the
  // comparison.
  QCOMPARE(dwhost::AppProfile().GetInt("Options", "Launch", 0), launch);
  QCOMPARE(dwhost::AppProfile().GetInt("View", "Version", 0), 1);
  QCOMPARE(dwhost::AppProfile().GetInt("DialogBox", "Warning", 0), 1);
}

void PureTest::missingWorkingDirectory() {
  QTemporaryDir work;
  // Taken before ReadSettings runs, because that call can change the current directory of the
  // whole process.
  const QString start = QDir::currentPath();
  // A stored folder that exists becomes the current directory.
  dwtest::WriteSettings(
      QStringLiteral("[Options]\nWorkingDirectory=%1\n[View]\nVersion=5\n").arg(work.path()));
  AppSettings settings = ReadSettings(dwhost::AppProfile(), 1, start);
  QCOMPARE(settings.workingDirectory, work.path());
  // Reading the settings also switches the process to the stored folder, not just the returned
  // structure.
  QCOMPARE(QString::fromStdString(dwhost::CurrentDirectory()), work.path());
  QCOMPARE(settings.version, 1);  // any non-zero value is 1
  // One that is gone is replaced silently by the start directory, and saved so.
  dwhost::SetCurrentDirectory(start.toStdString());
  dwtest::WriteSettings(QStringLiteral("[Options]\nWorkingDirectory=%1/gone\n").arg(work.path()));
  settings = ReadSettings(dwhost::AppProfile(), 1, start);
  QCOMPARE(settings.workingDirectory, start);
  WriteSettings(dwhost::AppProfile(), settings);
  QCOMPARE(
      QString::fromStdString(dwhost::AppProfile().GetString("Options", "WorkingDirectory", "")),
      start);
}

// The list holds four files, newest first. After five additions it is 5, 4, 3, 2, with 1 dropped;
// adding 3 again moves it to the front instead of listing it twice.
void PureTest::recentFiles() {
  QStringList files;
  for (const char* name :
       {"/a/1.cdx", "/a/2.cdx", "/a/3.cdx", "/a/4.cdx", "/a/5.cdx", "/a/3.cdx"}) {
    files = AddRecentFile(files, QString::fromLatin1(name));
  }
  QCOMPARE(files, (QStringList{"/a/3.cdx", "/a/5.cdx", "/a/4.cdx", "/a/2.cdx"}));
  // Starts from an empty settings file, so the list read back can only be the one written here.
  dwtest::WriteSettings(QString());
  WriteRecentFiles(dwhost::AppProfile(), files);
  QCOMPARE(ReadRecentFiles(dwhost::AppProfile()), files);
}

// A full QApplication is needed because engineTextShowsItsStart shows a real QLineEdit.
QTEST_MAIN(PureTest)
#include "pure_test.moc"
