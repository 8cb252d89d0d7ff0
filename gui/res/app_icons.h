// The program's icons, drawn in code: the program icon and one picture per tool bar command.
#pragma once

#include <QIcon>

namespace dwgui {

QIcon ProgramIcon();
// The tool bar picture of a command id; a null icon for commands without one.
QIcon CommandIcon(int commandId);

}  // namespace dwgui
