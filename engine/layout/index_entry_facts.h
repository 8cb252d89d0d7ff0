// Facts of entries that the index image has no room for, saved beside it in the extension area
// and keyed by the entry's path of stored names (the names the index image holds: Joliet names
// in Joliet layouts, ISO names otherwise): full names longer than those (kept whole for Rock
// Ridge), and the Rock Ridge attributes and link targets of entries of an earlier session.
// Files without the records open as they always did.
#pragma once

#include <cstdint>
#include <vector>

class CVfsVolume;

// The payload of the record; empty when every name is its stored name.
std::vector<std::uint8_t> EncodeFullNames(const CVfsVolume& volume, bool joliet);
// Gives the entries named in a payload their full names (entries not found are left alone).
void ApplyFullNames(CVfsVolume& volume, const std::vector<std::uint8_t>& payload, bool joliet);

// The payload of the earlier session's attributes; empty when no entry has any.
std::vector<std::uint8_t> EncodeMediumAttributes(const CVfsVolume& volume, bool joliet);
// Gives the entries named in a payload their attributes and links; call before ApplyFullNames
// (the paths are those of the stored names).
void ApplyMediumAttributes(CVfsVolume& volume, const std::vector<std::uint8_t>& payload,
                           bool joliet);
