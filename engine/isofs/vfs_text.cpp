// Text helpers of the data track: UTF-8, UCS-2, case folding and the name order.
#include "isofs/vfs_text.h"

#include <algorithm>

namespace isofs {

namespace {
// Converts between UTF-8, code points and big-endian UCS-2, and supplies the case folding and
// ordering used for names. Decode does the work for both public decoders and never fails: a
// malformed byte becomes one character, either its own value or "_" in strict mode. EncodeUtf8
// restores well-formed input exactly, so callers can detect malformed names by a round trip.
// Folding and comparison work on bytes and do not decode.
std::u32string Decode(std::string_view text, bool strict) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto b0 = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    if ((b0 & 0xE0) == 0xC0) {
      extra = 1;
      cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2;
      cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3;
      cp = b0 & 0x07;
    } else
      extra = -1;
    // The last continuation byte must lie inside the text, so a C3 at the very end is malformed.
    // An extra of -1, set for stray continuation bytes and F8 to FF, is caught before the cast.
    bool ok = extra > 0 && i + static_cast<std::size_t>(extra) < text.size();
    if (ok) {
      for (int k = 1; k <= extra; ++k) {
        auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        cp = (cp << 6) | (b & 0x3F);
      }
    }
    // Over-long forms, surrogates and values past U+10FFFF are not well formed.
    if (ok) {
      // Indexed by the number of continuation bytes, this is the smallest value that needs that
      // length. C0 AF would give 0x2F, which is below 0x80 and so rejected.
      static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
      if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
    }
    if (!ok) {
      out.push_back(strict ? U'_' : b0);
      // Only the lead byte is consumed, so what follows is decoded afresh: E2 41 gives one
      // replacement and then "A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += 1 + extra;
  }
  return out;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) { return Decode(text, false); }
std::u32string DecodeUtf8Strict(std::string_view text) { return Decode(text, true); }

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string ToUcs2BigEndian(std::string_view utf8, std::size_t maxChars) {
  std::string out;
  bool ascii = true;
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // In pure ASCII a byte is a character, so no decoding is needed: "AB" becomes 00 41 00 42.
  // maxChars counts characters, and the output is twice as long.
  if (ascii) {
    std::size_t n = std::min(utf8.size(), maxChars);
    out.resize(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
      out[2 * i] = 0;
      out[2 * i + 1] = utf8[i];
    }
    return out;
  }
  std::u32string cps = DecodeUtf8(utf8);
  std::size_t n = std::min(cps.size(), maxChars);
  out.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    // A code point above U+FFFF does not fit into one 16-bit unit; "_" keeps it at two bytes per
    // character, in line with CharCount.
    char32_t cp = cps[i] > 0xFFFF ? U'_' : cps[i];
    out.push_back(static_cast<char>(cp >> 8));
    out.push_back(static_cast<char>(cp & 0xFF));
  }
  return out;
}

std::string FromUcs2BigEndian(const std::uint8_t* bytes, std::size_t length) {
  std::u32string cps;
  // An odd last byte is ignored: a length of 5 gives two characters.
  for (std::size_t i = 0; i + 1 < length; i += 2) {
    char32_t cp = (static_cast<char32_t>(bytes[i]) << 8) | bytes[i + 1];
    // A lone surrogate half cannot be written as UTF-8.
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = U'_';
    cps.push_back(cp);
  }
  return EncodeUtf8(cps);
}

std::size_t CharCount(std::string_view utf8) {
  std::size_t ascii = 0;
  for (char c : utf8) {
    // The first non-ASCII byte ends the cheap count, and the whole text is decoded instead.
    if (static_cast<unsigned char>(c) >= 0x80) return DecodeUtf8(utf8).size();
    ++ascii;
  }
  return ascii;
}

char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string FoldCase(std::string_view text) {
  std::string out(text);
  // Bytes of multi-byte characters are all 0x80 or above and stay untouched, so the UTF-8 remains
  // intact, but "é" and "É" stay different.
  for (char& c : out) c = ToUpperAscii(c);
  return out;
}

int CompareNames(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Signed comparison puts non-ASCII bytes before ASCII: C3 counts as -61, "A" as 65. The
    // explicit cast gives the same order where plain char is unsigned. Case matters, so "B" (66)
    // precedes "a" (97).
    auto x = static_cast<signed char>(a[i]);
    auto y = static_cast<signed char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // When one name is the beginning of the other, the shorter comes first.
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace isofs
