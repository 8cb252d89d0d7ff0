// The disc in the recorder compared with the layout in the engine, for `burn --verify` and
// `compare`: a bar while it reads, one line for the result.
#pragma once

namespace dwcli {

// Compares (the drive selected, the tray closed and the disc ready); Ctrl-C cancels. exit 0
// after the success line, 1 after the first difference or failure.
int CompareDiscAndReport();

}  // namespace dwcli
