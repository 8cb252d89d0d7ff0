// Pieces both sheet parsers use: upper-casing keywords, the track modes and their block sizes,
// ISRC and catalogue number checks, and the message with the line of a fault.
#pragma once

#include <cstdint>
#include <string>

namespace dwformats::detail {

std::string Upper(std::string text);

// The bytes a block of a cue mode ("AUDIO", "MODE1/2048", ...) takes in its file; 0 when the
// mode is not one of them.
std::uint32_t FileBlockOfMode(const std::string& mode);

bool ValidIsrc(const std::string& isrc);
bool ValidCatalog(const std::string& catalog);

// Sets *error to "WHAT line N: REASON" and returns false.
bool LineFault(std::string* error, const char* what, int line, const std::string& reason);

}  // namespace dwformats::detail
