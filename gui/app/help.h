// Help requests: the framework's help ids (65536 + command id, 131072 + resource id) resolve to
// topic numbers of the help file, which lies outside the program. A topic is shown from
// help/topic-N.html of the installed data when it is there.
#pragma once

#include <QString>

namespace dwgui {

inline constexpr unsigned kHelpCommandBase = 0x10000;   // commands
inline constexpr unsigned kHelpResourceBase = 0x20000;  // dialogs and other resources

// The topic of a context help id: from the fixed table, or the id itself when it is not there.
unsigned HelpTopicForContext(unsigned helpId);
// The file that holds a topic, empty when it is not installed.
QString HelpTopicFile(unsigned topic);
// Shows a topic, or says plainly that it is not installed.
void ShowHelpTopic(unsigned topic);
// Context help for a help id (translated through the table).
void ShowContextHelp(unsigned helpId);

}  // namespace dwgui
