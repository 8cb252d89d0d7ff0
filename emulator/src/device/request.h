// A command as a drive's handlers see it, and their answer: the target status, the bytes moved
// and the sense data of a CHECK CONDITION. Both emulated recorders use them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/sense_codes.h"
#include "dwemu/device.h"

namespace dwemu::detail {

struct Request {
  const std::uint8_t* cdb = nullptr;
  std::size_t cdbLength = 0;
  std::uint8_t* data = nullptr;
  std::size_t dataLength = 0;
};

struct Reply {
  std::uint8_t status = kStatusGood;
  std::size_t transferred = 0;
  Sense sense;
  static Reply Check(const Sense& s) {
    Reply r;
    r.status = kStatusCheckCondition;
    r.sense = s;
    return r;
  }
  bool Good() const { return status == kStatusGood; }
};

}  // namespace dwemu::detail
