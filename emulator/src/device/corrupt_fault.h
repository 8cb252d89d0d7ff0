// The corrupt:<k>[:<byte>] fault on its way to the medium, for both drive models: block k of the
// recording reaches the disc with one byte inverted, as a bad spot of a real disc would give.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "dwemu/faults.h"

namespace dwemu::detail {

// The blocks to store: data itself, or a copy in `copy` with the due byte inverted when a
// corrupt fault falls on one of the count blocks after `written`.
template <class ActiveFaults>
const std::uint8_t* WithCorruptBlock(ActiveFaults& faults, std::uint64_t written,
                                     const std::uint8_t* data, std::uint32_t count,
                                     std::uint32_t blockSize, std::vector<std::uint8_t>& copy) {
  for (auto& active : faults) {
    if (active.done || active.fault.kind != FaultKind::CorruptBlock) continue;
    const std::uint64_t due = active.startBlock + active.fault.block;
    if (due < written || due >= written + count) continue;
    active.done = true;
    if (copy.empty()) copy.assign(data, data + std::size_t{count} * blockSize);
    const std::size_t at =
        static_cast<std::size_t>(due - written) * blockSize + active.fault.byteOffset % blockSize;
    copy[at] = static_cast<std::uint8_t>(~copy[at]);
  }
  return copy.empty() ? data : copy.data();
}

}  // namespace dwemu::detail
