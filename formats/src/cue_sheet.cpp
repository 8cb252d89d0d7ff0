// The cue sheet parser: one statement a line, keywords in any case, names in double quotes.
#include <algorithm>
#include <cctype>
#include <sstream>

#include "dwformats/sheet.h"
#include "sheet_text.h"

namespace dwformats {
namespace {

using detail::Upper;

// Splits a line into words; a double-quoted word may hold spaces.
std::vector<std::string> Words(const std::string& line) {
  // A quote opens a quoted word only where a word begins; inside an unquoted word it is an
  // ordinary character. An empty quoted word is kept, so TITLE "" gives two words.
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    if (at >= line.size()) break;
    std::string word;
    if (line[at] == '"') {
      // A quote left open takes the rest of the line, and at then moves to the line's end so that
      // the loop stops.
      const std::size_t close = line.find('"', at + 1);
      word = line.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
      at = close == std::string::npos ? line.size() : close + 1;
    } else {
      while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at])))
        word += line[at++];
    }
    words.push_back(word);
  }
  return words;
}

// Statements that change nothing on the disc.
bool Ignored(const std::string& keyword) {
  // The comparison is exact, so the keyword must already be in upper case.
  static const char* const kIgnored[] = {"REM",       "DISC_ID",   "GENRE",    "UPC_EAN",
                                         "TOC_INFO1", "TOC_INFO2", "SIZE_INFO"};
  return std::find(std::begin(kIgnored), std::end(kIgnored), keyword) != std::end(kIgnored);
}

// The CD-TEXT field a keyword names, or nullptr.
std::string* TextField(SheetText& text, const std::string& keyword) {
  if (keyword == "TITLE") return &text.title;
  if (keyword == "PERFORMER") return &text.performer;
  if (keyword == "SONGWRITER") return &text.songwriter;
  if (keyword == "COMPOSER") return &text.composer;
  if (keyword == "ARRANGER") return &text.arranger;
  if (keyword == "MESSAGE") return &text.message;
  return nullptr;
}

// The limit of three digits keeps std::stoi from overflowing. Callers check the range themselves;
// on failure *number stays as it was.
bool ParseNumber(const std::string& word, int* number) {
  if (word.empty() || word.size() > 3 ||
      !std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isdigit(c); }))
    return false;
  *number = std::stoi(word);
  return true;
}

}  // namespace

