// Fuzz target: zezOpen over an index file of arbitrary bytes. Every damaged file must end in a
// result code, never a crash or a read past a buffer.
#include <cstdint>
#include <string>

#include "dwlayout.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::InstallQuietUi();
  static fuzz_support::ScratchFile file("layout.cdx");
  file.Fill(data, size);
  zezOpen(file.Path().c_str(), nullptr);
  return 0;
}
