// The name rules of a data track.
#include "isofs/vfs_names.h"

#include "common/strings.h"
#include "isofs/vfs_text.h"

using dwengine::EngineString;
using dwengine::StringId;

namespace isofs {
namespace {

// Checks and repairs single names, and derives shorter ones, for the ISO 9660, Joliet and Rock
// Ridge hierarchies. Each routine decodes UTF-8 to code points, splits at the last dot where base
// and extension have separate limits, and works on the pieces. Limits therefore count characters,
// except in CheckPosixName, which measures encoded bytes. The check functions hand back a
// converted name together with the flags that say what had to change, and ProblemMessages turns
// those flags into text. Nothing is stored between calls; sibling clashes are seen only by
// ShortJolietName, through its callback.
bool IsDChar(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || c == U'_';
}
bool IsLower(char32_t c) { return c >= U'a' && c <= U'z'; }
// Joliet forbids these and every control character.
bool IsJolietForbidden(char32_t c) {
  return c < 0x20 || c == 0x7F || c == U'\\' || c == U'/' || c == U':' || c == U'*' || c == U'?' ||
         c == U';';
}

// Converts characters for ISO 9660 identifiers: lower case to upper (0x08), anything else that
// is not a d-character to "_" (0x10).
void ConvertIsoChars(std::u32string& text, std::size_t from, int& flags) {
  for (std::size_t i = from; i < text.size(); ++i) {
    char32_t& c = text[i];
    if (IsLower(c)) {
      c = c - U'a' + U'A';
      flags |= kNameLowerCase;
    } else if (!IsDChar(c)) {
      c = U'_';
      flags |= kNameInvalidChars;
    }
  }
}

// Upper-cases and turns every character that is no d-character into one "_".
std::string DeriveChars(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    const char32_t upper = IsLower(c) ? c - U'a' + U'A' : c;
    out.push_back(IsDChar(upper) ? static_cast<char>(upper) : '_');
  }
  return out;
}

}  // namespace

// Without a dot the extension is empty; otherwise it holds at least the dot, which is why callers
// can start at index 1. ".profile" gives an empty base and the extension ".profile". Both parts
// are copied, so name may view a temporary, as in IsValid83.
void SplitName(std::u32string_view name, std::u32string& base, std::u32string& extension) {
  std::size_t dot = name.rfind(U'.');
  if (dot == std::u32string_view::npos) {
    base.assign(name);
    extension.clear();
  } else {
    base.assign(name.substr(0, dot));
    extension.assign(name.substr(dot));
  }
}

NameCheck CheckName(int naming, std::string_view name, bool isDirectory, int level) {
  NameCheck result;
  std::u32string base, ext;
  // A byte that is not part of well-formed UTF-8 is reported and replaced, never read as
  // another character set.
  std::u32string decoded = DecodeUtf8(name);
  if (naming == 0 || naming == 2) {
    // The round trip differs when the lenient decode took a malformed byte as a code point: a lone
    // E9 becomes U+00E9 and encodes as C3 A9. Decoding again strictly puts "_" there instead.
    if (EncodeUtf8(decoded) != name) {
      decoded = DecodeUtf8Strict(name);
      result.flags |= kNameInvalidChars;
    }
  }
  SplitName(decoded, base, ext);
  if (naming == 0) {
    if (isDirectory) {
      // A directory placed into level 8 would itself be level 9. The flag is assigned, not or-ed,
      // and converted stays empty, so this result carries no usable name.
      if (level >= 8) {
        result.flags = kNameTooDeep;
        return result;
      }
      if (!ext.empty()) {
        ext.clear();
        result.flags |= kNameDirHasExtension;
      }
    }
    // Cutting comes before character conversion, so characters beyond the limit raise no
    // lower-case or invalid-character flag.
    if (base.size() > 8) {
      base.resize(8);
      result.flags |= kNameTooLong;
    }
    // The dot counts here: 4 means the dot plus three characters, so ".HTML" becomes ".HTM".
    if (ext.size() > 4) {
      ext.resize(4);
      result.flags |= kNameExtensionTooLong;
    }
    ConvertIsoChars(base, 0, result.flags);
    // Starting at 1 spares the dot, which is no d-character and would turn into "_".
    ConvertIsoChars(ext, 1, result.flags);
  } else if (naming == 2) {
    // Base and extension share the 64 characters, and the extension gives way first. A base of 60
    // with ".jpeg" makes 65, so the extension is cut to ".jpe"; a base of 70 is cut to 64 and
    // loses the extension.
    if (base.size() + ext.size() > kJolietMaxChars) {
      if (base.size() > kJolietMaxChars) {
        base.resize(kJolietMaxChars);
        ext.clear();
      } else {
        ext.resize(kJolietMaxChars - base.size());
      }
      result.flags |= kNameTooLong;
    }
    for (std::size_t i = 0; i < base.size(); ++i) {
      if (IsJolietForbidden(base[i])) {
        base[i] = U'_';
        result.flags |= kNameInvalidChars;
      }
    }
    for (std::size_t i = 1; i < ext.size(); ++i) {
      if (IsJolietForbidden(ext[i])) {
        ext[i] = U'_';
        result.flags |= kNameInvalidChars;
      }
    }
  }
  result.converted = EncodeUtf8(base + ext);
  return result;
}

