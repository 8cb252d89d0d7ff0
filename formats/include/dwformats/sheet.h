// A disc described by a cue sheet or a toc file: the files it names and the tracks cut from
// them, in one model for both kinds of description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dwformats {

enum class SheetFileType {
  Binary,    // raw blocks; audio samples little-endian
  Motorola,  // raw audio samples big-endian
  Wave,      // a WAV or any other audio file the decoder reads (FLAC, Ogg, Opus, AIFF, ...)
  Mp3,       // an MP3 file, decoded like Wave
};

struct SheetFile {
  std::string path;  // as resolved against the sheet's folder
  SheetFileType type = SheetFileType::Binary;
  int line = 0;  // line of the sheet that names it, for messages
};

// CD-TEXT of the disc or of one track (block 0), as the sheet gives it.
struct SheetText {
  std::string title, performer, songwriter, composer, arranger, message;
  bool Empty() const {
    return title.empty() && performer.empty() && songwriter.empty() && composer.empty() &&
           arranger.empty() && message.empty();
  }
};

struct SheetTrack {
  int number = 0;
  int line = 0;                 // line of the sheet where the track begins, for messages
  std::size_t file = 0;         // index into Sheet::files
  std::string mode;             // "AUDIO", "MODE1/2048", "MODE1/2352", "MODE2/2336", "MODE2/2352"
  std::uint32_t fileBlock = 0;  // bytes a block takes in the file
  std::int64_t index0 = -1;     // block of INDEX 00 in the file, -1 when absent
  std::int64_t index1 = -1;     // block of INDEX 01 in the file
  std::vector<std::int64_t> indexes;  // blocks of INDEX 02 and up in the file
  // When >= 0, the track's positions count from this byte of its file (a toc file's #offset);
  // when -1, they count from the file's start in the block sizes of the file's earlier tracks.
  std::int64_t byteOffset = -1;
  // Blocks the track takes in the file from FirstFrame(); -1: up to the next track of the same
  // file, or to the file's end.
  std::int64_t length = -1;
  std::int64_t pregap = 0;   // PREGAP blocks (silence, not in the file)
  std::int64_t postgap = 0;  // POSTGAP blocks (silence, not in the file)
  bool copyPermitted = false;
  bool preEmphasis = false;
  bool fourChannel = false;
  std::string isrc;
  SheetText text;

  std::int64_t FirstFrame() const { return index0 >= 0 ? index0 : index1; }
  bool Audio() const { return mode == "AUDIO"; }
};

struct Sheet {
  std::string catalog;     // the disc's media catalogue number, 13 digits, or empty
  std::string cdTextFile;  // CDTEXTFILE, resolved like a FILE, or empty
  SheetText text;          // the disc's CD-TEXT
  std::vector<SheetFile> files;
  std::vector<SheetTrack> tracks;
};

// Positions in sheets are "MM:SS:FF" counts of blocks (75 a second) from a file's start.
// Parses one (minutes may exceed 99); false for anything else.
bool ParseMsf(const std::string& text, std::int64_t* blocks);
// The "MM:SS:FF" of a count of blocks.
std::string BlocksAsMsf(std::int64_t blocks);

// A FILE name as the sheet in baseDir means it: relative names lie in the sheet's folder,
// absolute ones stay as they are. The name is only ever used as a path to open, never handed
// to a shell.
std::string ResolveSheetPath(const std::string& name, const std::string& baseDir);

// Parses the text of a cue sheet or a toc file whose folder is baseDir. Each reports the line
// of the first fault in *error ("cue sheet line 4: ..." / "toc file line 4: ...").
bool ParseCueSheet(const std::string& text, const std::string& baseDir, Sheet* sheet,
                   std::string* error);
bool ParseTocFile(const std::string& text, const std::string& baseDir, Sheet* sheet,
                  std::string* error);
// By the name's extension: ".toc" is a toc file, anything else a cue sheet.
bool ParseSheet(const std::string& text, const std::string& sheetPath, Sheet* sheet,
                std::string* error);

}  // namespace dwformats
