// Rock Ridge entries of records read back (see rock_ridge_reader.h).
#include "layout/rock_ridge_reader.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "layout/dir_reader.h"

namespace {

// Decodes the system use bytes of one directory record into a RockRidgeFacts. ReadRockRidge hands
// the record's bytes to Parser::Area, then keeps feeding it the continuation areas that NextArea
// fetches from the source. The Parser holds the half-built name and link, so a value split over
// several entries or areas is joined. Malformed or unreadable data raises no error: reading ends
// early and the facts gathered so far are returned.
constexpr std::uint32_t kBlock = 2048;
constexpr int kMostAreas = 32;  // continuation areas followed for one record

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A TF time: the seven-byte form, or the seventeen-character one.
std::optional<std::int32_t> TimeAt(const std::uint8_t* p, bool longForm) {
  std::tm tm{};
  int offset = 0;
  if (longForm) {
    auto digits = [p](int at, int n) {
      int v = 0;
      for (int i = 0; i < n; ++i) {
        if (p[at + i] < '0' || p[at + i] > '9') return -1;
        v = v * 10 + (p[at + i] - '0');
      }
      return v;
    };
    const int year = digits(0, 4);
    // A non-digit makes digits() return -1, so this test refuses an unreadable year as well as an
    // early one.
    if (year < 1900) return std::nullopt;
    tm.tm_year = year - 1900;
    tm.tm_mon = digits(4, 2) - 1;
    tm.tm_mday = digits(6, 2);
    tm.tm_hour = digits(8, 2);
    tm.tm_min = digits(10, 2);
    tm.tm_sec = digits(12, 2);
    offset = static_cast<std::int8_t>(p[16]);
  } else {
    // A zero month counts as no time given; otherwise tm_mon would be -1 and timegm would turn it
    // into December of the year before.
    if (p[1] == 0) return std::nullopt;
    tm.tm_year = p[0];
    tm.tm_mon = p[1] - 1;
    tm.tm_mday = p[2];
    tm.tm_hour = p[3];
    tm.tm_min = p[4];
    tm.tm_sec = p[5];
    offset = static_cast<std::int8_t>(p[6]);
  }
  std::time_t t = timegm(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  // timegm reads the fields as UTC, so the zone offset, in quarter hours, is taken off afterwards:
  // 13:00 with offset 4 loses 3600 seconds and becomes 12:00. An offset outside the range is
  // ignored.
  if (offset >= -48 && offset <= 52) t -= static_cast<std::time_t>(offset) * 15 * 60;
  return static_cast<std::int32_t>(t);
}

class Parser {
 public:
  Parser(IDirBlockSource& source, RockRidgeFacts& facts) : source_(source), facts_(facts) {}

  void Area(const std::string& bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t at = 0;
    while (at + 4 <= bytes.size()) {
      const std::uint8_t length = p[at + 2];
      // A length under 4 cannot cover the entry's own header, and 0 would keep the loop in place
      // for ever. An entry running past the area ends the walk too.
      if (length < 4 || at + length > bytes.size()) break;
      Entry(p + at, length);
      if (stopped_) return;
      at += length;
    }
  }

  // The next continuation area, if an entry named one.
  bool NextArea(std::string& bytes) {
    // The count bounds a chain of areas that points back at itself: 32 are followed and the next
    // is refused.
    if (!continuation_ || ++areas_ > kMostAreas) return false;
    const auto [block, offset, length] = *continuation_;
    continuation_.reset();
    // With these limits at most 17 blocks are read, since 2047 + 32768 bytes still fit in them.
    if (offset >= kBlock || length == 0 || length > 16 * kBlock) return false;
    // Widened to 64 bits because a large block number times 2048 would wrap in 32 and slip past
    // the limit.
    const std::uint64_t end = static_cast<std::uint64_t>(block) * kBlock + offset + length;
    if (end > source_.BlockLimit() * kBlock) return false;
    std::string area;
    std::uint8_t buffer[kBlock];
    // Whole blocks are read until the range is covered: offset 2000 with length 100 needs two, and
    // the substr below cuts out the 100 bytes.
    for (std::uint32_t b = block; area.size() < offset + length; ++b) {
      if (source_.ReadBlock(b, buffer) != 0) return false;
      area.append(reinterpret_cast<const char*>(buffer), kBlock);
    }
    bytes = area.substr(offset, length);
    return true;
  }

 private:
  void Entry(const std::uint8_t* e, std::uint8_t length) {
    const std::string signature(reinterpret_cast<const char*>(e), 2);
    if (signature == "ST") {
      stopped_ = true;
    } else if (signature == "SP" && length >= 7 && e[4] == 0xBE && e[5] == 0xEF) {
      facts_.sharing = true;
    } else if (signature == "CE" && length >= 28) {
      // Only noted here; the area is read after the current one is done, and a later CE replaces
      // this one. The numbers lie 8 bytes apart because each is stored in both byte orders,
      // little-endian first.
      continuation_ = {Le32(e + 4), Le32(e + 12), Le32(e + 20)};
    } else if (signature == "PX" && length >= 36) {
      // Starts from what is already there, so access and change times from an earlier TF survive.
      CVfsNode::PosixFacts posix = facts_.posix.value_or(CVfsNode::PosixFacts{});
      posix.mode = Le32(e + 4);
      posix.links = Le32(e + 12);
      posix.uid = Le32(e + 20);
      posix.gid = Le32(e + 28);
      facts_.posix = posix;
    } else if (signature == "TF" && length >= 5) {
      Times(e, length);
    } else if (signature == "NM" && length >= 5) {
      // The current and parent flags name no entry of ours.
      if ((e[4] & 0x06) == 0) {
        // A name starts afresh unless the previous NM said it goes on.
        if (!facts_.name || !nameGoesOn_) facts_.name = std::string();
        facts_.name->append(reinterpret_cast<const char*>(e + 5), length - 5);
      }
      nameGoesOn_ = (e[4] & 0x01) != 0;
    } else if (signature == "SL" && length >= 5) {
      Link(e + 5, length - 5u);
    } else if (signature == "RE") {
      facts_.relocated = true;
    } else if (signature == "CL" && length >= 12) {
      facts_.childLink = Le32(e + 4);
    }
  }

  void Times(const std::uint8_t* e, std::uint8_t length) {
    const std::uint8_t flags = e[4];
    const bool longForm = (flags & 0x80) != 0;
    const std::size_t size = longForm ? 17 : 7;
    std::size_t at = 5;
    std::optional<std::int32_t> times[7];
    for (int bit = 0; bit < 7; ++bit) {
      if ((flags & (1u << bit)) == 0) continue;
      // Only flagged times are stored, packed in bit order, so unused ones must still be stepped
      // over: short form with flags 0x0E has them at 5, 12 and 19. A time past the entry's end
      // drops the whole entry, as facts_ is written only after the loop.
      if (at + size > length) return;
      times[bit] = TimeAt(e + at, longForm);
      at += size;
    }
    if (times[1]) facts_.modified = times[1];
    CVfsNode::PosixFacts posix = facts_.posix.value_or(CVfsNode::PosixFacts{});
    if (times[2]) posix.accessed = *times[2];
    if (times[3]) posix.changed = *times[3];
    if (times[2] || times[3]) facts_.posix = posix;
  }

  void Link(const std::uint8_t* p, std::size_t n) {
    std::string& target = link_;
    std::size_t at = 0;
    while (at + 2 <= n) {
      const std::uint8_t flags = p[at];
      const std::uint8_t length = p[at + 1];
      if (at + 2 + length > n) break;
      // Parts are joined with a slash, except after the root or when the last part goes on: "li"
      // continued by "b" gives "lib". componentGoesOn_ and link_ outlive the call, so this also
      // holds across SL entries.
      if (!target.empty() && !componentGoesOn_ && target.back() != '/') target += '/';
      if (flags & 0x02)
        target += ".";
      else if (flags & 0x04)
        target += "..";
      else if (flags & 0x08)
        target = "/";
      else
        target.append(reinterpret_cast<const char*>(p + at + 2), length);
      componentGoesOn_ = (flags & 0x01) != 0;
      at += 2u + length;
    }
    facts_.link = target;
  }

  IDirBlockSource& source_;
  RockRidgeFacts& facts_;
  struct Continuation {
    std::uint32_t block, offset, length;
  };
  std::optional<Continuation> continuation_;
  int areas_ = 0;
  bool stopped_ = false;
  bool nameGoesOn_ = false;
  bool componentGoesOn_ = false;
  std::string link_;
};

}  // namespace

RockRidgeFacts ReadRockRidge(IDirBlockSource& source, const std::string& systemUse,
                             std::uint32_t skip) {
  RockRidgeFacts facts;
  Parser parser(source, facts);
  // A skip at or past the end gives an empty area, which yields no entries and so no continuation.
  std::string area = skip < systemUse.size() ? systemUse.substr(skip) : std::string();
  do {
    parser.Area(area);
  } while (parser.NextArea(area));
  // Done after all areas because PX and SL may come in either order. Only the file type changes:
  // mode 0100644 becomes 0120644.
  if (facts.link && facts.posix) facts.posix->mode = (facts.posix->mode & ~S_IFMT) | S_IFLNK;
  return facts;
}
