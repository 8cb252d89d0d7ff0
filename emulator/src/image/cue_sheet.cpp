// The cue sheet parser: one statement a line, keywords in any case, names in double quotes.
#include "image/cue_sheet.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "image/image_files.h"

namespace dwemu::image {
namespace {

// The lambda takes unsigned char because toupper is undefined for most negative values, which a
// plain char may hold in UTF-8 text.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Splits a line into words; a double-quoted word may hold spaces.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    if (at >= line.size()) break;
    std::string word;
    if (line[at] == '"') {
      // An unclosed quote takes the rest of the line. A pair of quotes with nothing between gives
      // an empty word, and text right after a closing quote starts a new word, so "a"b splits into
      // a and b.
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

// A track mode the parser accepts and the bytes one block of it takes in the file.
struct ModeInfo {
  const char* name;
  std::uint32_t fileBlock;
};
constexpr ModeInfo kModes[] = {
    {"AUDIO", 2352},      {"MODE1/2048", 2048}, {"MODE1/2352", 2352},
    {"MODE2/2336", 2336}, {"MODE2/2352", 2352},
};

// Expects 12 characters, the first five digits or capital letters and the other seven digits.
// Lower-case letters fail, as the caller does not change the case first.
bool ValidIsrc(const std::string& isrc) {
  if (isrc.size() != 12) return false;
  for (std::size_t i = 0; i < 12; ++i) {
    const unsigned char c = static_cast<unsigned char>(isrc[i]);
    if (i < 5 ? !(std::isdigit(c) || std::isupper(c)) : !std::isdigit(c)) return false;
  }
  return true;
}

// Statements that describe the disc for players (CD-TEXT and the like) and do not change where
// anything lies.
bool Ignored(const std::string& keyword) {
  static const char* const kIgnored[] = {
      "REM",        "TITLE",   "PERFORMER", "SONGWRITER", "COMPOSER",  "ARRANGER",  "MESSAGE",
      "CDTEXTFILE", "DISC_ID", "GENRE",     "UPC_EAN",    "TOC_INFO1", "TOC_INFO2", "SIZE_INFO"};
  return std::find(std::begin(kIgnored), std::end(kIgnored), keyword) != std::end(kIgnored);
}

}  // namespace

// Reads the sheet line by line and applies each statement to the newest file or track, so order
// matters: FILE before TRACK, TRACK before its INDEX, gap, flag and ISRC lines. The sheet is
// emptied at the start and, when a later line fails, keeps what earlier lines put in.
bool ParseCueSheet(const std::string& input, const std::string& baseDir, CueSheet* sheet,
                   std::string* error) {
  *sheet = CueSheet();
  std::string text = input;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // byte order mark
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  // Captures lineNumber by reference, so the message names the line being read at the time of the
  // fault.
  auto fault = [&](const std::string& what) {
    return Fail(error, "cue sheet line " + std::to_string(lineNumber) + ": " + what);
  };
  while (std::getline(lines, line)) {
    ++lineNumber;
    // getline strips only the newline, so a line ending in CR LF still carries the CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    const std::string keyword = Upper(words[0]);
    // Looked up anew for each line, because adding a track may move the vector's elements and
    // leave an old pointer dangling.
    CueTrack* track = sheet->tracks.empty() ? nullptr : &sheet->tracks.back();

    if (Ignored(keyword)) continue;
    if (keyword == "CATALOG") {
      if (words.size() != 2 || words[1].size() != 13 ||
          !std::all_of(words[1].begin(), words[1].end(),
                       [](unsigned char c) { return std::isdigit(c); }))
        return fault("CATALOG needs 13 digits");
      sheet->catalog = words[1];
    } else if (keyword == "FILE") {
      if (words.size() < 3) return fault("FILE needs a name and a type");
      const std::string type = Upper(words.back());
      CueFile file;
      if (type == "BINARY")
        file.type = CueFileType::Binary;
      else if (type == "MOTOROLA")
        file.type = CueFileType::Motorola;
      else if (type == "WAVE")
        file.type = CueFileType::Wave;
      else
        return fault("file type " + words.back() + " is not supported");
      // An unquoted name with spaces comes apart into several words: join them again.
      std::string name = words[1];
      // FILE my disc.bin BINARY arrives as four words; the loop stops before the last, the type,
      // and rebuilds "my disc.bin".
      for (std::size_t i = 2; i + 1 < words.size(); ++i) name += " " + words[i];
      if (name.empty()) return fault("FILE names no file");
      const std::filesystem::path path(name);
      file.path =
          path.is_absolute() ? path.string() : (std::filesystem::path(baseDir) / path).string();
      sheet->files.push_back(file);
    } else if (keyword == "TRACK") {
      if (sheet->files.empty()) return fault("TRACK before any FILE");
      if (words.size() != 3) return fault("TRACK needs a number and a mode");
      CueTrack next;
      try {
        next.number = std::stoi(words[1]);
      } catch (...) {
        return fault("bad track number " + words[1]);
      }
      // Numbers must rise but may skip, and the first may be any from 1 to 99.
      if (next.number < 1 || next.number > 99 || (track && next.number <= track->number))
        return fault("track number " + words[1] + " out of order");
      next.mode = Upper(words[2]);
      const auto mode = std::find_if(std::begin(kModes), std::end(kModes),
                                     [&](const ModeInfo& m) { return next.mode == m.name; });
      if (mode == std::end(kModes)) return fault("track mode " + words[2] + " is not supported");
      next.fileBlock = mode->fileBlock;
      next.file = sheet->files.size() - 1;
      if (sheet->files[next.file].type != CueFileType::Binary && next.mode != "AUDIO")
        return fault("a data track must come from a BINARY file");
      // A track is checked for its INDEX 01 when the next one begins; the last track gets the same
      // test after the loop.
      if (track && track->index1 < 0)
        return fault("track " + std::to_string(track->number) + " has no INDEX 01");
      sheet->tracks.push_back(next);
    } else if (keyword == "INDEX") {
      if (!track) return fault("INDEX outside a track");
      std::int64_t frame = 0;
      if (words.size() != 3 || !ParseMsf(words[2], &frame)) return fault("bad INDEX");
      // Stays -1 when stoi throws, so the range test below reports that case too.
      int number = -1;
      try {
        number = std::stoi(words[1]);
      } catch (...) {
      }
      if (number < 0 || number > 99) return fault("bad index number " + words[1]);
      if (number == 0) {
        // A negative index1 means none was given yet. As INDEX 00 is refused once INDEX 01 is set,
        // the order test under INDEX 01 can rely on index0 being settled.
        if (track->index1 >= 0) return fault("INDEX 00 after INDEX 01");
        track->index0 = frame;
      } else if (number == 1) {
        // Equal positions pass, for a pre-gap of no blocks.
        if (track->index0 > frame) return fault("INDEX 01 before INDEX 00");
        track->index1 = frame;
      }
      // Higher indices mark places inside the track; the medium does not keep them.
    } else if (keyword == "PREGAP" || keyword == "POSTGAP") {
      if (!track) return fault(keyword + " outside a track");
      std::int64_t blocks = 0;
      if (words.size() != 2 || !ParseMsf(words[1], &blocks)) return fault("bad " + keyword);
      (keyword == "PREGAP" ? track->pregap : track->postgap) = blocks;
    } else if (keyword == "FLAGS") {
      if (!track) return fault("FLAGS outside a track");
      // A bare FLAGS line is accepted and sets nothing. SCMS and DATA are known but leave no mark
      // on the track. Flags add up over several lines: nothing here clears one set earlier.
      for (std::size_t i = 1; i < words.size(); ++i) {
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
      if (!track || words.size() != 2 || !ValidIsrc(words[1])) return fault("bad ISRC");
      track->isrc = words[1];
    } else {
      return fault("unknown statement " + words[0]);
    }
  }
  // Tested before back() is called below, which needs at least one track.
  if (sheet->tracks.empty()) return Fail(error, "the cue sheet describes no track");
  if (sheet->tracks.back().index1 < 0)
    return Fail(error, "track " + std::to_string(sheet->tracks.back().number) + " has no INDEX 01");
  return true;
}

}  // namespace dwemu::image
