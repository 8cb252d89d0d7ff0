#include "commands/commands.h"
namespace dwcli {
std::vector<CommandInfo> DiscCommands() { return {}; }
}  // namespace dwcli
