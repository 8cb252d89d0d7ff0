// Unique ISO names within a directory.
#include "isofs/vfs_iso_names.h"

#include "isofs/vfs_node.h"
#include "isofs/vfs_text.h"

namespace isofs {
namespace {
int Digits(std::uint32_t n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}
}  // namespace

std::string MakeUniqueIsoName(CVfsDirNode& dir, const CVfsNode* self, const std::string& candidate,
                              const std::string& longName, bool isDirectory) {
  if (!dir.IsoNameTaken(candidate, self)) return candidate;

  // Split the candidate into the part before its "~1" tail (or its whole base) and the
  // extension. Directories keep their extension as part of the name only when it was kept.
  std::string base = candidate;
  std::string ext;
  std::size_t dot = candidate.rfind('.');
  if (dot != std::string::npos && !isDirectory) {
    base = candidate.substr(0, dot);
    ext = candidate.substr(dot);
  }
  if (base.size() == 8 && base[6] == '~' && base[7] == '1') base.resize(6);

  // The primary record of a Joliet volume is as long as the Joliet one (38 + 2 × characters
  // of the long name); its identifier must fit in 2 × characters + 1 bytes.
  const std::size_t room = 2 * CharCount(longName) + 1;

  for (std::uint32_t n = 2; n < 10000000;) {
    const int digits = Digits(n);
    std::size_t coreLength = base.size();
    if (coreLength > static_cast<std::size_t>(7 - digits)) coreLength = 7 - digits;
    const std::size_t fixed = 1 + digits + ext.size();
    if (fixed > room) break;
    if (coreLength > room - fixed) coreLength = room - fixed;
    const std::string core = base.substr(0, coreLength);
    // All tails up to the hint of this shortened base are known to be taken.
    std::uint32_t& hint = dir.m_tailHints[FoldCase(core) + '\x01' + FoldCase(ext)];
    if (n <= hint) {
      n = hint + 1;
      if (Digits(n) != digits) continue;
    }
    std::string name = core + "~" + std::to_string(n) + ext;
    hint = n;
    if (!dir.IsoNameTaken(name, self)) return name;
    ++n;
  }
  return candidate;
}

std::string UniqueSuggestion(const CVfsDirNode& dir, const std::string& converted, int naming,
                             bool isDirectory) {
  const auto taken = [&dir](const std::string& name) {
    return dir.Find(name) != nullptr || dir.IsoNameTaken(name, nullptr);
  };
  if (!taken(converted)) return converted;
  std::string base = converted;
  std::string ext;
  const std::size_t dot = converted.rfind('.');
  if (dot != std::string::npos && dot > 0 && !isDirectory) {
    base = converted.substr(0, dot);
    ext = converted.substr(dot);
  }
  for (std::uint32_t n = 2; n < 100000; ++n) {
    const std::string tail = "_" + std::to_string(n);
    std::string core = base;
    if (naming == 0 && core.size() + tail.size() > 8) core.resize(8 - tail.size());
    const std::string name = core + tail + ext;
    if (!taken(name)) return name;
  }
  return converted;
}

}  // namespace isofs
