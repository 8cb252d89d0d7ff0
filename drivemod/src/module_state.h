// The state of the command module: one instance per loaded module. dwdrive unloads and reloads
// the module for every drive selection, so this starts fresh for each selection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "dwmod/request.h"

namespace kx {

// Size of the work buffer for the large answers of the disc and track information commands.
inline constexpr std::size_t kWorkBufferSize = 38000;

using dwmod::AlignedSrb;

struct ModuleState {
  ModuleState();
  ~ModuleState();

  bool notSelected = true;
  std::uint8_t hostAdapter = 0;
  std::uint8_t target = 0;
  std::uint8_t lun = 0;
  std::unique_ptr<std::uint8_t[]> workBuffer;
  std::uint8_t hostAdapterCount = 0;

  // Sense key (as received, flag bits included) and additional sense code of the last failure.
  std::uint8_t lastSenseKey = 0;
  std::uint8_t lastAsc = 0;
  bool errorLatched = false;

  // Block size of the writes; empty until _cdrSetWritePara or _cdrSetDAOPara sets it.
  std::optional<std::uint32_t> writeBlockSize;
  std::uint32_t readBlockSize = 0;
  std::uint8_t trackControl = 6;

  // Clear while an asynchronous write waits to be judged by the next write command.
  bool writeIdle = true;
  // Set while the write block is in the bridge's hands (sent and not yet waited for). It can
  // differ from !writeIdle: _cdrSetDAOPara may declare the writer idle while a write is still
  // in flight, and the block must not be refilled before that write completes.
  bool writeInFlight = false;
  // The one request block of all writes, kept for the whole life of the module.
  std::unique_ptr<AlignedSrb> writeRequest;
};

ModuleState& State();

// The start of most entries: clears the error-latched flag and tells whether a drive has been
// selected (false: the entry returns 244).
bool BeginCommand();

}  // namespace kx
