// Launch and View Options through their sheets, the option pages' rules, the About box and the
// help routing.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <dwdrive.h>
#include <dwhost/fs.h>
#include <dwhost/platform.h>
#include <dwhost/profile.h>
#include <dwhost/ui.h>

#include "app/help.h"
#include "app/zez_app.h"
#include "frame/main_frame.h"
#include "gui_test_env.h"
#include "pages/prop_sheet.h"
#include "pages/tool_options_page.h"
#include "pages/view_options_page.h"
#include "scripted_modal_host.h"

using dwtest::ScriptedModalHost;

namespace {

// Answers an option sheet: `edit` changes the page, then OK (or Cancel).
ScriptedModalHost::Answer Sheet(std::function<void(QWidget&)> edit, bool ok = true) {
  // The answer holds its own copies of `edit` and `ok`, because it runs later, when the command
  // opens the sheet. What `edit` itself captures by reference, such as a local of the test, must
  // still be alive then; the tests see to that by routing the command before they return.
  return [edit, ok](QDialog& dialog) {
    auto& sheet = static_cast<CPropSheet&>(dialog);
    // The edit gets the page of the current tab, so a test finds its controls by object name
    // without knowing the page's class.
    edit(*sheet.Tabs()->currentWidget());
    (ok ? sheet.OkButton() : sheet.CancelButton())->click();
    // The sheet's own result goes back after the click, so the caller sees what OK or Cancel
    // really did, not a value chosen here.
    return sheet.result();
  };
}

}  // namespace

// QtTest runs init() and cleanup() around every test function and every data row, so each one has
// a freshly started program on the same quiet settings. The tests may therefore change settings,
// the working directory or even end the program without affecting the next.
class OptionsTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void toolPagePlatformButtons_data();
  void toolPagePlatformButtons();
  void launchOptions();
  void launchOptionsInvalidDirectory();
  void launchOptionsCancel();
  void overLongDirectory();
  void viewOptions();
  void aboutAndHelp();

 private:
  std::unique_ptr<ScriptedModalHost> host_;
  std::unique_ptr<CZezApp> app_;
  QString start_;
};

void OptionsTest::init() {
  // The platform and the settings are put in place before InitInstance, so that the program starts
  // up with them.
  ctrlClose();
  qputenv("DWRIGHT_PLATFORM", "win95");
  dwhost::ResetPlatformKind();
  dwtest::UseOneRecorder();
  // Kept because launchOptions moves the whole process into a temporary directory that is deleted
  // when that test ends.
  start_ = QDir::currentPath();
  dwtest::WriteSettings(dwtest::QuietSettings());
  host_ = std::make_unique<ScriptedModalHost>();
  app_ = std::make_unique<CZezApp>(dwtest::ProgramPath());
  QVERIFY(app_->InitInstance(QString()));
  // The old host is destroyed first and the new one built afterwards; a plain assignment would
  // build the new one while the old still existed. The tests start with an empty record, which
  // overLongDirectory's isEmpty() and launchOptions' first() rely on.
  host_.reset();
  host_ = std::make_unique<ScriptedModalHost>();
}

void OptionsTest::cleanup() {
  // The program ends while its host still exists. In launchOptions and viewOptions the pointer is
  // already null here, and the reset does nothing.
  app_.reset();
  host_.reset();
  dwhost::SetCurrentDirectory(start_.toStdString());
}

// `launch` is the stored choice: 1046 Explorer, 1047 File Manager, 1048 none. `checked` and
// `disabled` are object names of radio buttons.
void OptionsTest::toolPagePlatformButtons_data() {
  QTest::addColumn<int>("platform");
  QTest::addColumn<int>("launch");
  QTest::addColumn<QString>("checked");
  QTest::addColumn<QString>("disabled");
  // The same button is expected in both columns: a stored 1047 stays visible as the checked choice
  // on platform 1 although it can't be picked there.
  QTest::newRow("win95 stored 1047") << 1 << 1047 << "launchFileManager"
                                     << "launchFileManager";
  QTest::newRow("win95 1046") << 1 << 1046 << "launchExplorer"
                              << "launchFileManager";
  QTest::newRow("nt 1047") << 2 << 1047 << "launchFileManager"
                           << "launchExplorer";
  QTest::newRow("win32s none") << 0 << 1048 << "launchNone"
                               << "launchExplorer";
}

