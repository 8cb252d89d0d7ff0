// Source verification as the GUI's Verify Source dialog runs it: the engine walks the layout
// and reports each file to a window; problems become one line each.
#pragma once

namespace dwcli {

// What VerifySources returns when Ctrl-C stopped the walk: the check is then not done, whatever
// the engine counted so far (its own stop result, 201, is no count of missing files).
inline constexpr int kVerifyCancelled = -2;

// Runs the verification; prints "[File not found]..." lines for problems and, when asked, the
// success line. Returns the number of failed sources, or kVerifyCancelled.
int VerifySources(bool printSuccess);

}  // namespace dwcli
