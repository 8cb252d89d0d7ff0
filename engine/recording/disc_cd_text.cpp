// The CD-TEXT of the disc in the recorder, read once and kept for the front ends.
#include <algorithm>
#include <cstring>
#include <vector>

#include "dwdrive.h"
#include "dwlayout/audio_disc.h"
#include "dwlayout/results.h"
#include "layout/audio_disc.h"
#include "recording/cd_text_packs.h"

namespace {

// Keeps the CD-TEXT entries in one function-local static list that zezReadDiscCdText refills and
// zezGetDiscCdText searches, so a lookup before a successful read finds nothing.
std::vector<dwengine::CdTextEntry>& Read() {
  static std::vector<dwengine::CdTextEntry> entries;
  return entries;
}

}  // namespace

// Asks for the length first, then fetches the packs. A failed or zero length query returns ZEZ_OK
// with an empty list; only a failed fetch is reported.
int zezReadDiscCdText() {
  Read().clear();
  std::uint32_t length = 0;
  if (cdrReadCdText(nullptr, 0, &length) != CDR_OK || length == 0) return ZEZ_OK;
  std::vector<std::uint8_t> packs(length);
  const std::uint32_t result = cdrReadCdText(packs.data(), length, &length);
  if (result != CDR_OK) return static_cast<int>(result);
  Read() = dwengine::ParseCdTextPacks(packs.data(), std::min<std::size_t>(length, packs.size()));
  return ZEZ_OK;
}

// No match still returns ZEZ_OK, with an empty string. Of duplicate entries the last wins, and
// text is cut to size - 1 bytes: size 4 turns "Abcde" into "Abc".
int zezGetDiscCdText(int track, eCdTextField field, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return ZEZ_NO_SUCH_ITEM;
  buffer[0] = 0;
  for (const dwengine::CdTextEntry& e : Read()) {
    if (e.track != track || e.field != field) continue;
    const std::string text = dwengine::Utf8FromLatin1(e.text);
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
  }
  return ZEZ_OK;
}
