// Disc ids of the music databases from a table of contents.
#include "dwformats/disc_id.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace dwformats {
namespace {

// A DiscToc counts from the program area, while both ids count from the disc's start, two seconds
// (150 blocks at 75 a second) earlier.
constexpr std::uint32_t kLeadIn = 150;

// SHA-1 (FIPS 180-4) of a short text; the disc id hashes 804 characters.
std::array<std::uint8_t, 20> Sha1(const std::string& message) {
  std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::string data = message;
  // Taken from the message before padding, since the length field must not count the padding.
  const std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
  // One 0x80 byte, then zeros up to 56 bytes past a multiple of 64, leave room for the 8 length
  // bytes. For 804 characters that is 1 + 19 + 8 bytes, 832 in all, or 13 chunks.
  data += static_cast<char>(0x80);
  while (data.size() % 64 != 56) data += '\0';
  for (int i = 7; i >= 0; --i) data += static_cast<char>((bits >> (i * 8)) & 0xFF);
  // n must stay between 1 and 31, because shifting a 32-bit value by 32 is undefined.
  auto rotate = [](std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); };
  for (std::size_t chunk = 0; chunk < data.size(); chunk += 64) {
    std::uint32_t w[80];
    // Words are big-endian. The cast to an unsigned byte comes first, as a negative char would
    // otherwise spread its sign bits over the word.
    for (int i = 0; i < 16; ++i)
      w[i] = static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[chunk + 4 * i])) << 24 |
             static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[chunk + 4 * i + 1])) << 16 |
             static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[chunk + 4 * i + 2])) << 8 |
             static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[chunk + 4 * i + 3]));
    for (int i = 16; i < 80; ++i) w[i] = rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
      std::uint32_t f, k;
      if (i < 20) {
        f = (b & c) | (~b & d);
        k = 0x5A827999;
      } else if (i < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
      } else if (i < 60) {
        f = (b & c) | (b & d) | (c & d);
        k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
      }
      // Computed before the variables shift along, because it needs the old values of all five.
      const std::uint32_t next = rotate(a, 5) + f + e + k + w[i];
      e = d;
      d = c;
      c = rotate(b, 30);
      b = a;
      a = next;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
  }
  std::array<std::uint8_t, 20> digest{};
  // Byte i comes from word i / 4, highest byte first: byte 5 is h[1] >> 16.
  for (int i = 0; i < 20; ++i)
    digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

// Base64 with the three characters a disc id uses in a URL: "." for "+", "_" for "/", "-" for
// the padding.
std::string DiscIdBase64(const std::array<std::uint8_t, 20>& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";
  std::string out;
  // Twenty bytes make six full groups and one of two bytes, hence 7 * 4 = 28 characters, the last
  // of them "-".
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16 |
                                (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '-';
    out += i + 2 < bytes.size() ? kDigits[group & 63] : '-';
  }
  return out;
}

}  // namespace

std::string MusicBrainzDiscId(const DiscToc& toc) {
  // With an empty table last falls below firstTrack, so no slot counts as a track.
  const int last = toc.firstTrack + static_cast<int>(toc.trackStarts.size()) - 1;
  char text[16];
  std::string message;
  // The hash is taken over this text, so the upper-case digits and fixed widths are part of the
  // id: 4 + 100 * 8 = 804 characters.
  std::snprintf(text, sizeof text, "%02X%02X", toc.firstTrack & 0xFF, last & 0xFF);
  message += text;
  // Slot 0 is the lead-out and slot n is track number n. Slots without a track stay 0, without the
  // lead-in added.
  for (int slot = 0; slot < 100; ++slot) {
    std::uint32_t offset = 0;
    if (slot == 0) {
      offset = toc.leadOut + kLeadIn;
    } else if (slot >= toc.firstTrack && slot <= last) {
      offset = toc.trackStarts[static_cast<std::size_t>(slot - toc.firstTrack)] + kLeadIn;
    }
    std::snprintf(text, sizeof text, "%08X", offset);
    message += text;
  }
  return DiscIdBase64(Sha1(message));
}

// Tracks at blocks 0 and 7500 start at seconds 2 and 102, digit sum 2 + 3 = 5. With the lead-out
// at 15000 the disc plays 202 - 2 = 200 seconds, so the id is 0500c802.
std::uint32_t FreedbDiscId(const DiscToc& toc) {
  std::uint32_t digitSum = 0;
  for (std::uint32_t start : toc.trackStarts)
    for (std::uint32_t seconds = (start + kLeadIn) / 75; seconds > 0; seconds /= 10)
      digitSum += seconds % 10;
  const std::uint32_t first = toc.trackStarts.empty() ? 0 : (toc.trackStarts[0] + kLeadIn) / 75;
  // Both times are rounded down to seconds before the subtraction; dividing the difference in
  // blocks instead could give one second less.
  const std::uint32_t playing = (toc.leadOut + kLeadIn) / 75 - first;
  return (digitSum % 255) << 24 | (playing & 0xFFFF) << 8 |
         (static_cast<std::uint32_t>(toc.trackStarts.size()) & 0xFF);
}

std::string FreedbDiscIdText(const DiscToc& toc) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", FreedbDiscId(toc));
  return text;
}

// Returns the table unchanged unless it is a run of audio tracks followed only by data tracks.
DiscToc AudioPartOfToc(const DiscToc& toc, const std::vector<bool>& isAudio) {
  DiscToc audio = toc;
  std::size_t count = std::min(toc.trackStarts.size(), isAudio.size());
  if (count < 2 || !isAudio[0]) return audio;
  // Ends as the number of tracks up to the last audio one, which is also the index of the first
  // data track after them: audio, audio, data gives 2.
  std::size_t lastAudio = count;
  while (lastAudio > 0 && !isAudio[lastAudio - 1]) --lastAudio;
  if (lastAudio == count || lastAudio == 0) return audio;
  for (std::size_t i = 0; i < lastAudio; ++i)
    if (!isAudio[i]) return audio;  // data between audio tracks: no enhanced CD
  constexpr std::uint32_t kSessionGap = 11400;
  const std::uint32_t dataStart = toc.trackStarts[lastAudio];
  audio.trackStarts.resize(lastAudio);
  // Guards the unsigned subtraction, which would wrap for a data track that starts too early.
  audio.leadOut = dataStart > kSessionGap ? dataStart - kSessionGap : dataStart;
  return audio;
}

}  // namespace dwformats
