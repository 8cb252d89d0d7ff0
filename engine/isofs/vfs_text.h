// Text helpers of the data track: engine strings are UTF-8; ISO 9660 identifiers count one
// character per decoded character and Joliet identifiers are big-endian UCS-2 of the decoded
// characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace isofs {

// Decodes UTF-8 into code points. A byte that does not start a well-formed sequence stands for
// the Latin-1 character of its value, so names of older file systems still read sensibly.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
// Decodes UTF-8 with every byte that does not start a well-formed sequence as "_".
std::u32string DecodeUtf8Strict(std::string_view text);

// Big-endian UCS-2 of the characters, at most maxChars of them; a character outside UCS-2
// becomes "_".
std::string ToUcs2BigEndian(std::string_view utf8, std::size_t maxChars = SIZE_MAX);
// The reverse, for identifiers read back: pairs of bytes to UTF-8 (an odd last byte is dropped).
std::string FromUcs2BigEndian(const std::uint8_t* bytes, std::size_t length);
// Number of characters of a UTF-8 string.
std::size_t CharCount(std::string_view utf8);

// ASCII case folding, the "ignoring case" of name lookups.
std::string FoldCase(std::string_view text);
char ToUpperAscii(char c);

// Byte-by-byte comparison as signed 8-bit values; a prefix sorts first. <0, 0, >0.
int CompareNames(std::string_view a, std::string_view b);

}  // namespace isofs
