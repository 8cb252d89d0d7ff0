// Text conversion, checks and extension records of the audio-disc facts.
#include "layout/audio_disc.h"

#include <cctype>
#include <string_view>

#include "isofs/vfs_text.h"

namespace dwengine {
namespace {

// Field keys inside a record: 1-byte key, 2-byte length (little-endian), the bytes.
enum : std::uint8_t {
  kKeyPreGap = 1,       // 4-byte blocks, 1-byte source
  kKeyIsrc = 2,         // 12 characters
  kKeyIndexPoints = 3,  // 4 bytes each
  // May share the value 1 with kKeyPreGap because disc and track records are decoded by separate
  // functions.
  kKeyCatalog = 1,      // disc: 13 digits
};

// Appends one field in the layout ForEachField reads. The length has to fit 16 bits, as just its
// two low bytes are stored; 5 becomes 05 00.
void PutField(std::vector<std::uint8_t>& out, std::uint8_t key, const std::uint8_t* data,
              std::size_t length) {
  out.push_back(key);
  out.push_back(static_cast<std::uint8_t>(length));
  out.push_back(static_cast<std::uint8_t>(length >> 8));
  out.insert(out.end(), data, data + length);
}
void PutText(std::vector<std::uint8_t>& out, std::uint8_t key, const std::string& text) {
  PutField(out, key, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Each byte is widened before shifting, so a high bit in p[3] does not reach a sign bit, and the
// result is the same on any host byte order.
std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Calls visit(key, bytes) for each field; false when a field runs past the payload or a visit
// refuses its value.
template <typename Visit>
bool ForEachField(const std::vector<std::uint8_t>& payload, Visit visit) {
  // Fields are visited as they are found, so those before a bad one have already taken effect when
  // false is returned. An empty payload is valid and visits nothing.
  std::size_t pos = 0;
  while (pos < payload.size()) {
    if (payload.size() - pos < 3) return false;
    const std::size_t length = payload[pos + 1] | (payload[pos + 2] << 8);
    // The header check above keeps this subtraction from wrapping. For 01 02 00 AA BB the length
    // is 2 and 5 - 0 - 3 = 2 bytes remain, so the field fits and pos moves to 5.
    if (length > payload.size() - pos - 3) return false;
    const std::vector<std::uint8_t> bytes(payload.begin() + static_cast<long>(pos + 3),
                                          payload.begin() + static_cast<long>(pos + 3 + length));
    if (!visit(payload[pos], bytes)) return false;
    pos += 3 + length;
  }
  return true;
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Refuses the control ranges 0x00-0x1F and 0x7F-0x9F; an empty text passes.
bool Latin1Acceptable(const std::string& latin1) {
  for (unsigned char c : latin1)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  return true;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  const char32_t one = static_cast<char32_t>(cp);
  out += isofs::EncodeUtf8(std::u32string_view(&one, 1));
}

// The code point of a valid UTF-8 sequence at text[pos] and its length; 0 length when none.
std::size_t DecodeUtf8(const std::string& text, std::size_t pos, std::uint32_t& cp) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char lead = byte(0);
  // 0x80-0xBF are continuation bytes, 0xC0 and 0xC1 could start only overlong forms, and 0xF5
  // upwards would exceed 0x10FFFF, so none of them may lead.
  std::size_t length = lead < 0x80                   ? 1
                       : lead >= 0xC2 && lead < 0xE0 ? 2
                       : lead >= 0xE0 && lead < 0xF0 ? 3
                       : lead >= 0xF0 && lead < 0xF5 ? 4
                                                     : 0;
  if (length == 0 || text.size() - pos < length) return 0;
  // The mask strips the length bits of the lead byte. For E2 82 AC it is 0x0F, leaving 2; the loop
  // then gives 0x82 and finally 0x20AC, the euro sign.
  cp = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  // Smallest code point for each length, which rejects overlong forms: E0 80 80 decodes to 0,
  // below 0x800. Surrogates are refused as well.
  const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
  return length;
}

}  // namespace

bool Latin1FromUtf8(const std::string& utf8, std::string& latin1, std::string& unrepresentable) {
  latin1.clear();
  unrepresentable.clear();
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::uint32_t cp = 0;
    std::size_t length = DecodeUtf8(utf8, pos, cp);
    // A stray byte is consumed alone, which keeps the loop advancing: a lone E9 and the pair C3 A9
    // both give E9.
    if (length == 0) {
      cp = static_cast<unsigned char>(utf8[pos]);
      length = 1;
    }
    if (cp <= 0xFF) {
      latin1.push_back(static_cast<char>(cp));
    } else {
      latin1.push_back('?');
      std::string shown;
      AppendUtf8(shown, cp);
      // "€5€" becomes "?5?" with one "€" listed. Searching by bytes is sound because one UTF-8
      // character never matches inside another.
      if (unrepresentable.find(shown) == std::string::npos) unrepresentable += shown;
    }
    pos += length;
  }
  // Replaced characters do not make this false, so a caller that cares must look at
  // unrepresentable. Both outputs are filled either way.
  return Latin1Acceptable(latin1);
}

std::string Utf8FromLatin1(const std::string& latin1) {
  std::string out;
  // The unsigned loop variable keeps 0xE9 from being sign-extended into a huge code point.
  for (unsigned char c : latin1) AppendUtf8(out, c);
  return out;
}

// "us-abc-24-00001" becomes "USABC2400001". Dashes may stand anywhere, but a space is kept and
// makes the text fail.
std::string NormalisedIsrc(const std::string& text) {
  std::string isrc;
  for (char c : text)
    if (c != '-') isrc.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (isrc.size() != 12) return {};
  for (std::size_t i = 0; i < 12; ++i) {
    const unsigned char c = static_cast<unsigned char>(isrc[i]);
    // Country (2) and owner (3): letters or digits; year (2) and serial number (5): digits.
    if (i < 5 ? !(std::isdigit(c) || (c >= 'A' && c <= 'Z')) : !std::isdigit(c)) return {};
  }
  return isrc;
}

bool ValidCatalogNumber(const std::string& text) {
  if (text.size() != 13) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::vector<std::uint8_t> EncodeCdText(const CdTextFields& fields) {
  std::vector<std::uint8_t> out;
  // The array index is the stored key, so reordering the fields would change the meaning of
  // existing records. Empty texts are left out.
  for (std::size_t key = 0; key < fields.text.size(); ++key)
    if (!fields.text[key].empty()) PutText(out, static_cast<std::uint8_t>(key), fields.text[key]);
  return out;
}

bool DecodeCdText(const std::vector<std::uint8_t>& payload, CdTextFields& fields) {
  return ForEachField(payload, [&](std::uint8_t key, const std::vector<std::uint8_t>& bytes) {
    if (key >= fields.text.size()) return true;  // a later field: skipped
    // Stored before it is checked, so after a false return the field may hold the refused text.
    // Fields absent from the payload keep their previous value.
    fields.text[key] = Text(bytes);
    return bytes.size() <= ZEZ_CDTEXT_MAX && Latin1Acceptable(fields.text[key]);
  });
}

// Writes the values that differ from their defaults; the track's CD-TEXT is not included and goes
// through EncodeCdText. A pre-gap of 150 gives the field 01 05 00 96 00 00 00 followed by the
// source byte.
std::vector<std::uint8_t> EncodeTrackMarks(const TrackAudioMarks& marks) {
  std::vector<std::uint8_t> out;
  if (marks.preGap != ZEZ_PREGAP_DEFAULT) {
    std::vector<std::uint8_t> gap;
    Put32(gap, static_cast<std::uint32_t>(marks.preGap));
    gap.push_back(static_cast<std::uint8_t>(marks.preGapFrom));
    PutField(out, kKeyPreGap, gap.data(), gap.size());
  }
  if (!marks.isrc.empty()) PutText(out, kKeyIsrc, marks.isrc);
  if (!marks.indexPoints.empty()) {
    std::vector<std::uint8_t> points;
    for (std::uint32_t offset : marks.indexPoints) Put32(points, offset);
    PutField(out, kKeyIndexPoints, points.data(), points.size());
  }
  return out;
}

bool DecodeTrackMarks(const std::vector<std::uint8_t>& payload, TrackAudioMarks& marks) {
  return ForEachField(payload, [&](std::uint8_t key, const std::vector<std::uint8_t>& bytes) {
    switch (key) {
      case kKeyPreGap: {
        // The exact size is checked first because Get32 and bytes[4] read without bounds checks.
        if (bytes.size() != 5) return false;
        const std::uint32_t blocks = Get32(bytes.data());
        // The value is still unsigned here, so a negative pre-gap written by Put32 appears as a
        // huge number and is refused.
        if (blocks > kMaxPreGapBlocks || bytes[4] > ZEZ_PREGAP_SOURCE) return false;
        marks.preGap = static_cast<int>(blocks);
        marks.preGapFrom = bytes[4];
        return true;
      }
      case kKeyIsrc:
        marks.isrc = NormalisedIsrc(Text(bytes));
        // Equal sizes mean that no dash was dropped and the code was accepted: a dashed form of 14
        // bytes shrinks to 12 and fails, while lower case passes and is raised.
        return marks.isrc.size() == bytes.size();
      case kKeyIndexPoints: {
        if (bytes.size() % 4 != 0 || bytes.size() / 4 > ZEZ_MAX_INDEX_POINTS) return false;
        // Cleared so that a repeated field replaces the earlier list rather than extending it.
        marks.indexPoints.clear();
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
          const std::uint32_t offset = Get32(bytes.data() + i);
          // Offsets must be above zero and strictly rising: 4500, 9000 is accepted, 4500, 4500 is
          // not.
          if (offset == 0 || (!marks.indexPoints.empty() && offset <= marks.indexPoints.back()))
            return false;
          marks.indexPoints.push_back(offset);
        }
        return true;
      }
      default:
        // Unknown keys are skipped, so a record with additional fields still decodes.
        return true;
    }
  });
}

std::vector<std::uint8_t> EncodeDiscMarks(const DiscAudioMarks& marks) {
  std::vector<std::uint8_t> out;
  if (!marks.catalog.empty()) PutText(out, kKeyCatalog, marks.catalog);
  return out;
}

bool DecodeDiscMarks(const std::vector<std::uint8_t>& payload, DiscAudioMarks& marks) {
  return ForEachField(payload, [&](std::uint8_t key, const std::vector<std::uint8_t>& bytes) {
    // Other keys are ignored, and the CD-TEXT of the disc is left untouched.
    if (key != kKeyCatalog) return true;
    marks.catalog = Text(bytes);
    return ValidCatalogNumber(marks.catalog);
  });
}

}  // namespace dwengine
