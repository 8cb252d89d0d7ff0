// Parts several dialogs are built from (see dialog_parts.h).
#include "dialog_parts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "res/app_icons.h"
#include "res/string_table.h"

namespace dwgui {

// Supplies the icon label and the button column that dialogs put into their own layouts. Both are
// made without a parent; the layout that receives them sees to their ownership.
QLabel* ProgramIconLabel(int size) {
  auto* icon = new QLabel;
  icon->setPixmap(ProgramIcon().pixmap(size, size));
  icon->setAlignment(Qt::AlignTop);
  return icon;
}

ButtonColumn AddButtonColumn(QDialog& dialog, QBoxLayout& row, bool cancelAndHelp) {
  ButtonColumn buttons;
  auto* column = new QVBoxLayout;
  buttons.ok = new QPushButton(Text(IDS_BTN_OK));
  buttons.ok->setObjectName(QStringLiteral("ok"));
  buttons.ok->setDefault(true);
  column->addWidget(buttons.ok);
  if (cancelAndHelp) {
    buttons.cancel = new QPushButton(Text(IDS_BTN_CANCEL));
    buttons.cancel->setObjectName(QStringLiteral("cancel"));
    buttons.help = new QPushButton(Text(IDS_BTN_HELP));
    buttons.help->setObjectName(QStringLiteral("help"));
    column->addWidget(buttons.cancel);
    column->addWidget(buttons.help);
    // Cancel is the only button connected here. With cancelAndHelp false, cancel and help stay
    // null, so a caller must not connect them.
    QObject::connect(buttons.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  }
  // The stretch takes the spare height and keeps the buttons at the top.
  column->addStretch(1);
  row.addLayout(column);
  return buttons;
}

}  // namespace dwgui
