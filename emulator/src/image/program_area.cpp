// Planning and writing the raw sector file of a single-session disc.
#include "image/program_area.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "dwemu/sectors.h"
#include "image/image_files.h"

namespace dwemu::image {

// Decides which blocks of a single-session disc go into a raw image, then writes them in that
// order. PlanProgramArea turns the track list into adjoining spans, and WriteRawSectors walks
// these, building a raw sector from the user data of each block. The spans point into info.tracks,
// so that MediumInfo must outlive the ProgramArea and its track list must not change.
bool PlanProgramArea(const MediumInfo& info, ProgramArea* area, std::string* error) {
  if (info.tracks.empty()) return Fail(error, "the disc is blank");
  if (info.sessions.size() > 1)
    return Fail(error, "a raw image holds a single session; this disc has " +
                           std::to_string(info.sessions.size()));
  *area = ProgramArea();
  const TrackRecord& firstTrack = info.tracks.front();
  // A pre-gap from -150 to 0 is left out and the file starts at block 0; one that starts at block
  // 0 or later is kept.
  area->first = firstTrack.pregapStart < 0 ? firstTrack.start : firstTrack.pregapStart;
  for (std::size_t i = 0; i < info.tracks.size(); ++i) {
    const TrackRecord& track = info.tracks[i];
    TrackSpan span;
    span.track = &track;
    span.first = i == 0 ? area->first : track.pregapStart;
    span.end = track.End();
    if (!area->spans.empty()) {
      TrackSpan& previous = area->spans.back();
      if (previous.end > span.first)
        return Fail(error, "track " + std::to_string(track.number) + " overlaps track " +
                               std::to_string(previous.track->number));
      // Stretches the earlier span over a gap: if it ended at 1000 and this track begins at 1010,
      // it now ends at 1010. FileOffset relies on there being no holes.
      previous.end = span.first;
    }
    if (span.end <= span.first && track.length == 0)
      return Fail(error, "track " + std::to_string(track.number) + " holds no blocks");
    area->spans.push_back(span);
  }
  area->end = area->spans.back().end;
  return true;
}

bool WriteRawSectors(const Medium& medium, const ProgramArea& area, const std::string& path,
                     std::string* error) {
  File file = File::Create(path, error);
  if (!file.IsOpen()) return false;
  constexpr std::size_t kBatch = 64;
  std::vector<std::uint8_t> batch(kBatch * kRawSectorSize);
  std::vector<std::uint8_t> user(kRawSectorSize);
  std::size_t filled = 0;
  std::uint64_t offset = 0;
  // Writes the filled part of the batch and moves offset on only after success. 130 blocks go out
  // as 64, 64 and 2; an empty batch counts as success, so the closing call is harmless when the
  // total divides by 64.
  auto flush = [&]() {
    if (filled == 0) return true;
    if (!file.WriteAt(batch.data(), filled * kRawSectorSize, offset)) return false;
    offset += filled * kRawSectorSize;
    filled = 0;
    return true;
  };
  for (const TrackSpan& span : area.spans) {
    const TrackRecord& track = *span.track;
    const auto mode = static_cast<std::uint8_t>(track.mode);
    for (std::int32_t lba = span.first; lba < span.end; ++lba) {
      // Run-out and link blocks hold no user data; they go out as sectors of the track's mode
      // with zero user bytes, which is what a reader of such a block sees.
      if (!medium.ReadUserBlock(lba, user.data(), track.blockSize))
        std::fill(user.begin(), user.begin() + track.blockSize, 0);
      SynthesizeRawSector(lba, mode, user.data(), track.blockSize,
                          batch.data() + filled * kRawSectorSize);
      if (++filled == kBatch && !flush())
        return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
    }
  }
  // The last partial batch must be written before the file is closed.
  if (!flush() || !file.Close())
    return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
  return true;
}

}  // namespace dwemu::image
