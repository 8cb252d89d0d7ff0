// Pieces both sheet parsers use.
#include "sheet_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "dwformats/sheet.h"

namespace dwformats {
namespace detail {

// The unsigned char parameter matters: std::toupper is undefined for the negative values a plain
// char can hold.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Names are compared exactly, so callers pass the mode in upper case.
std::uint32_t FileBlockOfMode(const std::string& mode) {
  struct ModeInfo {
    const char* name;
    std::uint32_t fileBlock;
  };
  static constexpr ModeInfo kModes[] = {
      {"AUDIO", 2352},      {"MODE1/2048", 2048}, {"MODE1/2352", 2352},
      {"MODE2/2336", 2336}, {"MODE2/2352", 2352},
  };
  for (const ModeInfo& m : kModes)
    if (mode == m.name) return m.fileBlock;
  return 0;
}

// Country and owner code of letters and digits, then year and designation code of digits.
bool ValidIsrc(const std::string& isrc) {
  if (isrc.size() != 12) return false;
  for (std::size_t i = 0; i < 12; ++i) {
    const unsigned char c = static_cast<unsigned char>(isrc[i]);
    if (i < 5 ? !(std::isdigit(c) || std::isupper(c)) : !std::isdigit(c)) return false;
  }
  return true;
}

bool ValidCatalog(const std::string& catalog) {
  return catalog.size() == 13 && std::all_of(catalog.begin(), catalog.end(),
                                             [](unsigned char c) { return std::isdigit(c); });
}

// The constant false lets a parser report and leave in one return statement; error may be null.
bool LineFault(std::string* error, const char* what, int line, const std::string& reason) {
  if (error) *error = std::string(what) + " line " + std::to_string(line) + ": " + reason;
  return false;
}

}  // namespace detail

// "01:02:03" gives (1 * 60 + 2) * 75 + 3 = 4653. *blocks is written only on success.
bool ParseMsf(const std::string& text, std::int64_t* blocks) {
  long long part[3] = {0, 0, 0};
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t begin = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Six digits a part keep the sums far inside 64 bits.
      if (at - begin >= 6) return false;
      part[i] = part[i] * 10 + (text[at] - '0');
      ++at;
    }
    // Each part needs at least one digit, so "1::2" fails.
    if (at == begin) return false;
    if (i < 2) {
      if (at >= text.size() || text[at] != ':') return false;
      ++at;
    }
  }
  // The whole text must be used up, so trailing characters are a fault.
  if (at != text.size() || part[1] >= 60 || part[2] >= 75) return false;
  *blocks = (part[0] * 60 + part[1]) * 75 + part[2];
  return true;
}

// Reverses ParseMsf: 4653 gives 4653 / 4500 = 1, 62 % 60 = 2 and 4653 % 75 = 3, so "01:02:03".
// Negative counts show as zero.
std::string BlocksAsMsf(std::int64_t blocks) {
  if (blocks < 0) blocks = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(blocks / 4500),
                static_cast<long long>(blocks / 75 % 60), static_cast<long long>(blocks % 75));
  return text;
}

// With an empty baseDir a relative name stays as it is and is then relative to the working
// directory.
std::string ResolveSheetPath(const std::string& name, const std::string& baseDir) {
  const std::filesystem::path path(name);
  return path.is_absolute() || baseDir.empty() ? path.string()
                                               : (std::filesystem::path(baseDir) / path).string();
}

bool ParseSheet(const std::string& text, const std::string& sheetPath, Sheet* sheet,
                std::string* error) {
  const std::filesystem::path path(sheetPath);
  // Empty for a bare file name, a case ResolveSheetPath handles.
  const std::string baseDir = path.parent_path().string();
  if (detail::Upper(path.extension().string()) == ".TOC")
    return ParseTocFile(text, baseDir, sheet, error);
  return ParseCueSheet(text, baseDir, sheet, error);
}

}  // namespace dwformats
