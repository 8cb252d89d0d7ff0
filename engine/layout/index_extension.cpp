// Encoding and decoding the extension area of the index file.
#include "layout/index_extension.h"

#include <cstring>

namespace indexfile {
namespace {

// Four characters with no terminating zero, so it is compared by length with memcmp, not as a
// string.
constexpr char kMagic[4] = {'D', 'W', 'X', 'A'};
constexpr std::size_t kAreaHead = 8;
constexpr std::size_t kRecordHead = 8;
constexpr int kDamaged = 103;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint32_t Get32(const std::uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a high byte of 0x80 or more would shift
  // into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

// An empty list still gives the 8-byte head; one record with a 1-byte payload gives 8 + 8 + 1 = 17
// bytes.
std::vector<std::uint8_t> EncodeExtensionArea(const std::vector<ExtensionRecord>& records) {
  std::vector<std::uint8_t> out = {kMagic[0], kMagic[1], kMagic[2], kMagic[3], 1, 0, 0, 0};
  for (const ExtensionRecord& r : records) {
    out.push_back(static_cast<std::uint8_t>(r.tag));
    out.push_back(static_cast<std::uint8_t>(r.tag >> 8));
    out.push_back(r.scope);
    out.push_back(r.flags);
    Put32(out, static_cast<std::uint32_t>(r.payload.size()));
    out.insert(out.end(), r.payload.begin(), r.payload.end());
  }
  return out;
}

// Records are appended to the caller's list, and those read before a damaged one stay there when
// 103 is returned.
int DecodeExtensionArea(const std::vector<std::uint8_t>& area,
                        std::vector<ExtensionRecord>& records) {
  if (area.size() < kAreaHead || std::memcmp(area.data(), kMagic, 4) != 0) return kDamaged;
  std::size_t pos = kAreaHead;
  while (pos < area.size()) {
    if (area.size() - pos < kRecordHead) return kDamaged;
    const std::uint8_t* head = area.data() + pos;
    const std::uint32_t length = Get32(head + 4);
    // The check above keeps this subtraction from wrapping. In a 20-byte area at pos 8, 4 payload
    // bytes remain, so a length of 5 is refused.
    if (length > area.size() - pos - kRecordHead) return kDamaged;
    ExtensionRecord r;
    r.tag = static_cast<std::uint16_t>(head[0] | (head[1] << 8));
    r.scope = head[2];
    r.flags = head[3];
    r.payload.assign(head + kRecordHead, head + kRecordHead + length);
    records.push_back(std::move(r));
    pos += kRecordHead + length;
  }
  return 0;
}

}  // namespace indexfile
