// Fuzz target: the directory reader over an in-memory file of arbitrary bytes. The
// first byte picks index mode (descriptor at block 1) or the medium's merge mode (block 16).
#include <cstdint>
#include <string>

#include "dwlayout.h"
#include "fuzz_support.h"
#include "layout/dir_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::InstallQuietUi();
  if (size < 1) return 0;
  const bool indexMode = (data[0] & 1) != 0;
  static fuzz_support::ScratchFile file("blocks.bin");
  file.Fill(data + 1, size - 1);
  zezNew(DM_CDROM, 1);
  LoadTreeFromBlockFile(0, file.Path(), indexMode ? 1 : 16, indexMode);
  // Lay the loaded tree out and save nothing: positions of whatever was read must compute.
  zezRefreshPosition();
  return 0;
}
