// Pressing a medium from a cue sheet and the files it names.
#include <algorithm>
#include <filesystem>

#include "dwemu/image_io.h"
#include "dwformats/sheet.h"
#include "image/image_files.h"
#include "image/press_plan.h"
#include "image/wav_reader.h"

namespace dwemu {
namespace {

using namespace image;
using dwformats::Sheet;
using dwformats::SheetFile;
using dwformats::SheetFileType;
using dwformats::SheetTrack;

constexpr std::uint64_t kMaxCueSheetBytes = 1 << 20;
// 100 minutes at 75 blocks a second: 450000 blocks.
constexpr std::int64_t kMaxGapBlocks = 100LL * 60 * 75;

struct FileRegion {
  std::uint64_t base = 0;  // first byte of track data (after a WAV header)
  std::uint64_t size = 0;  // bytes of track data
};

bool ReadText(const std::string& path, std::string* text, std::string* error) {
  File file = File::OpenForReading(path, error);
  if (!file.IsOpen()) return false;
  const std::uint64_t size = file.Size();
  // Checked before the buffer is sized, so a disc image named by mistake is not loaded whole.
  if (size > kMaxCueSheetBytes) return Fail(error, path + " is too large for a cue sheet");
  text->assign(static_cast<std::size_t>(size), '\0');
  if (size && !file.ReadAt(text->data(), text->size(), 0))
    return Fail(error, "cannot read " + path);
  return true;
}

// For a WAV file the region is the data part that ReadWavLayout finds; other files count whole,
// from byte 0.
bool Region(const SheetFile& cueFile, FileRegion* region, std::string* error) {
  if (cueFile.type == SheetFileType::Wave) {
    WavLayout layout;
    if (!ReadWavLayout(cueFile.path, &layout, error)) return false;
    region->base = layout.dataOffset;
    region->size = layout.dataSize;
    return true;
  }
  File file = File::OpenForReading(cueFile.path, error);
  if (!file.IsOpen()) return false;
  region->base = 0;
  region->size = file.Size();
  return true;
}

// Mode 2 blocks keep their form when the whole track agrees on it (subheader copies equal, the
// submode's form bit the same everywhere); otherwise they stay formless, which keeps every byte.
bool DecideMode2Form(PressedTrack* track, std::string* error) {
  File file = File::OpenForReading(track->path, error);
  if (!file.IsOpen()) return false;
  bool allForm1 = true;
  bool allForm2 = true;
  // Stops as soon as both forms are ruled out, since later blocks cannot bring one back.
  for (std::uint64_t at = 0; at < track->available && (allForm1 || allForm2);
       at += track->fileBlock) {
    std::uint8_t subheader[8] = {};
    // A last block too short to hold its subheader, or a failed read, settles on the formless mode
    // instead of failing the import.
    if (at + track->skip + 8 > track->available ||
        !file.ReadAt(subheader, 8, track->offset + at + track->skip)) {
      allForm1 = allForm2 = false;
      break;
    }
    // Bytes 0 to 3 are one copy of the subheader and 4 to 7 the other; byte 2 is the submode.
    const bool copiesEqual = std::equal(subheader, subheader + 4, subheader + 4);
    const bool form2 = (subheader[2] & 0x20) != 0;
    allForm1 = allForm1 && copiesEqual && !form2;
    allForm2 = allForm2 && copiesEqual && form2;
  }
  track->record.mode = allForm1   ? TrackMode::Mode2Form1
                       : allForm2 ? TrackMode::Mode2Form2
                                  : TrackMode::Mode2;
  track->record.blockSize = UserBlockSize(track->record.mode);
  return true;
}

}  // namespace

// Works file by file in sheet order. Each file's tracks first get their start bytes, then become
// plan entries placed from cursor onward. PressMedium runs only once the whole plan stands, so a
// sheet refused here fails before any pressing.
std::unique_ptr<Medium> ImportCueImage(const std::string& cuePath, const std::string& mediumDir,
                                       std::string* error) {
  std::string text;
  Sheet sheet;
  const std::string baseDir = std::filesystem::path(cuePath).parent_path().string();
  if (!ReadText(cuePath, &text, error) || !dwformats::ParseCueSheet(text, baseDir, &sheet, error))
    return nullptr;
  // The medium is pressed from the bytes of raw and WAV files; compressed audio is not decoded.
  for (const SheetFile& file : sheet.files) {
    if (file.type == SheetFileType::Mp3) {
      Fail(error,
           "cue sheet line " + std::to_string(file.line) + ": file type MP3 is not supported");
      return nullptr;
    }
  }

  std::vector<PressedTrack> plan;
  std::int64_t cursor = 0;  // next free block
  for (std::size_t f = 0; f < sheet.files.size(); ++f) {
    FileRegion region;
    if (!Region(sheet.files[f], &region, error)) return nullptr;
    std::vector<const SheetTrack*> inFile;
    for (const SheetTrack& t : sheet.tracks)
      if (t.file == f) inFile.push_back(&t);

    // Positions in a file count blocks of the tracks before them, which may differ in size.
    std::vector<std::uint64_t> firstByte(inFile.size());
    for (std::size_t k = 0; k < inFile.size(); ++k) {
      if (k == 0) {
        firstByte[k] = region.base +
                       static_cast<std::uint64_t>(inFile[k]->FirstFrame()) * inFile[k]->fileBlock;
      } else {
        const SheetTrack& previous = *inFile[k - 1];
        if (inFile[k]->FirstFrame() < previous.index1) {
          Fail(error, "track " + std::to_string(inFile[k]->number) + " begins before track " +
                          std::to_string(previous.number) + " does");
          return nullptr;
        }
        // The distance counts in the previous track's blocks. If track 1 has 2048-byte blocks and
        // begins at byte 0, and track 2 has its first frame at 1000, track 2 begins at byte
        // 2048000 even when its own blocks hold 2352.
        firstByte[k] = firstByte[k - 1] +
                       static_cast<std::uint64_t>(inFile[k]->FirstFrame() - previous.FirstFrame()) *
                           previous.fileBlock;
      }
    }
    for (std::size_t k = 0; k < inFile.size(); ++k) {
      const SheetTrack& ct = *inFile[k];
      // A track runs to the start of the next one in the same file, the last to the end of the
      // region.
      const std::uint64_t endByte =
          k + 1 < inFile.size() ? firstByte[k + 1] : region.base + region.size;
      const std::string name = "track " + std::to_string(ct.number);
      // Must precede the subtraction below, which is unsigned and would wrap.
      if (firstByte[k] >= endByte) {
        Fail(error, name + " lies past the end of " + sheet.files[f].path);
        return nullptr;
      }
      const std::uint64_t bytes = endByte - firstByte[k];
      // Rounds up, so a trailing partial block counts as a whole one: 5000 bytes in 2048-byte
      // blocks make 3.
      const std::int64_t blocks =
          static_cast<std::int64_t>((bytes + ct.fileBlock - 1) / ct.fileBlock);
      // Blocks the file itself holds before INDEX 01, unlike ct.pregap, which takes room on the
      // disc but no bytes in the file.
      const std::int64_t filePregap = ct.index1 - ct.FirstFrame();
      if (ct.pregap > kMaxGapBlocks || ct.postgap > kMaxGapBlocks) {
        Fail(error, name + " has a gap longer than a disc");
        return nullptr;
      }
      // Keeps the unsigned length set below from being zero or wrapping.
      if (blocks <= filePregap) {
        Fail(error, name + " holds no blocks after its INDEX 01");
        return nullptr;
      }

      PressedTrack t;
      t.path = sheet.files[f].path;
      t.fileBlock = ct.fileBlock;
      t.swapSamples = sheet.files[f].type == SheetFileType::Motorola;
      // A raw 2352-byte data block opens with 12 sync bytes and a 4-byte header; audio and the
      // shorter data blocks have neither.
      t.skip = ct.fileBlock == 2352 && ct.mode != "AUDIO" ? 16 : 0;
      TrackRecord& r = t.record;
      r.number = ct.number;
      r.session = 1;
      r.copyPermitted = ct.copyPermitted;
      r.preEmphasis = ct.preEmphasis;
      r.fourChannel = ct.fourChannel;
      r.isrc = ct.isrc;
      r.closed = true;
      std::int64_t skipBlocks = 0;
      if (plan.empty()) {
        // The first track starts at block 0 after the disc's 150-block pre-gap; pre-gap blocks
        // in the file beyond those 150 have no place on the disc.
        const std::int64_t kept = std::min<std::int64_t>(filePregap, 150);
        // With 200 pre-gap blocks in the file, 150 are kept, data starts at block -150 and the
        // first 50 are skipped by moving the offset; with none, data starts at 0.
        skipBlocks = filePregap - kept;
        r.pregapStart = kFirstPregapLba;
        r.dataStart = static_cast<std::int32_t>(-kept);
        r.start = 0;
      } else {
        // With cursor at 1000, a PREGAP of 150 and 75 file blocks before INDEX 01, the pre-gap
        // starts at 1000, the file's data at 1150 and the track at 1225.
        r.pregapStart = static_cast<std::int32_t>(cursor);
        r.dataStart = static_cast<std::int32_t>(cursor + ct.pregap);
        r.start = static_cast<std::int32_t>(r.dataStart + filePregap);
      }
      r.length = static_cast<std::uint32_t>(blocks - filePregap);
      r.runOut = static_cast<std::uint32_t>(ct.postgap);
      // Set before DecideMode2Form is called, which finds the blocks through path, offset,
      // available, skip and fileBlock.
      t.offset = firstByte[k] + static_cast<std::uint64_t>(skipBlocks) * ct.fileBlock;
      t.available = bytes - static_cast<std::uint64_t>(skipBlocks) * ct.fileBlock;
      if (ct.mode == "AUDIO")
        r.mode = TrackMode::Audio;
      else if (ct.mode.rfind("MODE1", 0) == 0)
        r.mode = TrackMode::Mode1;
      else if (!DecideMode2Form(&t, error))
        return nullptr;
      r.blockSize = UserBlockSize(r.mode);
      cursor = r.End();
      if (cursor > 100LL * 60 * 75) {
        Fail(error, "the tracks run past 100 minutes");
        return nullptr;
      }
      plan.push_back(t);
    }
  }
  return PressMedium(plan, sheet.catalog, mediumDir, error);
}

}  // namespace dwemu
