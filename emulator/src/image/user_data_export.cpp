// Export of the 2048-byte user data of every data block at its own address.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "dwemu/image_io.h"
#include "image/image_files.h"

namespace dwemu {

namespace {

// Where the 2048 bytes of user data lie in a stored block, or -1 for a block without them.
int UserDataOffset(TrackMode mode) {
  switch (mode) {
    case TrackMode::Mode1:
      return 0;
    case TrackMode::Mode2Form1:
      return 8;
    case TrackMode::Mode2:
      return 8;  // XA data inside a formless block: subheader first
    default:
      return -1;
  }
}

}  // namespace

bool ExportUserDataImage(const Medium& medium, const std::string& path, std::string* error) {
  using namespace image;
  const MediumInfo& info = medium.Info();
  if (info.tracks.empty()) return Fail(error, "the disc is blank");
  File file = File::Create(path, error);
  if (!file.IsOpen()) return false;
  // Runs of blocks move in one read of the medium and one write of the image.
  constexpr std::uint32_t kRunBlocks = 256;
  std::vector<std::uint8_t> run(std::size_t{kRunBlocks} * 2352);
  std::uint64_t size = 0;
  for (const TrackRecord& track : info.tracks) {
    const int offset = UserDataOffset(track.mode);
    if (offset < 0) continue;
    for (std::uint32_t i = track.start < 0 ? static_cast<std::uint32_t>(-track.start) : 0;
         i < track.length;) {
      const std::int32_t lba = track.start + static_cast<std::int32_t>(i);
      const std::uint32_t read = medium.ReadUserBlocks(lba, std::min(kRunBlocks, track.length - i),
                                                       run.data(), track.blockSize);
      if (read == 0) {  // not written
        ++i;
        continue;
      }
      // The 2048 bytes of each block close up in place, in order.
      if (offset != 0 || track.blockSize != 2048) {
        for (std::uint32_t b = 0; b < read; ++b)
          std::memmove(run.data() + std::size_t{b} * 2048,
                       run.data() + std::size_t{b} * track.blockSize + offset, 2048);
      }
      const std::uint64_t at = static_cast<std::uint64_t>(lba) * 2048u;
      if (!file.WriteAt(run.data(), std::size_t{read} * 2048, at))
        return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
      size = std::max(size, at + std::uint64_t{read} * 2048);
      i += read;
    }
  }
  // Holes read as zeros; the size reaches the last data block even when it ends in one.
  if (!file.Resize(size) || !file.Close())
    return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
  return true;
}

}  // namespace dwemu
