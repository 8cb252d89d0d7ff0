// Tree paths typed on the command line.
#include "app/tree_path.h"

namespace dwcli {

std::string TreePath(const std::string& typed) {
  std::string path;
  // Separators written twice stand for one, as in the shell's paths: "docs//a" is "docs/a".
  for (char c : typed) {
    if (c == '/') c = '\\';
    if (c != '\\' || path.empty() || path.back() != '\\') path += c;
  }
  if (path.empty() || path[0] != '\\') path = "\\" + path;
  while (path.size() > 1 && path.back() == '\\') path.pop_back();
  return path;
}

void SplitTreePath(const std::string& path, std::string* parent, std::string* name) {
  const std::size_t at = path.find_last_of('\\');
  const std::size_t nameStart = at == std::string::npos ? 0 : at + 1;
  const std::size_t parentLength = at == std::string::npos || at == 0 ? 0 : at;
  std::string parentPart = parentLength == 0 ? std::string(1, '\\') : path.substr(0, parentLength);
  std::string namePart = path.substr(nameStart);
  parent->swap(parentPart);
  name->swap(namePart);
}

}  // namespace dwcli
