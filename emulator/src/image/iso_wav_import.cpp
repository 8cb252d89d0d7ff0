// Pressing a medium from an ISO 9660 image and WAV files.
#include "dwemu/image_io.h"
#include "image/image_files.h"
#include "image/press_plan.h"
#include "image/wav_reader.h"

namespace dwemu {

// Lays an optional ISO image and then the WAV files one after another as tracks of a single
// session, and hands the plan to PressMedium. The place lambda numbers each track and moves cursor
// to that track's end, so the order of calls is the order on the disc. Only sizes and WAV headers
// are read here; the blocks themselves are read while pressing.
std::unique_ptr<Medium> ImportIsoAndWav(const std::string& isoPath,
                                        const std::vector<std::string>& wavPaths,
                                        const std::string& mediumDir, const PressLayout& layout,
                                        std::string* error) {
  using namespace image;
  std::vector<PressedTrack> plan;
  std::int64_t cursor = 0;
  auto place = [&](PressedTrack t, TrackMode mode, std::uint64_t blocks) {
    TrackRecord& r = t.record;
    r.number = static_cast<int>(plan.size()) + 1;
    r.session = 1;
    r.mode = mode;
    r.blockSize = UserBlockSize(mode);
    r.closed = true;
    if (plan.empty()) {
      r.pregapStart = kFirstPregapLba;
      r.start = 0;
    } else {
      // The gap runs from the end of the track before: with cursor at 1000 and gapBlocks at 150,
      // the pre-gap starts at 1000 and the track at 1150. gapBlocks has no effect on the first
      // track.
      r.pregapStart = static_cast<std::int32_t>(cursor);
      r.start = static_cast<std::int32_t>(cursor + layout.gapBlocks);
    }
    r.dataStart = r.start;  // the gap holds no data: it reads as zeros or silence
    r.length = static_cast<std::uint32_t>(blocks);
    cursor = r.End();
    plan.push_back(t);
  };

  if (!isoPath.empty()) {
    File iso = File::OpenForReading(isoPath, error);
    if (!iso.IsOpen()) return nullptr;
    PressedTrack t;
    t.path = isoPath;
    t.available = iso.Size();
    t.fileBlock = 2048;
    if (t.available == 0) {
      Fail(error, isoPath + " is empty");
      return nullptr;
    }
    // Rounds up, so 2049 bytes take 2 blocks; PressMedium fills the rest of the last one with
    // zeros.
    place(t, TrackMode::Mode1, (t.available + 2047) / 2048);
  }
  for (const std::string& wav : wavPaths) {
    WavLayout wavLayout;
    if (!ReadWavLayout(wav, &wavLayout, error)) return nullptr;
    if (wavLayout.dataSize == 0) {
      Fail(error, wav + " holds no samples");
      return nullptr;
    }
    PressedTrack t;
    t.path = wav;
    t.offset = wavLayout.dataOffset;
    t.available = wavLayout.dataSize;
    t.fileBlock = 2352;
    place(t, TrackMode::Audio, (wavLayout.dataSize + 2351) / 2352);
  }
  if (plan.size() > 99) {
    Fail(error, "a disc holds at most 99 tracks");
    return nullptr;
  }
  // At 75 blocks a second the limit is 450000 blocks, and a cursor of exactly that passes.
  if (cursor > 100LL * 60 * 75) {
    Fail(error, "the tracks run past 100 minutes");
    return nullptr;
  }
  // With neither an ISO nor a WAV the plan is empty, and PressMedium reports that.
  return PressMedium(plan, std::string(), mediumDir, error);
}

}  // namespace dwemu
