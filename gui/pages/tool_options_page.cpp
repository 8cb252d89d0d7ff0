// CToolOptionsPage (see tool_options_page.h).
#include "tool_options_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <dwhost/platform.h>

#include "app/help.h"
#include "app/modal_host.h"
#include "res/own_strings.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {
// The page keeps its three settings in public members and updates them while the user works, so
// the caller can read them after OK. OnInitDialog copies the members to the controls, and signal
// handlers carry later changes back. The directory gets extra care: it is held to this length on
// loading, on each edit and, through the edit's text, when OK is pressed.
constexpr int kMaxDirectory = 260;
}

CToolOptionsPage::CToolOptionsPage(int platform, QWidget* parent)
    : CPropPage(IDS_PAGE_OPTIONS, kHelpResourceBase + 1, parent), platform_(platform) {
  setObjectName(QStringLiteral("toolOptionsPage"));
  auto* layout = new QVBoxLayout(this);

  auto* startUp = new QGroupBox(Text(IDS_START_UP));
  auto* startLayout = new QVBoxLayout(startUp);
  launch_ = new QButtonGroup(this);
  // The group ids are the values of m_launch themselves, so a new choice needs an id that stored
  // settings can keep.
  const struct {
    int id;
    int text;
    const char* name;
  } radios[] = {
      {1046, IDS_LAUNCH_EXPLORER, "launchExplorer"},
      {1047, IDS_LAUNCH_FILE_MANAGER, "launchFileManager"},
      {1048, IDS_LAUNCH_NONE, "launchNone"},
  };
  for (const auto& r : radios) {
    auto* button = new QRadioButton(Text(r.text));
    button->setObjectName(QLatin1String(r.name));
    launch_->addButton(button, r.id);
    startLayout->addWidget(button);
  }
  // Both choices open the desktop's file manager here: a line of our own says so.
  auto* linuxLine = new QLabel(Text(IDS_LAUNCH_LINUX));
  linuxLine->setObjectName(QStringLiteral("launchLinux"));
  linuxLine->setWordWrap(true);
  startLayout->addWidget(linuxLine);
  layout->addWidget(startUp);

  auto* dirGroup = new QGroupBox(Text(IDS_DEFAULT_WORKING_DIR));
  auto* dirLayout = new QHBoxLayout(dirGroup);
  auto* label = new QLabel(Text(IDS_SET_DIRECTORY));
  directory_ = new QLineEdit;
  directory_->setObjectName(QStringLiteral("workingDirectory"));
  label->setBuddy(directory_);
  dirLayout->addWidget(label);
  dirLayout->addWidget(directory_, 1);
  layout->addWidget(dirGroup);

  notice_ = new QCheckBox(Text(IDS_DISPLAY_NOTIFICATION));
  notice_->setObjectName(QStringLiteral("displayNotification"));
  layout->addWidget(notice_);
  layout->addStretch(1);

  connect(launch_, &QButtonGroup::idClicked, this, [this](int id) { m_launch = id; });
  // The flag is flipped, not read from the box, so both must start equal; OnInitDialog sees to
  // that. Its setChecked raises toggled but not clicked, so filling the page does not flip the
  // flag.
  connect(notice_, &QCheckBox::clicked, this, [this] { m_showNotice = m_showNotice ? 0 : 1; });
  connect(directory_, &QLineEdit::textChanged, this, &CToolOptionsPage::DirectoryChanged);
}

void CToolOptionsPage::OnInitDialog() {
  // A disabled button can still be the checked one: with platform 1 a stored 1047 stays checked
  // but greyed, and m_launch keeps it.
  if (QAbstractButton* checked = launch_->button(m_launch)) checked->setChecked(true);
  // Only this platform's browser can be chosen; a stored choice stays as it is.
  const bool win95 = platform_ == dwhost::kPlatformWin95;
  launch_->button(1047)->setEnabled(!win95);
  launch_->button(1046)->setEnabled(win95);
  notice_->setChecked(m_showNotice != 0);
  // setText raises textChanged when the text differs, which runs DirectoryChanged. Cutting first
  // keeps a stored path of 300 characters from raising the warning as the sheet opens.
  directory_->setText(m_workingDirectory.left(kMaxDirectory));
}

void CToolOptionsPage::DirectoryChanged(const QString& text) {
  if (text.size() > kMaxDirectory) {
    ShowWarning(Text(IDS_DIR_TOO_LONG));
    // The old page cut one character per warning; cutting to the limit at once spares the
    // user one warning per surplus character after a long paste.
    directory_->setText(text.left(kMaxDirectory));
  }
  // Read from the control because text may still be the overlong string. After a paste that makes
  // 300 characters, the setText above calls this method again with 260, and both calls end by
  // storing the same 260.
  m_workingDirectory = directory_->text();
}

bool CToolOptionsPage::OnKillActive() {
  m_workingDirectory = directory_->text();
  return true;
}
