// Fuzz target: zezOpen over an index file of arbitrary bytes. Every damaged file must end in a
// result code, never a crash or a read past a buffer.
#include <cstdint>
#include <string>

#include "dwlayout.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::InstallQuietUi();
  const std::string& path = fuzz_support::ScratchPath("/tmp/fuzz_index_file-XXXXXX");
  fuzz_support::WriteScratch(path, data, size);
  zezOpen(path.c_str(), nullptr);
  return 0;
}
