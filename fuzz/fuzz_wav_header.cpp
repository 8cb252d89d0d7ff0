// Fuzz target: both WAV header readers on one file. The engine's reader decides the typing of
// an audio track and its length in the layout; the emulator's reader finds the samples that
// pressing an audio CD copies. The first input byte gives a tail of zero samples (in 300-block
// steps, free on an in-memory file) after the bytes, so that data chunks can be long enough for
// a track; the rest is the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dwemu/image_io.h"
#include "dwlayout.h"
#include "fuzz_support.h"
#include "memory_media.h"

namespace {

constexpr std::uint64_t kBlock = 2352;

void TypeAndAdd(const std::string& path, std::uint64_t fileSize) {
  zezNew(DM_AUDIO, 0);
  std::string source = path;
  eTrackSource kind = TS_TREE;
  unsigned char mode = 0;
  eBlockSize blockSize = BS_2048;
  if (zezGetTrackType(source.data(), &kind, &mode, &blockSize) != 0) return;
  _zezTrackProp_t record{};
  record.bMode = mode;
  record.eBlkSize = blockSize;
  record.eSource = kind;
  record.lpszSource = source.data();
  if (zezAddTrack(&record) != 0) return;
  char back[300] = {};
  _zezTrackProp_t added{};
  added.lpszSource = back;
  if (zezGetTrackProp(0, &added, sizeof back) != 0) std::abort();
  // A CD-audio WAV track holds at most the file's bytes, in whole blocks rounded up; a decoded
  // one is as long as its sound at 44.1 kHz, which a low rate makes longer than its bytes.
  if (added.eSource != TS_DECODED && added.dwLength > (fileSize + kBlock - 1) / kBlock)
    std::abort();
}

void Press(const std::uint8_t* data, std::size_t size) {
  fuzz_support::MemoryMedia media;
  media.Put("/fuzz/track.wav", data, size);
  auto medium = dwemu::ImportIsoAndWav("", {"/fuzz/track.wav"}, "/fuzz/medium");
  if (!medium) return;
  if (medium->Info().tracks.size() != 1) std::abort();
  if (medium->Info().tracks[0].length > (size + kBlock - 1) / kBlock) std::abort();
  if (!dwemu::Medium::Open("/fuzz/medium")) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::InstallQuietUi();
  if (size < 1) return 0;
  const std::uint64_t tail = static_cast<std::uint64_t>(data[0] % 4) * 300 * kBlock;
  static fuzz_support::ScratchFile file("track.wav");
  file.Fill(data + 1, size - 1, tail);
  TypeAndAdd(file.Path(), size - 1 + tail);
  Press(data + 1, size - 1);
  return 0;
}
