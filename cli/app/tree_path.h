// Paths inside a data track's tree as typed on a command line: "\" or "/" separate the
// components (a shell keeps "/" easier), and a path always starts at the root.
#pragma once

#include <string>

namespace dwcli {

// "docs/a" -> "\docs\a"; "" and "/" -> "\"; "docs//a" -> "\docs\a".
std::string TreePath(const std::string& typed);
// Splits "\a\b" into "\a" and "b"; "\b" into "\" and "b".
void SplitTreePath(const std::string& path, std::string* parent, std::string* name);

}  // namespace dwcli
