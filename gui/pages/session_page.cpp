// CSessionPage (see session_page.h).
#include "session_page.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/help.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {
// Session data passes from the record through the page's members to the controls, and just the
// close option travels back. LoadSessionProp must run before OnInitDialog, since it turns the
// record into display texts and adjusts the option to the disc mode. Clicks and SaveSessionProp
// both go through ReadBack, which takes the checked button's id as the option.
constexpr unsigned kTemplateId = 190;  // the session page's template (help context)
}

CSessionPage::CSessionPage(QWidget* parent)
    : CPropPage(IDS_PAGE_GENERAL, kHelpResourceBase + kTemplateId, parent) {
  setObjectName(QStringLiteral("sessionPage"));
  auto* layout = new QVBoxLayout(this);
  auto* facts = new QFormLayout;
  discLabel_ = new QLabel;
  discLabel_->setObjectName(QStringLiteral("discMode"));
  firstTrack_ = new QLabel;
  firstTrack_->setObjectName(QStringLiteral("firstTrack"));
  lastTrack_ = new QLabel;
  lastTrack_->setObjectName(QStringLiteral("lastTrack"));
  facts->addRow(Text(IDS_DISC_MODE_LABEL), discLabel_);
  facts->addRow(RawText(IDS_FIRST_TRACK_LABEL).trimmed(), firstTrack_);
  facts->addRow(RawText(IDS_LAST_TRACK_LABEL).trimmed(), lastTrack_);
  layout->addLayout(facts);
  auto* group = new QGroupBox(Text(IDS_CLOSE_OPTIONS));
  auto* groupLayout = new QVBoxLayout(group);
  close_ = new QButtonGroup(this);
  const int texts[3] = {IDS_LEAVE_OPEN, IDS_CLOSE_SESSION, IDS_CLOSE_DISC};
  const char* names[3] = {"leaveOpen", "closeSession", "closeDisc"};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QRadioButton(Text(texts[i]));
    button->setObjectName(QString::fromLatin1(names[i]));
    close_->addButton(button, i);
    groupLayout->addWidget(button);
  }
  layout->addWidget(group);
  layout->addStretch(1);
  connect(close_, &QButtonGroup::idClicked, this, [this](int) { ReadBack(); });
}

QRadioButton* CSessionPage::CloseButton(int option) const {
  return static_cast<QRadioButton*>(close_->button(option));
}

void CSessionPage::LoadSessionProp(const _zezSessionProp_t& session) {
  // The mode may change this value below, and SaveSessionProp writes the changed value even if the
  // user touches nothing.
  m_closeOption = static_cast<int>(session.dwCloseMode);
  m_leaveOpenDisabled = false;
  switch (session.eMode) {
    case DM_AUDIO:
      m_discLabel = Text(IDS_DISC_LABEL_AUDIO);
      // An audio disc turns a stored 1 into 0; 0 and 2 pass unchanged.
      if (m_closeOption == 1) m_closeOption = 0;
      break;
    case DM_CDROM:
      m_discLabel = Text(IDS_DISC_LABEL_CDROM);
      m_leaveOpenDisabled = true;
      // Button 0 is disabled for this mode, so a stored 0 moves to 1 and the selection stays on a
      // usable button.
      if (m_closeOption == 0) m_closeOption = 1;
      break;
    case DM_MIXED:
      m_discLabel = Text(IDS_DISC_LABEL_MIXED);
      break;
    case DM_XA:
      m_discLabel = Text(IDS_DISC_LABEL_XA);
      break;
    case DM_CUSTOM:
      m_discLabel = Text(IDS_DISC_LABEL_CUSTOM);
      break;
    case DM_EXTRA:
      m_discLabel = Text(IDS_DISC_LABEL_EXTRA);
      break;
    default:
      m_discLabel.clear();
      break;
  }
  if (zezGetTotalEntry() != 0) {
    // The first number is shown one higher than stored and the last as stored: 0 and 3 appear as
    // "1" and "3".
    m_firstTrack = QString::number(session.bFirstTrack + 1);
    m_lastTrack = QString::number(session.bLastTrack);
  } else {
    m_firstTrack = m_lastTrack = Text(IDS_BLANK_CD);
  }
}

void CSessionPage::OnInitDialog() {
  discLabel_->setText(m_discLabel);
  firstTrack_->setText(m_firstTrack);
  lastTrack_->setText(m_lastTrack);
  // Another value checks none of the three.
  close_->setExclusive(false);
  // Qt refuses to uncheck the checked button of an exclusive group, so this loop works just while
  // exclusivity is off.
  for (QAbstractButton* b : close_->buttons()) b->setChecked(false);
  close_->setExclusive(true);
  if (QAbstractButton* b = close_->button(m_closeOption)) b->setChecked(true);
  CloseButton(0)->setEnabled(!m_leaveOpenDisabled);
}

void CSessionPage::ReadBack() {
  // checkedId() is -1 when no button is checked. A stored option such as 7 therefore survives
  // opening the sheet and is saved again as 7.
  if (close_->checkedId() >= 0) m_closeOption = close_->checkedId();
}

void CSessionPage::SaveSessionProp(_zezSessionProp_t& session) {
  ReadBack();
  session.dwCloseMode = static_cast<uint32_t>(m_closeOption);
}
