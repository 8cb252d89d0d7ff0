#include "commands/commands.h"
namespace dwcli {
std::vector<CommandInfo> BurnCommands() { return {}; }
}  // namespace dwcli
