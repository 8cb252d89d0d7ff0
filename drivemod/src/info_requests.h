// The information requests of recorder model 1 (vendor command E9 and READ TOC), each sent,
// judged and decoded. A failed request returns its mapped result; an answer that does not hold
// what it claims returns 240.
#pragma once

#include <cstdint>

#include "answers.h"

namespace kx {

// Work buffer areas: the track information answer at the start, the PMA answer behind it.
inline constexpr std::uint32_t kTrackInfoBytes = 1984;
inline constexpr std::uint32_t kPmaBufferBytes = 992;
inline constexpr std::uint32_t kPmaAllocation = 128;

std::uint32_t ReadTrackInformation(std::uint8_t track, TrackInfoAnswer& out);
std::uint32_t ReadDiscInformation(DiscInfo& out);
// The raw PMA answer lands in the work buffer; out points into it.
std::uint32_t ReadPma(std::uint8_t track, PmaAnswer& out);
// s = 0 for the whole disc, 0xAA for the header and lead-out only.
std::uint32_t ReadToc(std::uint8_t track, TocAnswer& out);
std::uint32_t ReadSessionInformation(SessionInfo& out);
// size: 1093 for a session query, 1104 for the lead-out search.
std::uint32_t ReadFullToc(std::uint8_t session, std::uint16_t size, FullTocAnswer& out);

}  // namespace kx