std::string ShortJolietName(std::string_view name,
                            const std::function<bool(const std::string&)>& taken) {
  std::u32string base, ext;
  const std::u32string decoded = DecodeUtf8(name);
  SplitName(decoded, base, ext);
  if (ext.size() > 16) {  // an extension that long is no extension to keep
    base = decoded;
    ext.clear();
  }
  for (std::uint32_t n = 1; n < 100000; ++n) {
    const std::string digits = n == 1 ? std::string() : "~" + std::to_string(n);
    const std::u32string tail(digits.begin(), digits.end());
    // The subtraction cannot wrap: the extension has at most 16 characters and the tail at most 6
    // ("~99999"), leaving 42 or more. With ".txt" and "~2" the base gets 64 - 4 - 2 = 58.
    const std::size_t room = kJolietMaxChars - ext.size() - tail.size();
    const std::string candidate = EncodeUtf8(base.substr(0, room) + tail + ext);
    if (!taken(candidate)) return candidate;
  }
  return EncodeUtf8(decoded.substr(0, kJolietMaxChars));
}

NameCheck CheckPosixName(std::string_view name) {
  NameCheck result;
  std::u32string decoded = DecodeUtf8(name);
  if (EncodeUtf8(decoded) != name) {
    decoded = DecodeUtf8Strict(name);
    result.flags |= kNameInvalidChars;
  }
  for (char32_t& c : decoded) {
    if (c == U'/' || c == U'\\' || c == 0) {
      c = U'_';
      result.flags |= kNameInvalidChars;
    }
  }
  std::string text = EncodeUtf8(decoded);
  if (text.size() > kPosixNameBytes) {
    result.flags |= kNameTooLong;
    std::u32string base, ext;
    SplitName(decoded, base, ext);
    // An extension over 32 bytes is dropped; a shorter one is kept whole and the base shrinks.
    // Whole code points are removed from its end, so no UTF-8 sequence is split. With ".txt" the
    // base may fill 251 bytes.
    if (EncodeUtf8(ext).size() > 32) ext.clear();
    const std::size_t extBytes = EncodeUtf8(ext).size();
    while (!base.empty() && EncodeUtf8(base).size() + extBytes > kPosixNameBytes) base.pop_back();
    text = EncodeUtf8(base + ext);
  }
  result.converted = text;
  return result;
}

std::string ProblemMessages(int flags) {
  // CheckName returns this flag without others, and its message likewise stands alone.
  if (flags & kNameTooDeep) return std::string(EngineString(StringId::NameTooDeep)) + "\r\n";
  std::string text;
  // The table order is the order of the lines in the dialog; each message ends in its own line
  // break, and no flags give an empty text.
  static constexpr struct {
    int bit;
    StringId message;
  } kOrder[] = {
      {kNameDirHasExtension, StringId::NameDirExtension},
      {kNameTooLong, StringId::NameTooLong},
      {kNameExtensionTooLong, StringId::NameExtensionTooLong},
      {kNameLowerCase, StringId::NameLowerCase},
      {kNameInvalidChars, StringId::NameInvalidChars},
  };
  for (const auto& entry : kOrder) {
    if (flags & entry.bit) {
      text += EngineString(entry.message);
      text += "\r\n";
    }
  }
  return text;
}

bool IsValid83(std::string_view name, bool isDirectory) {
  std::u32string base, ext;
  SplitName(DecodeUtf8(name), base, ext);
  if (base.size() > 8) return false;
  for (char32_t c : base)
    if (!IsDChar(c)) return false;
  // A directory is judged by its base alone.
  if (isDirectory) return true;
  if (ext.empty()) return true;
  if (ext.size() > 4) return false;
  for (std::size_t i = 1; i < ext.size(); ++i)
    if (!IsDChar(ext[i])) return false;
  return true;
}

std::string ConvertToIsoName(std::string_view name, bool isDirectory) {
  std::u32string base, ext;
  SplitName(DecodeUtf8(name), base, ext);
  // DeriveChars yields one byte per character, so a base longer than 8 gives exactly 8 bytes and
  // positions 6 and 7 exist. "longfilename.html" becomes "LONGFI~1.HTM"; MakeUniqueIsoName looks
  // for "~1" at that place when it counts up.
  std::string out = DeriveChars(std::u32string_view(base).substr(0, 8));
  if (base.size() > 8) {
    out[6] = '~';
    out[7] = '1';
  }
  if (!ext.empty()) {
    if (isDirectory) {
      // The dot is converted too, and the length is not limited: the directory "my.folder" becomes
      // "MY_FOLDER".
      out += DeriveChars(ext);
    } else {
      out += '.';
      out += DeriveChars(std::u32string_view(ext).substr(1, 3));
    }
  }
  return out;
}

}  // namespace isofs
