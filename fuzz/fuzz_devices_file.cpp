// Fuzz target: the devices file. Text that parses must describe devices at valid positions with
// valid letters, and every described device must come up (its fault texts parsed) or be refused
// with a reason; drives and media live in memory.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "devices_file.h"
#include "dwbridge/hosting.h"
#include "memory_media.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  dwbridge::DevicesConfig config;
  try {
    config = dwbridge::ParseDevicesFile(text, "/fuzz/conf");
  } catch (const dwbridge::DevicesFileError&) {
    return 0;
  }
  fuzz_support::MemoryMedia media;
  for (const dwbridge::VirtualAdapterConfig& adapter : config.adapters) {
    if (adapter.name.empty() || adapter.name.size() > 16) std::abort();
    for (const dwbridge::VirtualDeviceConfig& device : adapter.devices) {
      if (device.target < 0 || device.target > 7 || device.lun < 0 || device.lun > 7) std::abort();
      if (device.letter != 0 && (device.letter < 'A' || device.letter > 'Z')) std::abort();
      if (device.spec.mediumDir.empty()) std::abort();
      dwemu::DeviceSpec spec = device.spec;
      // The buffer costs its size in memory (up to 2.4 GB is allowed); a small one tests the
      // same set-up without asking the machine for it.
      spec.bufferBlocks = std::min<std::uint32_t>(spec.bufferBlocks, 64);
      try {
        dwemu::OpenDevice(spec);
      } catch (const std::runtime_error&) {
        // A fault text that does not parse is refused with its reason.
      }
    }
  }
  return 0;
}
