// The library state of dwrecsvc and the small helpers its parts share.
#include "recsvc_state.h"

#include <cstring>

namespace dwrecsvc {

State& Lib() {
  static State state;
  return state;
}

std::uint32_t MsfToBlocks(const std::uint8_t* msf) {
  // 75 frames make a second; msf[0] is ignored. 0, 0, 9, 25 gives 9 * 75 + 25 = 700 blocks.
  return (std::uint32_t{msf[1]} * 60u + msf[2]) * 75u + msf[3];
}

void BlocksToMsf(std::uint32_t blocks, std::uint8_t* msf) {
  msf[0] = 0;
  // 4500 blocks are a minute (60 * 75).
  msf[1] = static_cast<std::uint8_t>(blocks / 4500u);
  msf[2] = static_cast<std::uint8_t>((blocks / 75u) % 60u);
  msf[3] = static_cast<std::uint8_t>(blocks % 75u);
}

bool ScanRecorders() {
  _cdrDriveEntry_t list[56];
  std::uint8_t count = 0;
  if (ctrlGetCdrID(&count, list) != CDR_OK) return false;
  std::vector<Recorder> recorders;
  for (std::uint8_t i = 0; i < count && i < 56; ++i) {
    Recorder r;
    r.id = list[i].dwDriveId;
    std::memcpy(r.product, list[i].strProductId, sizeof r.product);
    recorders.push_back(r);
  }
  // Replaced only after a successful scan; a failure keeps the old list. New entries start without
  // a letter.
  Lib().recorders = std::move(recorders);
  return true;
}

}  // namespace dwrecsvc