// Runs as a state machine over the lines: a statement applies to the last FILE or TRACK read
// before it. The sheet is cleared first, so after a failure it holds whatever was read before the
// fault.
bool ParseCueSheet(const std::string& input, const std::string& baseDir, Sheet* sheet,
                   std::string* error) {
  *sheet = Sheet();
  std::string text = input;
  // Left in place, the mark would stick to the first keyword and make it an unknown statement.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // byte order mark
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  // Captures lineNumber by reference, so each message names the line being read at that moment;
  // the false it returns is passed straight on.
  auto fault = [&](const std::string& what) {
    return detail::LineFault(error, "cue sheet", lineNumber, what);
  };
  while (std::getline(lines, line)) {
    ++lineNumber;
    // Words would drop the carriage return as a blank, except after an unclosed quote, which takes
    // everything up to the line's end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    const std::string keyword = Upper(words[0]);
    // Fetched again for each line, because adding a track may move the vector's elements.
    SheetTrack* track = sheet->tracks.empty() ? nullptr : &sheet->tracks.back();

    if (Ignored(keyword)) continue;
    // Before the first TRACK these fields describe the disc, afterwards the current track.
    if (std::string* field = TextField(track ? track->text : sheet->text, keyword)) {
      *field = words.size() > 1 ? words[1] : std::string();
      // Unquoted text is joined with single spaces, so runs of blanks in it shrink to one.
      for (std::size_t i = 2; i < words.size(); ++i) *field += " " + words[i];
    } else if (keyword == "CATALOG") {
      if (words.size() != 2 || !detail::ValidCatalog(words[1]))
        return fault("CATALOG needs 13 digits");
      sheet->catalog = words[1];
    } else if (keyword == "CDTEXTFILE") {
      if (words.size() != 2 || words[1].empty()) return fault("CDTEXTFILE needs a file name");
      sheet->cdTextFile = ResolveSheetPath(words[1], baseDir);
    } else if (keyword == "FILE") {
      if (words.size() < 3) return fault("FILE needs a name and a type");
      // The type is the last word, however many words an unquoted name came apart into.
      const std::string type = Upper(words.back());
      SheetFile file;
      file.line = lineNumber;
      if (type == "BINARY")
        file.type = SheetFileType::Binary;
      else if (type == "MOTOROLA")
        file.type = SheetFileType::Motorola;
      else if (type == "WAVE" || type == "AIFF" || type == "FLAC")
        file.type = SheetFileType::Wave;
      else if (type == "MP3")
        file.type = SheetFileType::Mp3;
      else
        return fault("file type " + words.back() + " is not supported");
      // An unquoted name with spaces comes apart into several words: join them again.
      std::string name = words[1];
      // FILE My Disc.bin BINARY gives four words; the loop adds words[2] to "My" and stops before
      // the type, leaving "My Disc.bin".
      for (std::size_t i = 2; i + 1 < words.size(); ++i) name += " " + words[i];
      if (name.empty()) return fault("FILE names no file");
      file.path = ResolveSheetPath(name, baseDir);
      sheet->files.push_back(file);
    } else if (keyword == "TRACK") {
      if (sheet->files.empty()) return fault("TRACK before any FILE");
      if (words.size() != 3) return fault("TRACK needs a number and a mode");
      SheetTrack next;
      next.line = lineNumber;
      if (!ParseNumber(words[1], &next.number)) return fault("bad track number " + words[1]);
      // Numbers must rise but may leave gaps, and the first may be anything from 1 to 99.
      if (next.number < 1 || next.number > 99 || (track && next.number <= track->number))
        return fault("track number " + words[1] + " out of order");
      next.mode = Upper(words[2]);
      next.fileBlock = detail::FileBlockOfMode(next.mode);
      if (next.fileBlock == 0) return fault("track mode " + words[2] + " is not supported");
      next.file = sheet->files.size() - 1;
      // The other file types hold audio samples, so only a BINARY file can supply the blocks of a
      // data track.
      if (sheet->files[next.file].type != SheetFileType::Binary && !next.Audio())
        return fault("a data track must come from a BINARY file");
      // A track is known to be complete only when the next one begins; the last track gets the
      // same check after the loop.
      if (track && track->index1 < 0)
        return fault("track " + std::to_string(track->number) + " has no INDEX 01");
      sheet->tracks.push_back(next);
    } else if (keyword == "INDEX") {
      if (!track) return fault("INDEX outside a track");
      std::int64_t frame = 0;
      if (words.size() != 3 || !ParseMsf(words[2], &frame)) return fault("bad INDEX");
      int number = -1;
      // ParseNumber lets three digits through, so the upper limit is tested here.
      if (!ParseNumber(words[1], &number) || number > 99)
        return fault("bad index number " + words[1]);
      if (number == 0) {
        if (track->index1 >= 0) return fault("INDEX 00 after INDEX 01");
        track->index0 = frame;
      } else if (number == 1) {
        // An absent INDEX 00 is -1 and passes this test; equal positions pass too.
        if (track->index0 > frame) return fault("INDEX 01 before INDEX 00");
        track->index1 = frame;
      } else {
        // INDEX 02 is stored as indexes[0], so the next number is the size plus 2: with 02 and 03
        // stored, only 04 is accepted. Its position must lie strictly after the previous index.
        const std::int64_t previous =
            track->indexes.empty() ? track->index1 : track->indexes.back();
        if (track->index1 < 0 || number != static_cast<int>(track->indexes.size()) + 2 ||
            frame <= previous)
          return fault("INDEX " + words[1] + " out of order");
        track->indexes.push_back(frame);
      }
    } else if (keyword == "PREGAP" || keyword == "POSTGAP") {
      if (!track) return fault(keyword + " outside a track");
      std::int64_t blocks = 0;
      // PREGAP 00:02:00 gives 2 * 75 = 150 blocks.
      if (words.size() != 2 || !ParseMsf(words[1], &blocks)) return fault("bad " + keyword);
      (keyword == "PREGAP" ? track->pregap : track->postgap) = blocks;
    } else if (keyword == "FLAGS") {
      if (!track) return fault("FLAGS outside a track");
      for (std::size_t i = 1; i < words.size(); ++i) {
        // SCMS and DATA are accepted but set nothing in the track.
        const std::string flag = Upper(words[i]);
        if (flag == "DCP")
          track->copyPermitted = true;
        else if (flag == "PRE")
          track->preEmphasis = true;
        else if (flag == "4CH")
          track->fourChannel = true;
        else if (flag != "SCMS" && flag != "DATA")
          return fault("unknown flag " + words[i]);
      }
    } else if (keyword == "ISRC") {
      // The code is not upper-cased first, so one with lower-case letters is refused.
      if (!track || words.size() != 2 || !detail::ValidIsrc(words[1])) return fault("bad ISRC");
      track->isrc = words[1];
    } else {
      return fault("unknown statement " + words[0]);
    }
  }
  // This fault belongs to no single line, so the message carries no line number.
  if (sheet->tracks.empty()) {
    if (error) *error = "the cue sheet describes no track";
    return false;
  }
  if (sheet->tracks.back().index1 < 0)
    return detail::LineFault(
        error, "cue sheet", sheet->tracks.back().line,
        "track " + std::to_string(sheet->tracks.back().number) + " has no INDEX 01");
  return true;
}

}  // namespace dwformats
