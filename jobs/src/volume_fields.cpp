// Volume descriptor field rules (see volume_fields.h).
#include "dwjobs/volume_fields.h"

#include <cstring>

#include "dwlayout.h"

namespace dwjobs {

// Checks and converts the text, file identifiers and dates of volume descriptor fields, which are
// fixed in width and carry no terminator. The check here returns the index of the first character
// outside the allowed set, or npos when all pass.
std::size_t FirstOutside(const std::string& value, const char* allowed) {
  for (std::size_t i = 0; i < value.size(); ++i)
    if (value[i] == 0 || std::strchr(allowed, value[i]) == nullptr) return i;
  return std::string::npos;
}

std::string ReadVolumeText(const char* field, int width) {
  // One byte beyond the field's width leaves room for a terminator; returning c_str() then cuts
  // the text at the first zero.
  std::string text(static_cast<std::size_t>(width) + 1, '\0');
  isoAString(field, width, text.data());
  return text.c_str();
}

void WriteVolumeText(char* field, const std::string& value, int width) {
  AStringISO(field, value.c_str(), width, ' ');
}

void SplitFileId(const std::string& id, std::string* name, std::string* ext) {
  // The first dot splits: "A.B.C" gives "A" and "B.C".
  const std::size_t dot = id.find('.');
  *name = id.substr(0, dot);
  *ext = dot == std::string::npos ? std::string() : id.substr(dot + 1);
}

std::string JoinFileId(const std::string& name, const std::string& ext) {
  if (name.empty()) return {};  // the extension goes with the name
  return ext.empty() ? name : name + "." + ext;
}

void WriteVolumeDate(char* field, const std::string& date, const std::string& time) {
  // Digits that a short or empty date or time leaves open stay '0'.
  std::memset(field, '0', 2 * kDateHalf);
  std::memcpy(field, date.data(), std::min<std::size_t>(date.size(), kDateHalf));
  std::memcpy(field + kDateHalf, time.data(), std::min<std::size_t>(time.size(), kDateHalf));
  field[2 * kDateHalf] = 0;  // offset from Greenwich
}

}  // namespace dwjobs
