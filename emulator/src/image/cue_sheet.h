// Reading a cue sheet into tracks and the files that hold them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dwemu::image {

enum class CueFileType { Binary, Motorola, Wave };

struct CueFile {
  std::string path;  // as resolved against the cue sheet's folder
  CueFileType type = CueFileType::Binary;
};

struct CueTrack {
  int number = 0;
  std::size_t file = 0;         // index into CueSheet::files
  std::string mode;             // "AUDIO", "MODE1/2352", ...
  std::uint32_t fileBlock = 0;  // bytes a block takes in the file
  std::int64_t index0 = -1;     // frame of INDEX 00 in the file, -1 when absent
  std::int64_t index1 = -1;     // frame of INDEX 01 in the file
  std::int64_t pregap = 0;      // PREGAP blocks (not in the file)
  std::int64_t postgap = 0;     // POSTGAP blocks (not in the file)
  bool copyPermitted = false;
  bool preEmphasis = false;
  bool fourChannel = false;
  std::string isrc;

  std::int64_t FirstFrame() const { return index0 >= 0 ? index0 : index1; }
};

struct CueSheet {
  std::string catalog;
  std::vector<CueFile> files;
  std::vector<CueTrack> tracks;
};

// Parses the text of a cue sheet whose folder is baseDir. Reports the line of the first fault.
bool ParseCueSheet(const std::string& text, const std::string& baseDir, CueSheet* sheet,
                   std::string* error);

}  // namespace dwemu::image
