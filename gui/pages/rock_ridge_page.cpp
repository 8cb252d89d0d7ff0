// CRockRidgePage (see rock_ridge_page.h).
#include "rock_ridge_page.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/help.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {
// The three radio buttons carry the setting values 0 to 2 as their group ids, so button and
// m_setting need no translation. The caller sets m_setting before the sheet starts, OnInitDialog
// checks the matching button, and each click stores its id straight away.
constexpr unsigned kTemplateId = 191;  // the data track's help context
}

CRockRidgePage::CRockRidgePage(QWidget* parent)
    : CPropPage(IDS_PAGE_ROCK_RIDGE, kHelpResourceBase + kTemplateId, parent) {
  setObjectName(QStringLiteral("rockRidgePage"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(Text(IDS_ROCK_RIDGE_GROUP));
  auto* groupLayout = new QVBoxLayout(group);
  choices_ = new QButtonGroup(this);
  const int texts[3] = {IDS_ROCK_RIDGE_OFF, IDS_ROCK_RIDGE_RATIONALISED, IDS_ROCK_RIDGE_REAL};
  const char* names[3] = {"rockRidgeOff", "rockRidgeRationalised", "rockRidgeReal"};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QRadioButton(Text(texts[i]));
    button->setObjectName(QString::fromLatin1(names[i]));
    choices_->addButton(button, i);
    groupLayout->addWidget(button);
  }
  layout->addWidget(group);
  auto* note = new QLabel(Text(IDS_ROCK_RIDGE_NOTE));
  note->setWordWrap(true);
  layout->addWidget(note);
  layout->addStretch(1);
  // idClicked comes from the user's clicks and not from setChecked, so filling the page does not
  // write to m_setting.
  connect(choices_, &QButtonGroup::idClicked, this, [this](int id) { m_setting = id; });
}

QRadioButton* CRockRidgePage::Choice(int setting) const {
  return static_cast<QRadioButton*>(choices_->button(setting));
}

void CRockRidgePage::OnInitDialog() {
  // A value without a button, such as 5, checks nothing and stays in m_setting until a click.
  if (QRadioButton* button = Choice(m_setting)) button->setChecked(true);
}
