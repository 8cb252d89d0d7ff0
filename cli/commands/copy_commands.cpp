#include "commands/commands.h"
namespace dwcli {
std::vector<CommandInfo> CopyCommands() { return {}; }
}  // namespace dwcli
