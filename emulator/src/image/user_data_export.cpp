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
  std::vector<std::uint8_t> block(2352);
  std::uint64_t size = 0;
  for (const TrackRecord& track : info.tracks) {
    const int offset = UserDataOffset(track.mode);
    if (offset < 0) continue;
    for (std::uint32_t i = 0; i < track.length; ++i) {
      const std::int32_t lba = track.start + static_cast<std::int32_t>(i);
      if (lba < 0) continue;
      if (!medium.ReadUserBlock(lba, block.data(), track.blockSize)) continue;  // not written
      const std::uint64_t at = static_cast<std::uint64_t>(lba) * 2048u;
      if (!file.WriteAt(block.data() + offset, 2048, at))
        return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
      size = std::max(size, at + 2048);
    }
  }
  // Holes read as zeros; the size reaches the last data block even when it ends in one.
  if (!file.Resize(size) || !file.Close())
    return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
  return true;
}

}  // namespace dwemu
