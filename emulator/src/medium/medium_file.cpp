// Reading and writing the metadata file of a medium folder.
#include "medium/medium_file.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>

#include "dwemu/file_layer.h"

namespace dwemu::detail {
namespace {

using Fields = std::map<std::string, std::string>;

// Free text (catalog, label, ISRC) is kept with spaces and '=' escaped so every line stays a
// list of words.
std::string Escape(const std::string& text) {
  // The loop variable is unsigned so that bytes from 0x7F up compare as such and print as exactly
  // two hex digits, which fits the 4-byte buffer with '%' and the closing zero.
  std::string out;
  for (unsigned char c : text) {
    // '%' is escaped as well, so that Unescape gives back the exact text. "A B=C" becomes
    // "A%20B%3DC".
    if (c <= ' ' || c == '%' || c == '=' || c >= 0x7F) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Undoes Escape. A '%' without two hex digits after it is kept as it stands, so "50%" comes back
// unchanged.
std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      // Skips the two digits; the loop's own step passes the '%'.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Takes the rest of a line as key=value words, split at the first '='. Words without '=' are
// ignored, and a key given twice keeps its last value.
Fields SplitFields(std::istringstream& words) {
  Fields fields;
  std::string word;
  while (words >> word) {
    auto eq = word.find('=');
    if (eq == std::string::npos) continue;
    fields[word.substr(0, eq)] = word.substr(eq + 1);
  }
  return fields;
}

// False for a missing key, and also for text that is not entirely a decimal number.
bool GetInt(const Fields& fields, const char* key, long long* out) {
  auto it = fields.find(key);
  if (it == fields.end()) return false;
  try {
    std::size_t used = 0;
    *out = std::stoll(it->second, &used, 10);
    // stoll stops at the first character it cannot use, so "12x" would pass as 12 without this
    // comparison. Text without a number, or a number too large, throws and ends in the catch.
    return used == it->second.size();
  } catch (...) {
    return false;
  }
}

// Reads a required number and checks it against lo and hi, both included, while it is still a long
// long. The cast then cannot change the value: a disctype of 300 is refused by the limit of 255
// and does not wrap to 44. On failure out keeps its value.
template <typename T>
bool Take(const Fields& fields, const char* key, T* out, long long lo, long long hi) {
  long long value = 0;
  if (!GetInt(fields, key, &value) || value < lo || value > hi) return false;
  *out = static_cast<T>(value);
  return true;
}

// Accepts only 0 and 1; a 2 is an error and not another way to write true.
bool TakeBool(const Fields& fields, const char* key, bool* out) {
  int value = 0;
  if (!Take(fields, key, &value, 0, 1)) return false;
  *out = value != 0;
  return true;
}

// A missing key and an empty value both give an empty string, so optional text needs no check by
// the caller.
std::string Text(const Fields& fields, const char* key) {
  auto it = fields.find(key);
  return it == fields.end() ? std::string() : Unescape(it->second);
}

// Bounds for block addresses in the file. The lower one is negative because lead-in and first
// pre-gap lie before address 0.
constexpr long long kMinLba = -500000;
constexpr long long kMaxLba = 1000000;

// Index points from 2 on: ascending block addresses after the track's start.
bool ParseIndexes(const std::string& text, const TrackRecord& track,
                  std::vector<std::int32_t>* out) {
  out->clear();
  if (text.empty()) return true;
  std::istringstream items(text);
  std::string item;
  // Starting from the track's start lets one comparison check both rules. With start 1000,
  // "1200,1500" passes, while "1000" and "1200,1200" fail.
  std::int32_t previous = track.start;
  while (std::getline(items, item, ',')) {
    long long value = 0;
    try {
      std::size_t used = 0;
      value = std::stoll(item, &used, 10);
      if (used != item.size()) return false;
    } catch (...) {
      return false;
    }
    // The limit of 98 covers index points 2 to 99. The value is compared as a long long, so the
    // narrowing cast below cannot overflow.
    if (value <= previous || value > kMaxLba || out->size() >= 98) return false;
    previous = static_cast<std::int32_t>(value);
    out->push_back(previous);
  }
  return true;
}

}  // namespace

// Writes the magic line, the disc line, then sessions, tracks and PMA entries, one per line. The
// keys and ranges must stay in step with ParseMediumFile, which refuses a line when a number it
// requires is missing or out of range.
std::string FormatMediumFile(const MediumInfo& info) {
  std::ostringstream out;
  out << kMediumMagic << "\n";
  // Free text goes through Escape here and for the ISRC below; an unescaped space in a label would
  // split it into two words, and the second would be lost.
  out << "disc kind=" << (info.kind == MediumKind::Pressed ? "pressed" : "recordable")
      << " size=" << (info.size == DiscSize::Mm80 ? 80 : 120) << " capacity=" << info.capacityBlocks
      << " finalized=" << (info.finalized ? 1 : 0) << " catalog=" << Escape(info.catalog)
      << " label=" << Escape(info.label);
  if (info.rewritable) out << " rewritable=1";  // written only when set: older readers skip it
  out << "\n";
  for (const SessionRecord& s : info.sessions) {
    out << "session number=" << s.number << " first=" << s.firstTrack << " last=" << s.lastTrack
        << " leadin=" << s.leadInStart << " closed=" << (s.closed ? 1 : 0)
        << " leadout=" << s.leadOutStart << " leadoutlength=" << s.leadOutLength
        << " disctype=" << static_cast<int>(s.discType) << "\n";
  }
  for (const TrackRecord& t : info.tracks) {
    out << "track number=" << t.number << " session=" << t.session
        << " mode=" << static_cast<int>(t.mode) << " block=" << t.blockSize
        << " pregap=" << t.pregapStart << " start=" << t.start << " datastart=" << t.dataStart
        << " length=" << t.length << " runout=" << t.runOut << " reserved=" << t.reserved
        << " closed=" << (t.closed ? 1 : 0) << " copy=" << (t.copyPermitted ? 1 : 0)
        << " emphasis=" << (t.preEmphasis ? 1 : 0) << " four=" << (t.fourChannel ? 1 : 0)
        << " incremental=" << (t.incremental ? 1 : 0) << " isrc=" << Escape(t.isrc);
    // Left out when there are no index points; the parser reads a missing key as an empty list.
    if (!t.indexes.empty()) {
      out << " indexes=";
      for (std::size_t i = 0; i < t.indexes.size(); ++i) out << (i ? "," : "") << t.indexes[i];
    }
    out << "\n";
  }
  for (const PmaRecord& p : info.pma) {
    // The cast makes the control value print as a number; a byte-sized type would go out as a
    // character.
    out << "pma track=" << p.track << " control=" << static_cast<int>(p.control)
        << " start=" << p.start << " end=" << p.end << "\n";
  }
  return out.str();
}

// Reads line by line into a local result, which replaces *info only after every check has passed.
// A failed parse leaves the caller's data alone, and most messages name the line.
bool ParseMediumFile(const std::string& text, MediumInfo* info, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kMediumMagic) return fail("not a medium file");
  MediumInfo result;
  bool sawDisc = false;
  int lineNumber = 1;
  while (std::getline(lines, line)) {
    ++lineNumber;
    std::istringstream words(line);
    std::string keyword;
    // Blank lines are skipped but still counted, so the number in a message matches the file.
    if (!(words >> keyword)) continue;
    Fields f = SplitFields(words);
    const std::string where = "medium file line " + std::to_string(lineNumber);
    if (keyword == "disc") {
      std::string kind = Text(f, "kind");
      if (kind == "pressed")
        result.kind = MediumKind::Pressed;
      else if (kind == "recordable")
        result.kind = MediumKind::Recordable;
      else
        return fail(where + ": unknown disc kind");
      int size = 120;
      // The range in Take still lets 81 to 119 through, so the two real sizes are compared as
      // well.
      if (!Take(f, "size", &size, 80, 120) || (size != 80 && size != 120))
        return fail(where + ": bad disc size");
      result.size = size == 80 ? DiscSize::Mm80 : DiscSize::Mm120;
      if (!Take(f, "capacity", &result.capacityBlocks, 1, 1000000) ||
          !TakeBool(f, "finalized", &result.finalized))
        return fail(where + ": bad disc line");
      result.catalog = Text(f, "catalog");
      result.label = Text(f, "label");
      // The key is optional, and a missing one leaves the default. When present it must be a valid
      // flag.
      if (f.count("rewritable") && !TakeBool(f, "rewritable", &result.rewritable))
        return fail(where + ": bad disc line");
      sawDisc = true;
    } else if (keyword == "session") {
      SessionRecord s;
      if (!Take(f, "number", &s.number, 1, 99) || !Take(f, "first", &s.firstTrack, 0, 99) ||
          !Take(f, "last", &s.lastTrack, 0, 99) ||
          !Take(f, "leadin", &s.leadInStart, kMinLba, kMaxLba) ||
          !TakeBool(f, "closed", &s.closed) ||
          !Take(f, "leadout", &s.leadOutStart, kMinLba, kMaxLba) ||
          !Take(f, "leadoutlength", &s.leadOutLength, 0, 100000) ||
          !Take(f, "disctype", &s.discType, 0, 255))
        return fail(where + ": bad session line");
      result.sessions.push_back(s);
    } else if (keyword == "track") {
      TrackRecord t;
      int mode = 0;
      // The mode is read as a number from 0 to 4 first and becomes a TrackMode only after that
      // check.
      if (!Take(f, "number", &t.number, 1, 99) || !Take(f, "session", &t.session, 1, 99) ||
          !Take(f, "mode", &mode, 0, 4) || !Take(f, "block", &t.blockSize, 1, 2352) ||
          !Take(f, "pregap", &t.pregapStart, kMinLba, kMaxLba) ||
          !Take(f, "start", &t.start, kMinLba, kMaxLba) ||
          !Take(f, "datastart", &t.dataStart, kMinLba, kMaxLba) ||
          !Take(f, "length", &t.length, 0, kMaxLba) || !Take(f, "runout", &t.runOut, 0, kMaxLba) ||
          !Take(f, "reserved", &t.reserved, 0, kMaxLba) || !TakeBool(f, "closed", &t.closed) ||
          !TakeBool(f, "copy", &t.copyPermitted) || !TakeBool(f, "emphasis", &t.preEmphasis) ||
          !TakeBool(f, "four", &t.fourChannel) || !TakeBool(f, "incremental", &t.incremental))
        return fail(where + ": bad track line");
      t.mode = static_cast<TrackMode>(mode);
      if (t.blockSize != UserBlockSize(t.mode))
        return fail(where + ": block size does not fit mode");
      // Medium subtracts these positions as unsigned block counts, so a track out of this order
      // would get an enormous length.
      if (t.pregapStart > t.dataStart || t.dataStart > t.start)
        return fail(where + ": track positions out of order");
      t.isrc = Text(f, "isrc");
      // Needs t.start, which the first index point is compared with, so it must follow the Take
      // calls above.
      if (!ParseIndexes(Text(f, "indexes"), t, &t.indexes))
        return fail(where + ": bad index points");
      // Numbers must rise from line to line, which also refuses duplicates; gaps are allowed.
      // Medium takes the last track's number plus one for the next track.
      if (!result.tracks.empty() && result.tracks.back().number >= t.number)
        return fail(where + ": tracks out of order");
      result.tracks.push_back(t);
    } else if (keyword == "pma") {
      PmaRecord p;
      if (!Take(f, "track", &p.track, 1, 99) || !Take(f, "control", &p.control, 0, 15) ||
          !Take(f, "start", &p.start, kMinLba, kMaxLba) ||
          !Take(f, "end", &p.end, kMinLba, kMaxLba))
        return fail(where + ": bad pma line");
      result.pma.push_back(p);
    }  // unknown keywords are left for later versions
  }
  // Without this check a file holding little more than the magic line would load as a disc with
  // default values.
  if (!sawDisc) return fail("medium file without a disc line");
  // Checked after the loop because session lines may follow the tracks that name them. With 2
  // sessions, a track in session 3 is refused.
  for (const TrackRecord& t : result.tracks) {
    if (t.session > static_cast<int>(result.sessions.size()))
      return fail("track " + std::to_string(t.number) + " names a missing session");
  }
  *info = std::move(result);
  return true;
}

// Hands the text to the file layer in one call, so callers never write the metadata piece by
// piece.
bool ReplaceFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  return Files().ReplaceWhole(path, text, error);
}

bool ReadWholeFile(const std::string& path, std::string* text) {
  return Files().ReadWhole(path, text);
}

}  // namespace dwemu::detail
