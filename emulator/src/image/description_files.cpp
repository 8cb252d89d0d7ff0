// The text of the cue sheet and the cdrdao table of contents of a raw image.
#include <sstream>

#include "image/image_files.h"
#include "image/program_area.h"

namespace dwemu::image {
namespace {

bool HasMode2(const MediumInfo& info) {
  for (const TrackRecord& t : info.tracks)
    if (t.mode != TrackMode::Audio && t.mode != TrackMode::Mode1) return true;
  return false;
}

bool AllAudio(const MediumInfo& info) {
  for (const TrackRecord& t : info.tracks)
    if (!t.IsAudio()) return false;
  return true;
}

bool ValidCatalog(const std::string& catalog) {
  if (catalog.size() != 13) return false;
  for (char c : catalog)
    if (c < '0' || c > '9') return false;
  return true;
}

// ISRC: 2 country characters, 3 owner characters (upper case letters or digits), 7 digits.
bool ValidIsrc(const std::string& isrc) {
  if (isrc.size() != 12) return false;
  for (std::size_t i = 0; i < 12; ++i) {
    const char c = isrc[i];
    const bool digit = c >= '0' && c <= '9';
    const bool upper = c >= 'A' && c <= 'Z';
    if (i < 5 ? !(digit || upper) : !digit) return false;
  }
  return true;
}

const char* CueMode(TrackMode mode) {
  switch (mode) {
    case TrackMode::Audio:
      return "AUDIO";
    case TrackMode::Mode1:
      return "MODE1/2352";
    default:
      return "MODE2/2352";
  }
}

}  // namespace

std::string MakeCueSheet(const MediumInfo& info, const ProgramArea& area,
                         const std::string& binName) {
  std::ostringstream cue;
  if (ValidCatalog(info.catalog)) cue << "CATALOG " << info.catalog << "\n";
  cue << "FILE \"" << binName << "\" BINARY\n";
  for (const TrackSpan& span : area.spans) {
    const TrackRecord& t = *span.track;
    cue << "  TRACK " << (t.number < 10 ? "0" : "") << t.number << ' ' << CueMode(t.mode) << "\n";
    std::string flags;
    if (t.copyPermitted) flags += " DCP";
    if (t.IsAudio() && t.preEmphasis) flags += " PRE";
    if (t.IsAudio() && t.fourChannel) flags += " 4CH";
    if (!flags.empty()) cue << "    FLAGS" << flags << "\n";
    if (t.IsAudio() && ValidIsrc(t.isrc)) cue << "    ISRC " << t.isrc << "\n";
    if (span.first < t.start)
      cue << "    INDEX 00 " << BlocksAsMsf(span.first - area.first) << "\n";
    cue << "    INDEX 01 " << BlocksAsMsf(t.start - area.first) << "\n";
    for (std::size_t i = 0; i < t.indexes.size(); ++i)
      cue << "    INDEX " << (i + 2 < 10 ? "0" : "") << i + 2 << ' '
          << BlocksAsMsf(t.indexes[i] - area.first) << "\n";
  }
  return cue.str();
}

// Every track takes its blocks from the sector file by byte offset; its pre-gap is the part of
// them before START. Audio in the sector file is little-endian, as on the disc's raw reads,
// while cdrdao takes raw audio files as big-endian: SWAP tells it so.
std::string MakeTocFile(const MediumInfo& info, const ProgramArea& area,
                        const std::string& binName) {
  std::ostringstream toc;
  toc << (HasMode2(info) ? "CD_ROM_XA" : AllAudio(info) ? "CD_DA" : "CD_ROM") << "\n";
  if (ValidCatalog(info.catalog)) toc << "CATALOG \"" << info.catalog << "\"\n";
  for (const TrackSpan& span : area.spans) {
    const TrackRecord& t = *span.track;
    toc << "\n// Track " << t.number << "\n";
    toc << "TRACK "
        << (t.IsAudio()                  ? "AUDIO"
            : t.mode == TrackMode::Mode1 ? "MODE1_RAW"
                                         : "MODE2_RAW")
        << "\n";
    toc << (t.copyPermitted ? "COPY" : "NO COPY") << "\n";
    if (t.IsAudio()) {
      toc << (t.preEmphasis ? "PRE_EMPHASIS" : "NO PRE_EMPHASIS") << "\n";
      toc << (t.fourChannel ? "FOUR_CHANNEL_AUDIO" : "TWO_CHANNEL_AUDIO") << "\n";
      if (ValidIsrc(t.isrc)) toc << "ISRC \"" << t.isrc << "\"\n";
    }
    const std::uint64_t offset = area.FileOffset(span.first);
    const std::string length = BlocksAsMsf(span.end - span.first);
    if (t.IsAudio())
      toc << "FILE \"" << binName << "\" SWAP #" << offset << " 0 " << length << "\n";
    else
      toc << "DATAFILE \"" << binName << "\" #" << offset << " " << length << "\n";
    if (span.first < t.start) toc << "START " << BlocksAsMsf(t.start - span.first) << "\n";
    for (std::int32_t index : t.indexes) toc << "INDEX " << BlocksAsMsf(index - t.start) << "\n";
  }
  return toc.str();
}

}  // namespace dwemu::image
