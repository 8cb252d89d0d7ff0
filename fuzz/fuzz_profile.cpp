// Fuzz target: the settings INI file, in memory. The input is the file's text, then after a NUL
// byte a section, a key and a value separated by NUL bytes. Every question must be answered;
// a value written must read back; a deleted key or section must be gone while other sections
// keep their values.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "dwhost/profile.h"
#include "fuzz_support.h"

namespace {

std::vector<std::string> Split(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && parts.size() < 4)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  parts.resize(4);
  return parts;
}

bool Trimmed(const std::string& text) {
  auto blank = [](char c) { return std::strchr(" \t\r\n\v\f", c) != nullptr; };
  return text.empty() || (!blank(text.front()) && !blank(text.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = Split(data, size);
  const std::string& section = parts[1];
  const std::string& key = parts[2];
  const std::string& value = parts[3];
  static fuzz_support::ScratchFile file("dwright.INI");
  file.Fill(reinterpret_cast<const std::uint8_t*>(parts[0].data()), parts[0].size());
  dwhost::Profile profile(file.Path());

  profile.GetInt(section, key, 7);
  profile.GetString(section, key, "");
  const std::vector<std::string> sections = profile.Sections();
  // Every call reads the whole file afresh (two programs may share it): a few sections suffice.
  for (std::size_t i = 0; i < sections.size() && i < 4; ++i) profile.Keys(sections[i]);

  if (profile.WriteString(section, key, value)) {
    // Surrounding blanks and one pair of quotes are not part of a value read back.
    const bool plain = Trimmed(section) && Trimmed(key) && Trimmed(value) &&
                       value.find_first_of("\"'") == std::string::npos;
    if (plain && profile.GetString(section, key, "<none>") != value) std::abort();
    if (profile.Sections().empty()) std::abort();
  }
  const std::string other = sections.empty() ? std::string() : sections.front();
  const std::string otherKey = other.empty() ? std::string() : [&] {
    const std::vector<std::string> keys = profile.Keys(other);
    return keys.empty() ? std::string() : keys.front();
  }();
  const std::string otherValue = profile.GetString(other, otherKey, "<none>");
  const bool sameSection =
      other.size() == section.size() && strcasecmp(other.c_str(), section.c_str()) == 0;

  if (profile.DeleteKey(section, key) && profile.GetString(section, key, "<none>") != "<none>")
    std::abort();
  if (profile.DeleteSection(section)) {
    for (const std::string& name : profile.Sections())
      if (name.size() == section.size() && strcasecmp(name.c_str(), section.c_str()) == 0)
        std::abort();
    if (!other.empty() && !sameSection &&
        profile.GetString(other, otherKey, "<none>") != otherValue)
      std::abort();
  }
  return 0;
}
