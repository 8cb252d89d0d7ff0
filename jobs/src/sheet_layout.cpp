// A layout from a cue sheet or a toc file: the sheet is parsed and measured against its files
// (nothing is written until every track is known to fit a layout), then each track is taken
// from its file or cut into a file of its own, and added as the layout's next track.
#include "dwjobs/sheet_layout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include "dwformats/decoded_audio.h"
#include "dwformats/sheet.h"
#include "dwjobs/add_sources.h"
#include "dwlayout.h"

namespace dwjobs {
namespace {

namespace fs = std::filesystem;
using dwformats::Sheet;
using dwformats::SheetFile;
using dwformats::SheetFileType;
using dwformats::SheetTrack;

constexpr std::uint64_t kMaxSheetBytes = 1 << 20;
constexpr std::uint32_t kAudioBlock = 2352;
constexpr std::uint32_t kFramesPerBlock = 588;
constexpr std::int64_t kDiscPregap = 150;
constexpr std::int64_t kMaxBlocks = 100LL * 60 * 75;  // longer than any disc

bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool Decoded(const SheetFile& file) {
  return file.type == SheetFileType::Wave || file.type == SheetFileType::Mp3;
}

// What a file of the sheet holds: bytes for raw files, CD frames for decoded ones.
struct MeasuredFile {
  std::uint64_t bytes = 0;
  std::uint64_t cdFrames = 0;
};

// A run of blocks of one layout track: silence, raw blocks of a file, or decoded CD frames.
struct Piece {
  enum Kind { Silence, Raw, DecodedFrames } kind = Silence;
  std::size_t file = 0;
  std::uint64_t start = 0;  // first byte (raw) or CD frame (decoded)
  std::int64_t blocks = 0;
  std::uint32_t fileBlock = kAudioBlock;  // bytes a block takes in the file (raw)
  std::uint32_t skip = 0;                 // bytes of each block before the kept ones (raw)
  std::uint32_t keep = kAudioBlock;       // bytes of each block kept (raw)
};

struct PlannedTrack {
  const SheetTrack* sheet = nullptr;
  bool audio = true;
  std::vector<Piece> pieces;
  std::string directSource;  // when the track is a whole file the layout takes as it is
  unsigned char dataMode = TM_MODE1;
  int preGap = ZEZ_PREGAP_DEFAULT;  // the layout's pre-gap, in blocks
  int preGapFrom = ZEZ_PREGAP_SILENCE;
  std::vector<std::uint32_t> indexPoints;  // from INDEX 01
};

bool ReadSheetText(const std::string& path, std::string* text, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open " + path);
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (text->size() > kMaxSheetBytes) return Fail(error, path + " is too large for a cue sheet");
  return true;
}

bool MeasureFile(const SheetFile& file, MeasuredFile* measured, std::string* error) {
  if (Decoded(file)) {
    dwformats::DecodedAudioFacts facts;
    std::string why;
    if (!dwformats::ReadDecodedAudioFacts(file.path, facts, &why))
      return Fail(error, "cannot decode " + file.path + (why.empty() ? "" : ": " + why));
    measured->cdFrames = facts.cdFrames;
    return true;
  }
  struct stat st {};
  if (::stat(file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return Fail(error, "cannot open " + file.path);
  measured->bytes = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool DirectAudioName(const std::string& path) {
  static const char* const kTaken[] = {".WAV", ".FLAC", ".OGG",  ".OGA", ".OPUS", ".MP3",
                                       ".AIF", ".AIFF", ".AIFC", ".AU",  ".W64"};
  const std::string ext = Upper(fs::path(path).extension().string());
  return std::find(std::begin(kTaken), std::end(kTaken), ext) != std::end(kTaken);
}

// Turns the sheet into tracks of pieces, checking what a layout can hold.
class Planner {
 public:
  Planner(const Sheet& sheet, std::vector<MeasuredFile> measured, SheetLayout* out)
      : sheet_(sheet), measured_(std::move(measured)), out_(*out) {}

  bool Plan(std::vector<PlannedTrack>* planned, eDiscMode* discMode, std::string* error) {
    if (!PlaceTracks(error)) return false;
    const std::size_t count = sheet_.tracks.size();
    for (std::size_t k = 0; k < count; ++k) {
      const SheetTrack& t = sheet_.tracks[k];
      const std::string name = "track " + std::to_string(t.number);
      if (t.fourChannel) return Fail(error, name + ": four-channel audio cannot be recorded");
      PlannedTrack p;
      p.sheet = &t;
      p.audio = t.Audio();
      const bool afterAudio = k > 0 && sheet_.tracks[k - 1].Audio();
      const std::int64_t inFile = t.index1 - t.FirstFrame();
      const std::int64_t gap = t.pregap + inFile;
      if (!p.audio) {
        p.dataMode = t.mode.rfind("MODE1", 0) == 0 ? TM_MODE1 : TM_MODE2;
        if (t.postgap > 0 || gap > 0)
          Note(name + ": the gaps of a data track are the ones the recorder writes");
        p.pieces.push_back(Range(k, t.index1, ownEnd_[k]));
      } else if (k > 0 && !afterAudio) {
        // After a data track the recorder writes the gap the standard asks for.
        if (gap > 0) Note(name + ": the gap after a data track is the one the recorder writes");
        p.pieces.push_back(Range(k, t.index1, ownEnd_[k]));
      } else if (inFile > 0 && (k > 0 || gap > kDiscPregap)) {
        // The pre-gap is the track's own first blocks: PREGAP silence, then the file's part
        // before INDEX 01.
        if (t.pregap > 0) p.pieces.push_back(SilenceOf(t.pregap));
        p.pieces.push_back(Range(k, t.FirstFrame(), ownEnd_[k]));
        p.preGap = static_cast<int>(gap);
        p.preGapFrom = ZEZ_PREGAP_SOURCE;
      } else {
        p.pieces.push_back(Range(k, t.index1, ownEnd_[k]));
        if (k == 0) {
          // Up to the disc's own 150 blocks before the first track, silent.
          if (inFile > 0)
            Note(name + ": its pre-gap in the file is recorded as the disc's silent pre-gap");
          if (t.pregap > kDiscPregap) {
            p.preGap = static_cast<int>(t.pregap);
            p.preGapFrom = ZEZ_PREGAP_SILENCE;
          }
        } else {
          // A sheet that gives no gap means none: gapless, as the sheet plays.
          p.preGap = static_cast<int>(t.pregap);
          p.preGapFrom = ZEZ_PREGAP_SILENCE;
        }
      }
      if (p.audio && t.postgap > 0) p.pieces.push_back(SilenceOf(t.postgap));
      if (p.audio)
        for (std::int64_t index : t.indexes)
          p.indexPoints.push_back(static_cast<std::uint32_t>(index - t.index1));
      std::int64_t blocks = 0;
      for (const Piece& piece : p.pieces) blocks += piece.blocks;
      if (blocks > kMaxBlocks || gap > kMaxBlocks)
        return Fail(error, name + " is longer than a disc");
      p.directSource = DirectSource(p);
      planned->push_back(p);
      NoteMetadata(t);
    }
    NoteDisc();
    return DiscMode(*planned, discMode, error);
  }

 private:
  void Note(const std::string& note) { out_.notes.push_back(note); }

  void NoteMetadata(const SheetTrack& t) {
    const std::string name = "track " + std::to_string(t.number);
    if (!t.text.composer.empty() || !t.text.arranger.empty() || !t.text.message.empty())
      Note(name + ": the layout keeps the CD-TEXT title, performer and songwriter only");
  }
  void NoteDisc() {
    if (!sheet_.text.composer.empty() || !sheet_.text.arranger.empty() ||
        !sheet_.text.message.empty())
      Note("the layout keeps the disc's CD-TEXT title, performer and songwriter only");
    if (!sheet_.cdTextFile.empty())
      Note("the CD-TEXT file " + sheet_.cdTextFile +
           " is not read; the sheet's own texts are kept");
  }

  static Piece SilenceOf(std::int64_t blocks) {
    Piece piece;
    piece.kind = Piece::Silence;
    piece.blocks = blocks;
    return piece;
  }

  // Where block b of track k lies in its file: a byte, or a CD frame of a decoded file.
  std::uint64_t Position(std::size_t k, std::int64_t b) const {
    const SheetTrack& t = sheet_.tracks[k];
    if (Decoded(sheet_.files[t.file])) return static_cast<std::uint64_t>(b) * kFramesPerBlock;
    return firstByte_[k] + static_cast<std::uint64_t>(b - t.FirstFrame()) * t.fileBlock;
  }

  Piece Range(std::size_t k, std::int64_t from, std::int64_t to) const {
    const SheetTrack& t = sheet_.tracks[k];
    Piece piece;
    piece.kind = Decoded(sheet_.files[t.file]) ? Piece::DecodedFrames : Piece::Raw;
    piece.file = t.file;
    piece.start = Position(k, from);
    piece.blocks = to - from;
    piece.fileBlock = t.fileBlock;
    piece.keep = t.Audio() ? kAudioBlock : t.mode.rfind("MODE1", 0) == 0 ? 2048 : 2336;
    piece.skip = t.fileBlock == 2352 && !t.Audio() ? 16 : 0;
    return piece;
  }

  // The first byte of each track in its file and the block its own part ends at.
  bool PlaceTracks(std::string* error) {
    const std::size_t count = sheet_.tracks.size();
    firstByte_.assign(count, 0);
    ownEnd_.assign(count, 0);
    for (std::size_t k = 0; k < count; ++k) {
      const SheetTrack& t = sheet_.tracks[k];
      const std::string name = "track " + std::to_string(t.number);
      const SheetFile& file = sheet_.files[t.file];
      const MeasuredFile& size = measured_[t.file];
      const bool sameFileAsPrevious = k > 0 && sheet_.tracks[k - 1].file == t.file;
      if (t.byteOffset >= 0) {
        firstByte_[k] = static_cast<std::uint64_t>(t.byteOffset) +
                        static_cast<std::uint64_t>(t.FirstFrame()) * t.fileBlock;
      } else if (!sameFileAsPrevious) {
        firstByte_[k] = static_cast<std::uint64_t>(t.FirstFrame()) * t.fileBlock;
      } else {
        const SheetTrack& previous = sheet_.tracks[k - 1];
        if (t.FirstFrame() < previous.index1)
          return Fail(error,
                      name + " begins before track " + std::to_string(previous.number) + " does");
        firstByte_[k] =
            firstByte_[k - 1] +
            static_cast<std::uint64_t>(t.FirstFrame() - previous.FirstFrame()) * previous.fileBlock;
      }
      // The file's end in this track's blocks (a last part block counts whole, padded).
      std::int64_t fileEnd = 0;
      if (Decoded(file)) {
        fileEnd =
            static_cast<std::int64_t>((size.cdFrames + kFramesPerBlock - 1) / kFramesPerBlock);
      } else if (size.bytes > firstByte_[k]) {
        fileEnd =
            t.FirstFrame() +
            static_cast<std::int64_t>((size.bytes - firstByte_[k] + t.fileBlock - 1) / t.fileBlock);
      }
      std::int64_t end = fileEnd;
      if (t.length >= 0) {
        end = t.FirstFrame() + t.length;
      } else if (k + 1 < count && sheet_.tracks[k + 1].file == t.file &&
                 sheet_.tracks[k + 1].byteOffset < 0) {
        end = sheet_.tracks[k + 1].FirstFrame();
        if (end < t.index1)
          return Fail(error, "track " + std::to_string(sheet_.tracks[k + 1].number) +
                                 " begins before track " + std::to_string(t.number) + " does");
      }
      if (t.FirstFrame() >= fileEnd || end > fileEnd)
        return Fail(error, name + " lies past the end of " + file.path);
      if (end <= t.index1) return Fail(error, name + " holds no blocks after its INDEX 01");
      ownEnd_[k] = end;
    }
    return true;
  }

  // A track taken from its file as it is: one piece that is the whole file, of a kind the
  // layout takes by its name.
  std::string DirectSource(const PlannedTrack& p) const {
    if (p.pieces.size() != 1) return "";
    const Piece& piece = p.pieces[0];
    const SheetFile& file = sheet_.files[piece.file];
    const MeasuredFile& size = measured_[piece.file];
    if (piece.start != 0) return "";
    if (piece.kind == Piece::DecodedFrames) {
      const bool whole =
          static_cast<std::uint64_t>(piece.blocks) * kFramesPerBlock >= size.cdFrames;
      return whole && DirectAudioName(file.path) ? file.path : "";
    }
    const bool whole = static_cast<std::uint64_t>(piece.blocks) * piece.fileBlock == size.bytes;
    const bool image = Upper(fs::path(file.path).extension().string()) == ".ISO";
    return whole && image && !p.audio && piece.skip == 0 ? file.path : "";
  }

  // The disc mode the tracks call for, or the reason no layout holds them.
  static bool DiscMode(const std::vector<PlannedTrack>& tracks, eDiscMode* mode,
                       std::string* error) {
    int data = 0, mode2 = 0;
    for (const PlannedTrack& p : tracks) {
      data += p.audio ? 0 : 1;
      mode2 += !p.audio && p.dataMode == TM_MODE2 ? 1 : 0;
    }
    if (data == 0) {
      *mode = DM_AUDIO;
      return true;
    }
    if (mode2 > 0) {
      *mode = DM_XA;
      return true;
    }
    if (data > 1)
      return Fail(error,
                  "a layout holds one MODE1 data track; the sheet has " + std::to_string(data));
    if (tracks[0].audio)
      return Fail(error, "track " + std::to_string(tracks[0].sheet->number) +
                             " is audio: a MODE1 data track must be the disc's first track");
    *mode = tracks.size() == 1 ? DM_CDROM : DM_MIXED;
    return true;
  }

  const Sheet& sheet_;
  std::vector<MeasuredFile> measured_;
  SheetLayout& out_;
  std::vector<std::uint64_t> firstByte_;
  std::vector<std::int64_t> ownEnd_;
};

// Reads the files of the sheet for the cut tracks: raw bytes at any place, decoded audio
// forward from where it was left (opened again to go back).
class SheetReader {
 public:
  explicit SheetReader(const Sheet& sheet) : sheet_(sheet) {}
  ~SheetReader() {
    for (auto& [file, fd] : raw_) ::close(fd);
  }

  // Fills bytes from a raw file at offset; past the file's end with zeros.
  bool ReadRaw(std::size_t file, std::uint64_t offset, std::uint8_t* out, std::size_t size,
               std::string* error) {
    auto it = raw_.find(file);
    if (it == raw_.end()) {
      const int fd = ::open(sheet_.files[file].path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return Fail(error, "cannot open " + sheet_.files[file].path);
      it = raw_.emplace(file, fd).first;
    }
    std::memset(out, 0, size);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got =
          ::pread(it->second, out + done, size - done, static_cast<off_t>(offset + done));
      if (got < 0) return Fail(error, "cannot read " + sheet_.files[file].path);
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

  // Fills frames CD frames from a decoded file, starting at frame; past its end with silence.
  bool ReadDecoded(std::size_t file, std::uint64_t frame, std::uint8_t* out, std::size_t frames,
                   std::string* error) {
    Cursor& cursor = decoded_[file];
    if (!cursor.audio || frame < cursor.at) {
      std::string why;
      cursor.audio = dwformats::DecodedAudio::Open(sheet_.files[file].path, &why);
      cursor.at = 0;
      if (!cursor.audio) return Fail(error, "cannot decode " + sheet_.files[file].path);
    }
    std::vector<std::uint8_t> skipped(4096 * dwformats::kCdFrameBytes);
    while (cursor.at < frame) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(4096, frame - cursor.at));
      const long got = cursor.audio->Read(skipped.data(), want);
      if (got <= 0) break;
      cursor.at += static_cast<std::uint64_t>(got);
    }
    std::memset(out, 0, frames * dwformats::kCdFrameBytes);
    std::size_t done = 0;
    while (cursor.at == frame + done && done < frames) {
      const long got = cursor.audio->Read(out + done * dwformats::kCdFrameBytes, frames - done);
      if (got < 0) return Fail(error, "cannot decode " + sheet_.files[file].path);
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
      cursor.at += static_cast<std::uint64_t>(got);
    }
    return true;
  }

 private:
  struct Cursor {
    std::unique_ptr<dwformats::DecodedAudio> audio;
    std::uint64_t at = 0;
  };
  const Sheet& sheet_;
  std::map<std::size_t, int> raw_;
  std::map<std::size_t, Cursor> decoded_;
};

void PutLe32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The 44-byte header of a CD audio WAV holding dataBytes.
std::vector<std::uint8_t> CdWavHeader(std::uint32_t dataBytes) {
  std::vector<std::uint8_t> h(44, 0);
  std::memcpy(&h[0], "RIFF", 4);
  PutLe32(&h[4], 36 + dataBytes);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  PutLe32(&h[16], 16);
  h[20] = 1;  // PCM
  h[22] = 2;  // channels
  PutLe32(&h[24], 44100);
  PutLe32(&h[28], 44100 * 4);
  h[32] = 4;
  h[34] = 16;
  std::memcpy(&h[36], "data", 4);
  PutLe32(&h[40], dataBytes);
  return h;
}

// Writes a planned track's pieces into path: a CD audio WAV or an image of user data blocks.
bool CutTrack(const PlannedTrack& p, const Sheet& sheet, SheetReader& reader,
              const std::string& path, std::string* error) {
  std::int64_t blocks = 0;
  for (const Piece& piece : p.pieces) blocks += piece.blocks;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return Fail(error, "cannot create " + path);
  if (p.audio) {
    const auto header = CdWavHeader(static_cast<std::uint32_t>(blocks * kAudioBlock));
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<long>(header.size()));
  }
  constexpr std::int64_t kBatch = 64;  // blocks a read handles
  std::vector<std::uint8_t> in(kBatch * 2352), kept(kBatch * 2352);
  for (const Piece& piece : p.pieces) {
    for (std::int64_t done = 0; done < piece.blocks; done += kBatch) {
      const std::int64_t n = std::min(kBatch, piece.blocks - done);
      std::size_t keptBytes = static_cast<std::size_t>(n) * piece.keep;
      if (piece.kind == Piece::Silence) {
        std::memset(kept.data(), 0, keptBytes);
      } else if (piece.kind == Piece::DecodedFrames) {
        if (!reader.ReadDecoded(piece.file,
                                piece.start + static_cast<std::uint64_t>(done) * kFramesPerBlock,
                                kept.data(), static_cast<std::size_t>(n) * kFramesPerBlock, error))
          return false;
      } else {
        const std::size_t bytes = static_cast<std::size_t>(n) * piece.fileBlock;
        if (!reader.ReadRaw(piece.file,
                            piece.start + static_cast<std::uint64_t>(done) * piece.fileBlock,
                            in.data(), bytes, error))
          return false;
        for (std::int64_t b = 0; b < n; ++b)
          std::memcpy(&kept[static_cast<std::size_t>(b) * piece.keep],
                      &in[static_cast<std::size_t>(b) * piece.fileBlock + piece.skip], piece.keep);
        if (sheet.files[piece.file].type == SheetFileType::Motorola)
          for (std::size_t i = 0; i + 1 < keptBytes; i += 2) std::swap(kept[i], kept[i + 1]);
      }
      out.write(reinterpret_cast<const char*>(kept.data()), static_cast<long>(keptBytes));
    }
  }
  out.close();
  if (!out) return Fail(error, "cannot write " + path);
  return true;
}

// The pre-gap, index points and ISRC of an added audio track.
bool SetMarks(int index, const PlannedTrack& p, const std::string& name, SheetLayout*,
              std::string* error) {
  if (p.preGap != ZEZ_PREGAP_DEFAULT && zezSetTrackPreGap(index, p.preGap, p.preGapFrom) != 0)
    return Fail(error, name + ": a pre-gap of " + std::to_string(p.preGap) +
                           " blocks is more than a track holds");
  if (!p.indexPoints.empty() && zezSetTrackIndexPoints(index, p.indexPoints.data(),
                                                       static_cast<int>(p.indexPoints.size())) != 0)
    return Fail(error, name + ": its index points do not lie inside the track");
  if (!p.sheet->isrc.empty() && zezSetTrackIsrc(index, p.sheet->isrc.c_str()) != 0)
    return Fail(error, name + ": bad ISRC " + p.sheet->isrc);
  return true;
}

// The sheet's title, performer and songwriter of a track or of the disc (ZEZ_DISC); the
// characters CD-TEXT cannot hold are noted.
bool SetCdText(int index, const dwformats::SheetText& text, const std::string& name,
               SheetLayout* layout, std::string* error) {
  const std::pair<eCdTextField, const std::string*> fields[] = {{CDT_TITLE, &text.title},
                                                                {CDT_PERFORMER, &text.performer},
                                                                {CDT_SONGWRITER, &text.songwriter}};
  for (const auto& [field, value] : fields) {
    if (value->empty()) continue;
    char lost[256] = "";
    const int result = zezSetCdText(index, field, value->c_str(), lost, sizeof lost);
    if (result == ZEZ_NOT_LATIN1)
      layout->notes.push_back(name + ": CD-TEXT holds ISO-8859-1 only; written as '?': " + lost);
    else if (result != 0)
      return Fail(error, name +
                             ": a CD-TEXT field holds at most 160 characters and no control "
                             "characters");
  }
  return true;
}

std::string TwoDigits(int number) {
  return std::string(1, static_cast<char>('0' + number / 10)) +
         static_cast<char>('0' + number % 10);
}

}  // namespace

bool IsSheetFile(const std::string& path) {
  const std::string ext = Upper(fs::path(path).extension().string());
  return ext == ".CUE" || ext == ".TOC";
}

bool LayoutFromSheet(const std::string& sheetPath, const std::string& cutFolder,
                     SheetLayout* layout, std::string* error) {
  *layout = SheetLayout();
  std::string text;
  Sheet sheet;
  if (!ReadSheetText(sheetPath, &text, error) ||
      !dwformats::ParseSheet(text, sheetPath, &sheet, error))
    return false;
  std::vector<MeasuredFile> measured(sheet.files.size());
  for (std::size_t f = 0; f < sheet.files.size(); ++f)
    if (!MeasureFile(sheet.files[f], &measured[f], error)) return false;

  std::vector<PlannedTrack> planned;
  eDiscMode discMode = DM_AUDIO;
  if (!Planner(sheet, std::move(measured), layout).Plan(&planned, &discMode, error)) return false;

  zezNew(discMode, 0);
  SheetReader reader(sheet);
  for (const PlannedTrack& p : planned) {
    std::string source = p.directSource;
    if (source.empty()) {
      std::error_code ec;
      fs::create_directories(cutFolder, ec);
      source = (fs::path(cutFolder) / (TwoDigits(p.sheet->number) + (p.audio ? ".wav" : ".iso")))
                   .string();
      if (!CutTrack(p, sheet, reader, source, error)) return false;
      layout->cutFiles.push_back(source);
    }
    const TrackAdded added = AddTrackFile(source);
    if (added.result != 0) {
      std::string reason = AddTrackErrorText(added.result, added.fromTyping);
      const std::size_t mark = reason.find("%1");
      if (mark != std::string::npos) reason.replace(mark, 2, source);
      return Fail(error, "track " + std::to_string(p.sheet->number) + ": " + reason);
    }
    const int index = zezGetTotalEntry() - 1;
    if (p.audio && p.sheet->preEmphasis) {
      char path[4096];
      _zezTrackProp_t record{};
      record.lpszSource = path;
      if (zezGetTrackProp(index, &record, sizeof path) == 0) {
        record.dwEmphasis = 1;
        zezSetTrackProp(index, &record);
      }
    }
    if (!p.audio) continue;
    if (p.sheet->copyPermitted) zezSetTrackCopy(index, 1);
    const std::string name = "track " + std::to_string(p.sheet->number);
    if (!SetMarks(index, p, name, layout, error) ||
        !SetCdText(index, p.sheet->text, name, layout, error))
      return false;
  }
  if (!sheet.catalog.empty() && zezSetCatalogNumber(sheet.catalog.c_str()) != 0)
    return Fail(error, "the catalogue number " + sheet.catalog + " is not 13 digits");
  if (!SetCdText(ZEZ_DISC, sheet.text, "the disc", layout, error)) return false;
  return true;
}

}  // namespace dwjobs
