// Pressing a medium from tracks whose blocks lie in files.
#include "image/press_plan.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "image/image_files.h"

namespace dwemu::image {

// Builds the description of a one-session medium from the planned tracks and passes it to
// Medium::CreatePressed with a callback that supplies the blocks. The callback looks a track up by
// its number, so numbers must be unique, and opens each file on first use, keeping it in files for
// later blocks. A failed open or read leaves its reason in readError, which is reported in
// preference to the medium's own.
std::unique_ptr<Medium> PressMedium(const std::vector<PressedTrack>& tracks,
                                    const std::string& catalog, const std::string& mediumDir,
                                    std::string* error) {
  if (tracks.empty()) {
    Fail(error, "no tracks to press");
    return nullptr;
  }
  MediumInfo info;
  info.kind = MediumKind::Pressed;
  info.catalog = catalog;
  SessionRecord session;
  session.number = 1;
  session.firstTrack = tracks.front().record.number;
  session.lastTrack = tracks.back().record.number;
  session.leadInStart = kFirstPregapLba - kLeadInBlocks;
  session.closed = true;
  for (const PressedTrack& t : tracks) {
    info.tracks.push_back(t.record);
    if (t.record.mode != TrackMode::Audio && t.record.mode != TrackMode::Mode1)
      session.discType = 0x20;  // CD-ROM XA
  }
  session.leadOutStart = info.tracks.back().End();
  session.leadOutLength = kFirstLeadOutBlocks;
  info.sessions.push_back(session);
  const std::int64_t used = static_cast<std::int64_t>(session.leadOutStart) - kFirstPregapLba;
  // Takes the smaller capacity that fits. When neither does, the loop leaves the 80-minute one,
  // and the line after it raises that to the blocks used.
  for (std::uint32_t capacity : {kCapacity74Min, kCapacity80Min}) {
    info.capacityBlocks = capacity;
    if (used <= capacity) break;
  }
  if (used > info.capacityBlocks) info.capacityBlocks = static_cast<std::uint32_t>(used);

  std::map<std::string, File> files;
  std::vector<std::uint8_t> buffer;
  std::string readError;
  const BlockSource source = [&](const TrackRecord& record, std::uint32_t index,
                                 std::uint8_t* out) {
    const auto it = std::find_if(tracks.begin(), tracks.end(), [&](const PressedTrack& t) {
      return t.record.number == record.number;
    });
    if (it == tracks.end()) return false;
    const PressedTrack& t = *it;
    std::memset(out, 0, record.blockSize);
    const std::uint64_t position = std::uint64_t{index} * t.fileBlock;
    if (position >= t.available) return true;  // past the file: silence or zero data
    auto file = files.find(t.path);
    if (file == files.end()) {
      File opened = File::OpenForReading(t.path, &readError);
      if (!opened.IsOpen()) return false;
      file = files.emplace(t.path, std::move(opened)).first;
    }
    // With fileBlock 2352 and 5000 bytes available, block 2 starts at 4704 and takes the last 296
    // bytes; block 3 would start at 7056 and has already returned as zeros.
    const std::size_t take =
        static_cast<std::size_t>(std::min<std::uint64_t>(t.fileBlock, t.available - position));
    // The buffer is shared by all calls, so it is cleared here to keep a short last block from
    // ending in bytes of an earlier one.
    buffer.assign(t.fileBlock, 0);
    if (!file->second.ReadAt(buffer.data(), take, t.offset + position)) {
      readError = t.path + " ends before its tracks do";
      return false;
    }
    // For a raw block of 2352 bytes with skip 16 and blockSize 2048, this copies bytes 16 to 2063.
    // skip must not exceed fileBlock, as the subtraction is unsigned.
    std::memcpy(out, buffer.data() + t.skip,
                std::min<std::size_t>(record.blockSize, t.fileBlock - t.skip));
    if (t.swapSamples)
      for (std::size_t i = 0; i + 1 < record.blockSize; i += 2) std::swap(out[i], out[i + 1]);
    return true;
  };
  std::string pressError;
  std::unique_ptr<Medium> medium = Medium::CreatePressed(mediumDir, info, source, &pressError);
  if (!medium) Fail(error, readError.empty() ? pressError : readError);
  return medium;
}

}  // namespace dwemu::image
