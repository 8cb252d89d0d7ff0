// CViewOptionsPage (see view_options_page.h).
#include "view_options_page.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/help.h"
#include "res/string_table.h"

using namespace dwgui;

// Builds two radio buttons whose ids are the very values m_position takes, so a click stores its
// id directly and OnInitDialog finds the button to check by the same number. idClicked reports
// user clicks only, so checking a button from code leaves m_position alone.
CViewOptionsPage::CViewOptionsPage(QWidget* parent)
    : CPropPage(IDS_PAGE_VIEW, kHelpResourceBase + 2, parent) {
  setObjectName(QStringLiteral("viewOptionsPage"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(Text(IDS_CD_POSITION));
  auto* groupLayout = new QVBoxLayout(group);
  form_ = new QButtonGroup(this);
  auto* blocks = new QRadioButton(Text(IDS_LOGICAL_BLOCK));
  blocks->setObjectName(QStringLiteral("logicalBlock"));
  auto* msf = new QRadioButton(Text(IDS_MSF));
  msf->setObjectName(QStringLiteral("msf"));
  form_->addButton(blocks, 1048);
  form_->addButton(msf, 1049);
  groupLayout->addWidget(blocks);
  groupLayout->addWidget(msf);
  layout->addWidget(group);
  layout->addStretch(1);
  connect(form_, &QButtonGroup::idClicked, this, [this](int id) { m_position = id; });
}

void CViewOptionsPage::OnInitDialog() {
  // A form other than the two known ones checks neither button.
  form_->setExclusive(false);
  // An exclusive group does not let its checked button be unchecked, so both are cleared while
  // exclusivity is off.
  for (QAbstractButton* b : form_->buttons()) b->setChecked(false);
  form_->setExclusive(true);
  // button() gives null for an id outside the group.
  if (QAbstractButton* b = form_->button(m_position)) b->setChecked(true);
}
