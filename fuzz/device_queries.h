// The questions a front end asks an emulated drive about its disc, sent to a device under fuzz
// with exactly sized buffers: whatever the medium or drive state says, every answer must stay
// inside its buffer and a failure must carry sense data.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "dwemu/device.h"

namespace fuzz_support {

inline void Ask(dwemu::Device& device, std::vector<std::uint8_t> cdb, std::size_t length) {
  std::unique_ptr<std::uint8_t[]> buffer(length ? new std::uint8_t[length] : nullptr);
  dwemu::ScsiCommand command;
  command.cdb = cdb.data();
  command.cdbLength = cdb.size();
  command.data = buffer.get();
  command.dataLength = length;
  command.direction = length ? dwemu::Direction::FromTarget : dwemu::Direction::None;
  const dwemu::ScsiResult result = device.Execute(command);
  if (result.transferred > length) std::abort();
  if (result.targetStatus == dwemu::kStatusCheckCondition && result.sense.size() < 14) std::abort();
}

// Readiness (three times: a fresh disc reports its arrival once), identity, disc and track
// information, PMA, TOC in its forms, capacity, and a read of the first user block.
inline void AskAboutTheDisc(dwemu::Device& device) {
  for (int i = 0; i < 3; ++i) Ask(device, {0x00, 0, 0, 0, 0, 0}, 0);
  Ask(device, {0x12, 0, 0, 0, 0x32, 0}, 0x32);
  Ask(device, {0xE9, 0, 0, 0, 0, 0, 0x01, 0x00, 0x0C, 0x40}, 12);
  for (std::uint8_t track : {1, 2, 99, 0xFF})
    Ask(device, {0xE9, 0, 0, 0, 0, 0, track, 0x07, 0xC0, 0xC0}, 1984);
  Ask(device, {0xE9, 0, 0, 0, 0, 0, 1, 0x00, 0x80, 0x80}, 128);
  Ask(device, {0x43, 0, 0, 0, 0, 0, 0, 0x03, 0x24, 0x00}, 804);
  Ask(device, {0x43, 0, 0, 0, 0, 0, 0, 0x00, 0x0C, 0x40}, 12);
  Ask(device, {0x43, 0, 0, 0, 0, 0, 1, 0x04, 0x45, 0x80}, 1093);
  Ask(device, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8);
  Ask(device, {0x42, 0x02, 0x40, 0x01, 0, 0, 0, 0, 0x10, 0}, 16);
  Ask(device, {0x08, 0, 0, 0, 1, 0x80}, 2048);
  Ask(device, {0xD4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0x80}, 2352);
}

}  // namespace fuzz_support
