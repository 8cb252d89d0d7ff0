// The name rules of a data track: the check of a name against the naming standard (with its
// problem flags), and the derivation of the ISO 9660 name a node carries in the primary
// hierarchy.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <functional>

namespace isofs {

// Problem flags of a name check.
enum : int {
  kNameDirHasExtension = 0x01,  // a directory name has an extension (ISO 9660)
  kNameTooLong = 0x02,
  kNameExtensionTooLong = 0x04,  // ISO 9660
  kNameLowerCase = 0x08,         // lower-case letters converted (ISO 9660)
  kNameInvalidChars = 0x10,      // invalid characters replaced by "_"
  kNameTooDeep = 0x20,           // directory deeper than 8 levels (ISO 9660), returned alone
};

// The longest Joliet name, in characters.
inline constexpr std::size_t kJolietMaxChars = 64;

struct NameCheck {
  int flags = 0;
  std::string converted;
};

// Checks one name (not a path) for the naming standard (0 ISO 9660, 2 Joliet, anything else:
// no rules). level is the level of the directory the name goes into (the root is 1); it is
// read only for directories under ISO 9660. Non-ASCII characters count as one character each.
NameCheck CheckName(int naming, std::string_view name, bool isDirectory, int level);

// The longest name a Rock Ridge entry keeps, in bytes.
inline constexpr std::size_t kPosixNameBytes = 255;

// Checks one name for a layout with Rock Ridge on, whose entries keep the full name: at most
// 255 bytes of UTF-8 (a longer name is shortened before its extension) and no "/", "\" or
// NUL (replaced by "_"). The primary and Joliet names are derived from it.
NameCheck CheckPosixName(std::string_view name);

// The Joliet name of a name longer than Joliet holds: its first characters and extension within
// 64 characters, with a "~n" tail (n from 2) when taken(candidate) says a sibling has it.
std::string ShortJolietName(std::string_view name,
                            const std::function<bool(const std::string&)>& taken);

// The messages of the problem flags in their dialog order.
std::string ProblemMessages(int flags);

// True when name is a valid 8.3 name: a base of at most 8 d-characters and, for files, an
// extension of at most 3 d-characters after its dot.
bool IsValid83(std::string_view name, bool isDirectory);

// The ISO name converted from a long name: upper-cased base of 8 characters with "~1" when it
// was longer, and the first three characters of a file's extension. Non-ASCII characters
// become one "_" each.
std::string ConvertToIsoName(std::string_view name, bool isDirectory);

// Splits at the last "."; the extension keeps its dot.
void SplitName(std::u32string_view name, std::u32string& base, std::u32string& extension);

}  // namespace isofs
