// The sub-channel record of recorder model 1: play state and positions, media catalog number,
// ISRC and disc format.
#include <cstring>

#include "big_endian.h"
#include "cdb.h"
#include "command.h"
#include "dwdrive_codes.h"
#include "kx710032.h"
#include "mode_pages.h"
#include "module_state.h"

using namespace kx;

namespace {

// Fills the sub-channel record from up to three READ SUB-CHANNEL requests and the disc format
// page. The record is zeroed first, and a failed sub-channel request returns at once with the
// fields gathered so far. Track 0 skips these requests and gets only the disc format.
constexpr std::uint8_t kCurrentPosition = 0x01;
constexpr std::uint8_t kMediaCatalog = 0x02;
constexpr std::uint8_t kIsrc = 0x03;

cdb::ReadSubChannel10 SubChannelCdb(std::uint8_t format, std::uint8_t track,
                                    std::uint16_t allocation) {
  cdb::ReadSubChannel10 cdb;
  cdb.format = format;
  cdb.track = track;
  cdb.allocation.Set(allocation);
  return cdb;
}

// Accepts 0 and the audio status codes 0x11 to 0x15; the caller refuses anything else before
// storing it.
bool KnownAudioStatus(std::uint8_t status) {
  return status == 0 || (status >= 0x11 && status <= 0x15);
}

}  // namespace

extern "C" {

uint32_t _cdrGetSubChannel(uint32_t track, _cdrSubChannel_t* sub) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  std::memset(sub, 0, sizeof *sub);
  // Only the low eight bits count, so 256 is treated as track 0.
  const auto t = static_cast<std::uint8_t>(track);
  if (t != 0) {
    std::uint8_t position[16] = {};
    if (uint32_t result = Run(MakeRequest(SubChannelCdb(kCurrentPosition, 0, sizeof position),
                                          SRB_DIR_IN, position, sizeof position))) {
      return result;
    }
    if (!KnownAudioStatus(position[1])) return CDR_INVALID_ARGUMENT;
    sub->bAudioStatus = position[1];
    std::memcpy(sub->bAbsolute, position + 8, 4);
    std::memcpy(sub->bRelative, position + 12, 4);

    std::uint8_t catalog[27] = {};
    if (uint32_t result = Run(MakeRequest(SubChannelCdb(kMediaCatalog, 0, sizeof catalog), 0,
                                          catalog, sizeof catalog))) {
      return result;
    }
    std::memcpy(sub->bCatalog, catalog + 12, sizeof sub->bCatalog);

    // Besides play in progress (0x11) this covers paused (0x12) and completed (0x13), so the ISRC
    // is requested only for status 0, 0x14 and 0x15.
    const bool playing = sub->bAudioStatus >= 0x11 && sub->bAudioStatus <= 0x13;
    if (!playing) {
      std::uint8_t isrc[27] = {};
      if (uint32_t result =
              Run(MakeRequest(SubChannelCdb(kIsrc, t, sizeof isrc), 0, isrc, sizeof isrc))) {
        return result;
      }
      // ADR is the high nibble and control the low one: 0x14 gives 1 and 4.
      sub->bAdr = isrc[5] >> 4;
      sub->bControl = isrc[5] & 0x0F;
      std::memcpy(sub->bIsrc, isrc + 12, sizeof sub->bIsrc);
      sub->bDiscFormat = 0xFF;
      std::memset(sub->bZero, 0, sizeof sub->bZero);
    }
  }
  ModeData data;
  // A failure here is not reported; the field then keeps 0xFF if the ISRC was read and 0
  // otherwise.
  if (SensePage(kDiscFormatPage, data) == CDR_OK) sub->bDiscFormat = data.page()[2];
  return CDR_OK;
}

}  // extern "C"
