// Full names in the index file. Its index image holds each entry under its Joliet or ISO name;
// a name longer than those hold (kept whole for Rock Ridge) is saved beside it in the extension
// area: the entry's path of stored names, and its full name. Files without the record open
// with the stored names, as they always did.
#pragma once

#include <cstdint>
#include <vector>

class CVfsVolume;

// The payload of the record; empty when every name is its stored name.
std::vector<std::uint8_t> EncodeFullNames(const CVfsVolume& volume, bool joliet);
// Gives the entries named in a payload their full names (entries not found are left alone).
void ApplyFullNames(CVfsVolume& volume, const std::vector<std::uint8_t>& payload, bool joliet);