void OptionsTest::toolPagePlatformButtons() {
  QFETCH(int, platform);
  QFETCH(int, launch);
  QFETCH(QString, checked);
  QFETCH(QString, disabled);
  // The page is used without a sheet. `m_launch` has to be set before OnInitDialog, which turns it
  // into the checked button.
  CToolOptionsPage page(platform);
  page.m_launch = launch;
  page.OnInitDialog();
  QVERIFY(page.findChild<QRadioButton*>(checked)->isChecked());
  QVERIFY(!page.findChild<QRadioButton*>(disabled)->isEnabled());
  QCOMPARE(page.m_launch, launch);  // the stored choice is not changed
}

void OptionsTest::launchOptions() {
  QTemporaryDir target;
  // The answer is registered before the command is routed, since the sheet is modal and
  // RouteCommand returns after it has closed.
  host_->Expect(
      QStringLiteral("propSheet"), Sheet([&](QWidget& page) {
        page.findChild<QRadioButton*>(QStringLiteral("launchNone"))->click();
        page.findChild<QCheckBox*>(QStringLiteral("displayNotification"))->click();
        page.findChild<QLineEdit*>(QStringLiteral("workingDirectory"))->setText(target.path());
      }));
  app_->MainFrame()->RouteCommand(32772);
  QVERIFY(host_->AllAnswered());
  QCOMPARE(host_->shown().first().title, QStringLiteral("Options"));
  QCOMPARE(app_->Settings().launch, 1048);
  QCOMPARE(app_->Settings().showNotice, 1);  // was 0 in the quiet settings: toggled on
  QCOMPARE(app_->WorkingDirectory(), target.path());
  // Accepting the sheet changes the directory of the process as well as the program's own setting.
  QCOMPARE(QString::fromStdString(dwhost::CurrentDirectory()), target.path());
  app_.reset();  // exit writes the settings
  QCOMPARE(
      QString::fromStdString(dwhost::AppProfile().GetString("Options", "WorkingDirectory", "")),
      target.path());
  QCOMPARE(dwhost::AppProfile().GetInt("DialogBox", "Warning", 0), 1);
}

void OptionsTest::launchOptionsInvalidDirectory() {
  // Read before the sheet opens, as this is the directory the program must fall back to.
  const QString before = app_->WorkingDirectory();
  const QString wrong = before + QStringLiteral("/no-such-folder");
  host_->Expect(QStringLiteral("propSheet"), Sheet([&](QWidget& page) {
                  page.findChild<QRadioButton*>(QStringLiteral("launchExplorer"))->click();
                  page.findChild<QLineEdit*>(QStringLiteral("workingDirectory"))->setText(wrong);
                }));
  app_->MainFrame()->RouteCommand(32772);
  // The sheet was recorded first and the message after it, hence last().
  QCOMPARE(host_->shown().last().title, QStringLiteral("Invalid directory"));
  // The two blanks after each quoted path belong to the text. Both paths go into one arg() call,
  // which replaces them in a single pass, so a percent sign in the first can't be taken for a
  // place marker.
  QCOMPARE(host_->shown().last().text,
           QStringLiteral(
               "The working directory \"%1\"  is invalid. It is being set to \"%2\"  instead.")
               .arg(wrong, before));
  QCOMPARE(app_->WorkingDirectory(), before);
  QCOMPARE(app_->Settings().launch, 1046);  // the other choices are taken over
}

