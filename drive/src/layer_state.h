// The one state of the drive access layer per process.
#pragma once

#include <cstdint>
#include <memory>

#include "dwhost/loader.h"

namespace dwdrive {

inline constexpr std::uint8_t kInitialisedMarker = 0x55;
inline constexpr std::uint8_t kUninitialisedMarker = 0xFF;

struct LayerState {
  std::uint8_t marker = kUninitialisedMarker;
  bool aspiReady = false;  // never reset once set
  bool scanDone = false;   // set by the first scan that finds a recorder
  std::uint8_t hostAdapterCount = 0;
  std::unique_ptr<dwhost::Module> module;  // the loaded command module
};

LayerState& Layer();

// The entry of the loaded command module with the given name, or nullptr.
void* ModuleEntry(const char* name);

}  // namespace dwdrive
