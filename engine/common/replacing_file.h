// An output file that replaces its target only when complete: the bytes go to a hidden file
// beside the target (beside the file a link names) and are renamed over it on success, so a
// killed or failed write leaves the earlier file as it was and never a truncated one under the
// final name. A device or pipe as the target is written straight into.
#pragma once

#include <string>

namespace dwengine {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the file to write (with the target's permissions, or the umask's for a new one)
  // and returns its path; empty when it cannot be created.
  std::string Begin(const std::string& target);
  // Puts the written file in the target's place: 0 or an error number.
  int Commit();
  // Removes the written file; the target stays as it was. Also done by the destructor when
  // nothing was committed.
  void Abandon();

 private:
  std::string m_target;
  std::string m_temp;  // empty when the target itself is written
};

}  // namespace dwengine
