// Position texts for CD addresses in the user's chosen form: logical block numbers or
// minutes:seconds:frames (with the 2-second lead-in offset unless the position is absolute).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dwjobs/export.h"

namespace dwjobs {

// The two position forms, stored as these numbers in the "View"/"CDPosition" setting.
inline constexpr int kPositionBlocks = 1048;
inline constexpr int kPositionMsf = 1049;

// The form saved in the settings ("View", "CDPosition"; blocks when unset).
DWJOBS_API int SavedPositionForm();

// Text of `position` in `form`; any other form gives an empty text.
DWJOBS_API std::string FormatPosition(int form, int32_t position, bool withMegabytes,
                                      bool withUnits, bool absolute);

// The same text into a caller's buffer: zero-filled first, at most size - 1 characters.
DWJOBS_API void FormatPosition(int form, char* buffer, size_t size, int32_t position,
                               bool withMegabytes, bool withUnits, bool absolute);

}  // namespace dwjobs
