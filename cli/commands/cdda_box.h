// The terminal form of the audio libraries' progress box: a window handle whose progress bar
// and centred result text are drawn on standard error.
#pragma once

#include <string>

#include "dwhost/window_c.h"

namespace dwcli {

HWND MakeTerminalBox(const std::string& phase);
void ReleaseTerminalBox(HWND box);

}  // namespace dwcli
