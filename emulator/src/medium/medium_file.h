// The text form of a medium's metadata file ("medium.txt"): one line per disc property, session,
// track and PMA entry, each a keyword followed by key=value words. Readable by people on purpose,
// so that a medium folder can be inspected and repaired with an editor.
#pragma once

#include <string>

#include "dwemu/medium.h"

namespace dwemu::detail {

inline constexpr const char* kMediumFileName = "medium.txt";
inline constexpr const char* kMediumMagic = "discwright-medium 1";

std::string FormatMediumFile(const MediumInfo& info);
// False (with a reason) when the text is not a medium file of this version.
bool ParseMediumFile(const std::string& text, MediumInfo* info, std::string* error);

// Writes text to path through a temporary file in the same folder and a rename, so a reader
// sees either the old or the new file, never a partial one (through the installed file layer).
bool ReplaceFileAtomically(const std::string& path, const std::string& text, std::string* error);
bool ReadWholeFile(const std::string& path, std::string* text);

}  // namespace dwemu::detail
