// INI profile files with the rules of the old private-profile functions: section and key names
// are matched without regard to case, values are trimmed, a write changes only its own line and
// keeps everything else of the file. Every call reads the file afresh, so two programs sharing
// a file see each other's writes; writes go to a temporary file renamed over the old one.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "dwhost/export.h"

namespace dwhost {

class DWHOST_API Profile {
 public:
  explicit Profile(std::string path);

  const std::string& Path() const { return path_; }

  // The value's leading integer (decimal, or hexadecimal with 0x); def when the key is missing
  // or its value does not start with a number.
  int GetInt(const std::string& section, const std::string& key, int def) const;
  // The value with surrounding blanks and one pair of enclosing quotes removed; def when the
  // key is missing.
  std::string GetString(const std::string& section, const std::string& key,
                        const std::string& def) const;
  bool WriteInt(const std::string& section, const std::string& key, int value);
  bool WriteString(const std::string& section, const std::string& key, const std::string& value);
  bool DeleteKey(const std::string& section, const std::string& key);
  bool DeleteSection(const std::string& section);
  // Key names of a section in file order (as spelt in the file).
  std::vector<std::string> Keys(const std::string& section) const;
  std::vector<std::string> Sections() const;

 private:
  std::vector<std::string> ReadLines() const;
  bool WriteLines(const std::vector<std::string>& lines) const;

  std::string path_;
  mutable std::mutex mutex_;
};

// $DWRIGHT_CONFIG_DIR, else $XDG_CONFIG_HOME/discwright, else ~/.config/discwright; created when
// missing.
DWHOST_API std::string ConfigDirectory();
// $XDG_DATA_HOME/discwright, else ~/.local/share/discwright; created when missing.
DWHOST_API std::string DataDirectory();
// $XDG_RUNTIME_DIR/discwright, else $TMPDIR (or /tmp)/discwright-<uid>; created (mode 0700).
DWHOST_API std::string RuntimeDirectory();

// The settings file dwright.INI in ConfigDirectory(), resolved on first use.
DWHOST_API Profile& AppProfile();
// Resolves AppProfile() again on next use (for tests that change the environment). References
// obtained before stay valid but keep the old path.
DWHOST_API void ResetAppProfile();

}  // namespace dwhost
