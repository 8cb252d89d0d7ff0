// The rules of the data track's volume descriptor fields as the "Names" and "Date & Time" pages
// and `dwcli volume` apply them: the character sets, the widths, file identifiers as name.ext
// and dates as 8 + 8 digits.
#pragma once

#include <cstddef>
#include <string>

#include "dwjobs/export.h"

namespace dwjobs {

inline constexpr char kDCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_";
// The d-characters, the space and 19 marks.
inline constexpr char kACharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_ !\"%&'()*+,-./:;<=>?";
inline constexpr char kDigits[] = "0123456789";

inline constexpr int kShortIdWidth = 32;  // system and volume identifiers
inline constexpr int kLongIdWidth = 128;  // volume set, publisher, preparer, application
inline constexpr int kFileIdWidth = 37;   // copyright, abstract, bibliographic file identifiers
inline constexpr int kFileNameWidth = 8;  // the name and extension a file identifier takes
inline constexpr int kFileExtWidth = 3;
inline constexpr int kDateHalf = 8;  // YYYYMMDD, then hhmmsshs

// The position of the first character of `value` outside `allowed`, or npos.
DWJOBS_API std::size_t FirstOutside(const std::string& value, const char* allowed);

// A text field of the descriptor without its padding, and the value written padded with spaces.
DWJOBS_API std::string ReadVolumeText(const char* field, int width);
DWJOBS_API void WriteVolumeText(char* field, const std::string& value, int width);

// A file identifier split at its first dot; joined again, an empty name drops the extension.
DWJOBS_API void SplitFileId(const std::string& id, std::string* name, std::string* ext);
DWJOBS_API std::string JoinFileId(const std::string& name, const std::string& ext);

// A date field: the date and time digits, each completed with zeros to 8, offset from
// Greenwich 0.
DWJOBS_API void WriteVolumeDate(char* field, const std::string& date, const std::string& time);

}  // namespace dwjobs
