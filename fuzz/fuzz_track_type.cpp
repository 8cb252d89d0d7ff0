// Fuzz target: track source typing. The first byte picks the disc mode (audio, CD-ROM, mixed,
// XA, custom, CD-Extra), whether the layout already holds a track, the file's extension and a
// tail of zero bytes (free on an in-memory file) so image sizes can pass the track minimum; the
// rest is the file. A typing that accepts the file must give a kind that fits its size.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dwlayout.h"
#include "fuzz_support.h"

namespace {

constexpr const char* kNames[] = {"track.wav", "image.iso",   "IMAGE.ISO",     "track.WAV",
                                  "image.bin", "noextension", "image.iso.wav", ".iso"};
constexpr eDiscMode kModes[] = {DM_AUDIO, DM_CDROM, DM_MIXED, DM_XA, DM_CUSTOM, DM_EXTRA};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::InstallQuietUi();
  if (size < 2) return 0;
  static fuzz_support::ScratchFile* files[8] = {};
  const std::size_t which = data[1] % 8;
  if (!files[which]) files[which] = new fuzz_support::ScratchFile(kNames[which]);
  fuzz_support::ScratchFile& file = *files[which];
  // Tails of whole 2048/2056/2332/2336/2352-byte blocks, or none.
  static constexpr std::uint64_t kTails[] = {0,          300 * 2048, 300 * 2056, 300 * 2332,
                                             300 * 2336, 300 * 2352, 4096,       1};
  file.Fill(data + 2, size - 2, kTails[(data[1] >> 3) % 8]);

  zezNew(kModes[data[0] % 6], (data[0] >> 3) & 1);
  std::string path = file.Path();
  if ((data[0] >> 4) & 1) {
    // A track already in the layout: an audio or data track made from the same file.
    _zezTrackProp_t first{};
    eTrackSource kind = TS_TREE;
    unsigned char mode = 0;
    eBlockSize blockSize = BS_2048;
    if (zezGetTrackType(path.data(), &kind, &mode, &blockSize) == 0) {
      first.bMode = mode;
      first.eBlkSize = blockSize;
      first.eSource = kind;
      first.lpszSource = path.data();
      zezAddTrack(&first);
    }
  }
  eTrackSource kind = TS_TREE;
  unsigned char mode = 0xFF;
  eBlockSize blockSize = BS_2048;
  const int result = zezGetTrackType(path.data(), &kind, &mode, &blockSize);
  if (result == 0 && mode > TM_CDDA) std::abort();
  zezChkM1Format(path.data());
  zezChkM2Format(path.data());
  return 0;
}
