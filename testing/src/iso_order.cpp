// The record-order judge of ISO 9660 images.
#include "dwtesting/iso_order.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>

namespace dwtesting {
namespace {

// Checks the record order of an ISO 9660 image held whole in memory. The volume descriptors are
// scanned for primary and Joliet ones; for each, a Judge walks the directories from the root
// record, then reads the little-endian and big-endian path tables and compares them. Problems
// collect as text lines in the judge, in the order found, and checking goes on after each. Extents
// in the image are absolute, so the start block is subtracted before one becomes a byte offset.
constexpr std::size_t kBlock = 2048;

std::uint32_t Le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  // The cast keeps bytes of 0x80 and above from being sign-extended. The bytes 00 08 00 00 give
  // 2048.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
std::uint32_t Be32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
std::uint16_t Le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    (static_cast<unsigned char>(b[at + 1]) << 8));
}
std::uint16_t Be16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(b[at]) << 8) |
                                    static_cast<unsigned char>(b[at + 1]));
}

// The shorter text counts as if filled up with spaces: "AB" equals "AB ", and "A" sorts before
// "A1" because a space is lower than "1".
int Padded(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// ECMA-119 9.3: file name, then extension, then version in descending order.
int PrimaryOrder(std::string_view a, std::string_view b) {
  // "FILE.TXT;1" gives FILE, TXT and 1; a part that is absent comes out empty.
  auto split = [](std::string_view id, std::string_view& name, std::string_view& ext,
                  std::string_view& version) {
    const std::size_t semicolon = id.find(';');
    version = semicolon == std::string_view::npos ? std::string_view() : id.substr(semicolon + 1);
    id = id.substr(0, semicolon);
    const std::size_t dot = id.find('.');
    name = id.substr(0, dot);
    ext = dot == std::string_view::npos ? std::string_view() : id.substr(dot + 1);
  };
  std::string_view an, ae, av, bn, be, bv;
  split(a, an, ae, av);
  split(b, bn, be, bv);
  if (int c = Padded(an, bn)) return c;
  if (int c = Padded(ae, be)) return c;
  // The sign is turned round so that higher versions come first: "A.TXT;2" sorts before "A.TXT;1".
  return -Padded(av, bv);
}

// No padding here: a name that is the beginning of another sorts before it.
int JolietOrder(std::string_view a, std::string_view b) {
  const int c = a.compare(b);  // big-endian UCS-2: byte order is code-unit order
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// For messages only. Joliet names take two bytes a character, and whatever is not printable ASCII
// becomes "?": 00 41 gives "A", 04 10 gives "?".
std::string Printable(const std::string& id, bool joliet) {
  if (!joliet) return id;
  std::string out;
  for (std::size_t i = 1; i < id.size(); i += 2) {
    const auto c = static_cast<unsigned char>(id[i]);
    out += (id[i - 1] == 0 && c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  return out;
}

class Judge {
 public:
  Judge(std::string bytes, std::uint32_t start) : m_bytes(std::move(bytes)), m_start(start) {}

  // The descriptor argument is a byte offset into the image, not a block number.
  void Hierarchy(std::size_t descriptor, bool joliet) {
    const std::string label = joliet ? "Joliet" : "primary";
    const auto order = joliet ? JolietOrder : PrimaryOrder;
    Directories(descriptor + 156, joliet, label, order);
    const std::uint32_t tableSize = Le32(m_bytes, descriptor + 132);
    const std::string little =
        Table(Le32(m_bytes, descriptor + 140), tableSize, false, label, order);
    const std::string big = Table(Be32(m_bytes, descriptor + 148), tableSize, true, label, order);
    // The summaries hold decoded numbers, so two matching tables give equal text in spite of their
    // different byte order.
    if (little != big) m_problems.push_back(label + " path tables differ");
  }

  std::vector<std::string> m_problems;

 private:
  bool Has(std::uint64_t offset, std::uint64_t length) const {
    // Comparing with the bytes left after offset avoids a sum that could wrap around.
    return offset <= m_bytes.size() && length <= m_bytes.size() - offset;
  }
  // The extent must not be below m_start, or the unsigned subtraction wraps; callers test that
  // first. With start 11852, extent 11872 lies at 20 * 2048 = 40960.
  std::uint64_t Offset(std::uint32_t extent) const {
    return (static_cast<std::uint64_t>(extent) - m_start) * kBlock;
  }

  void Directories(std::size_t rootRecord, bool joliet, const std::string& label,
                   int (*order)(std::string_view, std::string_view)) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> queue{
        {Le32(m_bytes, rootRecord + 2), Le32(m_bytes, rootRecord + 10)}};
    std::set<std::uint32_t> seen;
    // Breadth-first: subdirectories are appended while the loop runs, so it goes by index, and the
    // entry is copied because growing the vector can move its elements.
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const auto [extent, size] = queue[q];
      // An extent met a second time is reported and not entered again, so directories that point
      // back at each other cannot keep the walk going for ever.
      if (extent < m_start || !seen.insert(extent).second || !Has(Offset(extent), size)) {
        m_problems.push_back(label + " directory at " + std::to_string(extent) + " unreadable");
        continue;
      }
      std::vector<std::string> ids;
      int records = 0;
      for (std::uint64_t block = 0; block * kBlock < size; ++block) {
        const std::uint64_t base = Offset(extent) + block * kBlock;
        for (std::uint64_t pos = 0; pos < kBlock;) {
          const auto length = static_cast<unsigned char>(m_bytes[base + pos]);
          // Records do not cross block boundaries. A zero length marks the unused rest of a block,
          // and reading goes on with the next block.
          if (length == 0 || pos + length > kBlock) break;
          const std::size_t rec = base + pos;
          const auto idLength = static_cast<unsigned char>(m_bytes[rec + 32]);
          std::string id = m_bytes.substr(rec + 33, idLength);
          const bool isDir = (m_bytes[rec + 25] & 0x02) != 0;
          const bool dot = idLength == 1 && (id[0] == 0 || id[0] == 1);
          // The identifiers of "." and ".." are the single bytes 0 and 1, so each must equal its
          // record number. A ".." found as record 0 is reported, and so is an ordinary name among
          // the first two.
          if (dot != (records < 2) || (dot && id[0] != records))
            m_problems.push_back(label + " directory at " + std::to_string(extent) +
                                 ": \".\" and \"..\" are not its first records");
          // Following these two would lead back to the directory itself and its parent.
          if (!dot) {
            ids.push_back(id);
            if (isDir) queue.emplace_back(Le32(m_bytes, rec + 2), Le32(m_bytes, rec + 10));
          }
          ++records;
          pos += length;
        }
      }
      for (std::size_t i = 1; i < ids.size(); ++i) {
        const int c = order(ids[i - 1], ids[i]);
        // Only neighbours are compared. Equal names side by side give 0 and are reported as
        // "twice"; equal names with others between them show up as an order problem.
        if (c >= 0)
          m_problems.push_back(label + " directory at " + std::to_string(extent) + ": \"" +
                               Printable(ids[i - 1], joliet) + "\" " +
                               (c == 0 ? "twice" : "before \"" + Printable(ids[i], joliet) + "\""));
      }
    }
  }

  // Returns the table's records as (level, parent, identifier) text for comparing the copies.
  std::string Table(std::uint32_t location, std::uint32_t size, bool bigEndian,
                    const std::string& label, int (*order)(std::string_view, std::string_view)) {
    const std::string name = label + (bigEndian ? " M" : " L") + " path table";
    if (location < m_start || !Has(Offset(location), size)) {
      m_problems.push_back(name + " unreadable");
      return {};
    }
    const std::uint64_t base = Offset(location);
    std::vector<int> levels;
    std::string summary;
    int lastLevel = 0;
    std::uint16_t lastParent = 0;
    std::string lastId;
    for (std::uint64_t pos = 0; pos + 8 <= size;) {
      const auto idLength = static_cast<unsigned char>(m_bytes[base + pos]);
      if (idLength == 0) break;
      const std::uint16_t parent =
          bigEndian ? Be16(m_bytes, base + pos + 6) : Le16(m_bytes, base + pos + 6);
      std::string id = m_bytes.substr(base + pos + 8, idLength);
      // Parent numbers count table records from 1, so a parent must come before its children. With
      // levels 1 and 2 read so far, parent 2 gives level 3; a parent not yet read gives 0, which
      // is reported.
      const int level = levels.empty()
                            ? 1
                            : (parent >= 1 && parent <= levels.size() ? levels[parent - 1] + 1 : 0);
      // The first record is the root, which names itself as its parent.
      if (level == 0 || (levels.empty() && parent != 1))
        m_problems.push_back(name + ": bad parent");
      if (!levels.empty()) {
        // Level decides first, then parent number, then identifier. The last comparison is strict,
        // so a repeated identifier under one parent is out of order too.
        const bool inOrder =
            level > lastLevel ||
            (level == lastLevel &&
             (parent > lastParent || (parent == lastParent && order(lastId, id) < 0)));
        if (!inOrder)
          m_problems.push_back(name + ": \"" + Printable(id, label == "Joliet") +
                               "\" out of order");
      }
      levels.push_back(level);
      summary += std::to_string(level) + "/" + std::to_string(parent) + "/" + id + "\n";
      lastLevel = level;
      lastParent = parent;
      lastId = id;
      // An identifier of odd length is followed by a padding byte: length 3 moves on by 8 + 3 + 1
      // = 12.
      pos += 8 + idLength + (idLength & 1);
    }
    return summary;
  }

  std::string m_bytes;
  std::uint32_t m_start;
};

}  // namespace

std::vector<std::string> IsoOrderProblems(const std::string& imagePath, std::uint32_t start) {
  std::ifstream in(imagePath, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::pair<std::size_t, bool>> hierarchies;
  // Descriptors are looked for from block 16 of the file itself; start does not shift them. A file
  // that cannot be read leaves bytes empty, skips this loop and is reported as having no volume
  // descriptor.
  for (std::size_t at = 16 * kBlock; at + kBlock <= bytes.size(); at += kBlock) {
    if (bytes.compare(at + 1, 5, "CD001") != 0) break;
    const auto type = static_cast<unsigned char>(bytes[at]);
    if (type == 0xFF) break;
    // A type 2 descriptor counts as Joliet only when its escape sequence begins with 25 2F; others
    // are passed over.
    const bool joliet = type == 2 && bytes[at + 88] == 0x25 && bytes[at + 89] == 0x2F;
    if (type == 1 || joliet) hierarchies.emplace_back(at, joliet);
  }
  if (hierarchies.empty()) return {"no volume descriptor"};
  // The bytes move into the judge and must not be used here afterwards; the list stays valid
  // because it holds offsets, not pointers.
  Judge judge(std::move(bytes), start);
  for (const auto& [at, joliet] : hierarchies) judge.Hierarchy(at, joliet);
  return judge.m_problems;
}

}  // namespace dwtesting