void OptionsTest::launchOptionsCancel() {
  host_->Expect(QStringLiteral("propSheet"),
                Sheet(
                    [](QWidget& page) {
                      page.findChild<QRadioButton*>(QStringLiteral("launchExplorer"))->click();
                    },
                    false));
  app_->MainFrame()->RouteCommand(32772);
  // 1048 is the value from before the sheet. Had the click been taken over, it would be 1046, as
  // in launchOptionsInvalidDirectory.
  QCOMPARE(app_->Settings().launch, 1048);
}

void OptionsTest::overLongDirectory() {
  CToolOptionsPage page(1);
  page.OnInitDialog();
  auto* edit = page.findChild<QLineEdit*>(QStringLiteral("workingDirectory"));
  // The limit is inclusive: 260 characters pass without a message, while the 261st brings the
  // message and is cut off.
  edit->setText(QString(260, QLatin1Char('d')));
  QVERIFY(host_->shown().isEmpty());
  edit->setText(QString(261, QLatin1Char('d')));
  QCOMPARE(host_->MessageTexts(),
           QStringList{QStringLiteral("Enter no more than 260 characters.")});
  QCOMPARE(edit->text().size(), 260);
  // The member follows the edit at once; no OK is needed.
  QCOMPARE(page.m_workingDirectory.size(), 260);
}

void OptionsTest::viewOptions() {
  CMainFrame* frame = app_->MainFrame();
  QVERIFY(frame->PaneText(2).contains(QStringLiteral("Blocks used")));
  host_->Expect(
      QStringLiteral("propSheet"), Sheet([](QWidget& page) {
        // A failing QVERIFY returns from this lambda alone. The failure is recorded, but OK is
        // still pressed and the test goes on.
        QVERIFY(page.findChild<QRadioButton*>(QStringLiteral("logicalBlock"))->isChecked());
        page.findChild<QRadioButton*>(QStringLiteral("msf"))->click();
      }));
  frame->RouteCommand(32807);
  QCOMPARE(app_->PositionForm(), 1049);
  QVERIFY2(frame->PaneText(2).contains(QStringLiteral(" MSF used, ")),
           qPrintable(frame->PaneText(2)));
  QVERIFY(frame->PaneText(2).endsWith(QStringLiteral(" MB free")));
  // Block 0 is shown as 00:02:00 because MSF addresses on a CD start two seconds, or 150 blocks at
  // 75 a second, before the first data block.
  QCOMPARE(app_->FormatPosition(0, false, false, false), std::string("00:02:00"));
  // Ending the program writes the settings, so the profile is read after this.
  app_.reset();
  QCOMPARE(dwhost::AppProfile().GetInt("View", "CDPosition", 0), 1049);
  QCOMPARE(dwhost::AppProfile().GetInt("View", "Version", 0), 1);
}

void OptionsTest::aboutAndHelp() {
  host_->Expect(QStringLiteral("aboutDialog"), ScriptedModalHost::Accept());
  app_->MainFrame()->RouteCommand(57664);
  QVERIFY(host_->AllAnswered());
  QCOMPARE(host_->shown().last().title, QStringLiteral("About Discwright"));

  // Several contexts can share a topic: 123136 and 131224 both lead to 50.
  QCOMPARE(dwgui::HelpTopicForContext(123136), 50u);
  QCOMPARE(dwgui::HelpTopicForContext(131224), 50u);
  QCOMPARE(dwgui::HelpTopicForContext(131244), 51u);
  QCOMPARE(dwgui::HelpTopicForContext(131200), 32u);
  QCOMPARE(dwgui::HelpTopicForContext(70000), 70000u);  // not in the table: passed on
  // The two help commands reach different topics, 1 and 9. The message names the topic, which
  // shows where the routing ended without any help being installed.
  app_->MainFrame()->RouteCommand(57666);
  QCOMPARE(host_->MessageTexts().last(), QStringLiteral("Help topic 1 is not installed."));
  app_->MainFrame()->RouteCommand(32811);
  QCOMPARE(host_->MessageTexts().last(), QStringLiteral("Help topic 9 is not installed."));
}

QTEST_MAIN(OptionsTest)
#include "options_test.moc"
