// Fuzz target: the directory reader in its CD-track form, over a block source fed by the fuzzer.
// The first byte picks the track's block size (2048, 2056 or 2336: Mode 2 blocks carry the
// subheader in front of the user data); the rest are the track's blocks from its start.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "dwlayout.h"
#include "fuzz_support.h"
#include "layout/session_load_source.h"

namespace {

// A track at block 1000 whose blocks are the fuzzer's bytes; blocks past them cannot be read.
class FedTrack : public CCdTrackBlockSource {
 public:
  FedTrack(const std::uint8_t* data, std::size_t size, std::uint16_t blockSize)
      : m_data(data), m_size(size), m_blockSize(blockSize) {
    Describe(kStart, static_cast<std::uint32_t>(size / blockSize + 1), blockSize);
  }

 protected:
  int ReadRaw(std::uint32_t block, std::uint8_t* buffer) override {
    if (block < kStart) return 1;
    const std::size_t at = std::size_t{block - kStart} * m_blockSize;
    if (at >= m_size) return 1;
    std::memcpy(buffer, m_data + at, std::min<std::size_t>(m_blockSize, m_size - at));
    return 0;
  }

 private:
  static constexpr std::uint32_t kStart = 1000;
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::uint16_t m_blockSize;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::InstallQuietUi();
  if (size < 1) return 0;
  static const std::uint16_t kSizes[] = {2048, 2056, 2336};
  FedTrack track(data + 1, size - 1, kSizes[data[0] % 3]);
  zezNew(DM_CDROM, 1);
  LoadCdTrackTree(0, track, nullptr);
  zezRefreshPosition();
  return 0;
}
