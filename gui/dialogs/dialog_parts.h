// Parts several dialogs are built from: the program's picture at the top left and the column
// of push buttons at the right (OK, Cancel, Help stacked from the top, as the old dialogs had
// them).
#pragma once

#include <QList>

class QBoxLayout;
class QDialog;
class QLabel;
class QPushButton;

namespace dwgui {

// The program icon at `size` pixels, kept to the top of its row.
QLabel* ProgramIconLabel(int size);

// The buttons of a column; those not asked for stay nullptr.
struct ButtonColumn {
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
  QPushButton* help = nullptr;
};
// Adds a column of buttons to `row`: OK (the default button, object name "ok"), and with
// `cancelAndHelp` also Cancel ("cancel", rejecting the dialog) and Help ("help"). What OK and
// Help do is the caller's to connect.
ButtonColumn AddButtonColumn(QDialog& dialog, QBoxLayout& row, bool cancelAndHelp);

}  // namespace dwgui
