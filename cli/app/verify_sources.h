// Source verification as the GUI's Verify Source dialog runs it: the engine walks the layout
// and reports each file to a window; problems become one line each.
#pragma once

namespace dwcli {

// Runs the verification; prints "[File not found]..." lines for problems and, when asked, the
// success line. Returns the number of failed sources, or -1 when the engine cannot verify.
int VerifySources(bool printSuccess);

}  // namespace dwcli
