// The About box (see about_dlg.h).
#include "about_dlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "res/app_icons.h"
#include "res/string_table.h"

using namespace dwgui;

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("aboutDialog"));
  setWindowTitle(Text(IDS_ABOUT_CAPTION));
  auto* layout = new QHBoxLayout(this);
  auto* icon = new QLabel;
  icon->setPixmap(ProgramIcon().pixmap(48, 48));
  icon->setAlignment(Qt::AlignTop);
  layout->addWidget(icon);
  auto* texts = new QVBoxLayout;
  auto* name = new QLabel(Text(IDS_ABOUT_VERSION, QApplication::applicationVersion()));
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  texts->addWidget(name);
  auto* about = new QLabel(Text(IDS_ABOUT_TEXT));
  about->setWordWrap(true);
  texts->addWidget(about);
  texts->addStretch(1);
  layout->addLayout(texts, 1);
  auto* buttons = new QVBoxLayout;
  auto* ok = new QPushButton(Text(IDS_BTN_OK));
  ok->setObjectName(QStringLiteral("ok"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(ok);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  setMinimumWidth(380);
}
