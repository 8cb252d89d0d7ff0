// The command groups; each returns the commands it implements.
#pragma once

#include <vector>

#include "app/command.h"

namespace dwcli {

std::vector<CommandInfo> LayoutCommands();   // new, ls, mkdir, rm, rename, volume, target-size
std::vector<CommandInfo> VolumeCommands();   // volume
std::vector<CommandInfo> BootCommands();     // boot
std::vector<CommandInfo> AddCommands();      // add
std::vector<CommandInfo> ImageCommands();    // verify, mkiso
std::vector<CommandInfo> DiscCommands();     // drives, info, close, play, stop
std::vector<CommandInfo> CopyCommands();     // copy, load-session
std::vector<CommandInfo> BurnCommands();     // burn
std::vector<CommandInfo> CompareCommands();  // compare
std::vector<CommandInfo> VirtualCommands();  // virtual create/insert/load/eject/status/export/press
CommandInfo VirtualRunCommand();             // virtual run

}  // namespace dwcli
