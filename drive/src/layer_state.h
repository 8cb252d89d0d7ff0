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

inline constexpr std::uint32_t kInquiryBytes = 50;
// INQUIRY of one device into data (0, or a result code).
std::uint32_t Inquire(std::uint8_t adapter, std::uint8_t target, std::uint8_t lun,
                      std::uint8_t (&data)[kInquiryBytes]);
// CDR_MODEL_* of an INQUIRY answer.
std::uint8_t ModelOfInquiry(const std::uint8_t* data);

}  // namespace dwdrive
