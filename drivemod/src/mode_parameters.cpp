// The mode parameters the engine reads and changes: error recovery, audio output, speed and
// test write.
#include <algorithm>

#include "command.h"
#include "dwmod/records.h"
#include "dwdrive_codes.h"
#include "kx710032.h"
#include "mode_pages.h"
#include "module_state.h"

using namespace kx;

namespace {

// Error recovery flag combinations of the SCSI-2 CD-ROM model; any other value is refused.
constexpr std::uint8_t kRecoveryFlags[] = {0x00, 0x01, 0x04, 0x05, 0x06, 0x07, 0x10, 0x11,
                                           0x14, 0x15, 0x20, 0x21, 0x24, 0x25, 0x26, 0x27};

// The range test comes before the narrowing cast; without it 0x101 would become 0x01 and pass as a
// listed value.
bool AllowedRecoveryFlags(uint32_t flags) {
  return flags <= 0xFF && std::find(std::begin(kRecoveryFlags), std::end(kRecoveryFlags),
                                    static_cast<std::uint8_t>(flags)) != std::end(kRecoveryFlags);
}

// Changes only page byte 2, which takes the low eight bits of speed. The sense length of 16 is the
// page offset 12, the two page header bytes and the page length 2.
uint32_t SetSpeed(uint32_t speed) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  return ChangePage(kSpeedPage, 2, [speed](ModeData& data) {
    data.page()[2] = static_cast<std::uint8_t>(speed);
    return uint32_t{CDR_OK};
  });
}

}  // namespace

extern "C" {

// Both outputs are written only after the page was read, so a failure leaves them as they were.
uint32_t _cdrGetRecoverPara(uint8_t* retryCount, uint8_t* flags) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  ModeData data;
  if (uint32_t result = SensePage(kErrorRecoveryPage, data)) return result;
  *retryCount = data.page()[3];
  *flags = data.page()[2];
  return CDR_OK;
}

uint32_t _cdrSetRecoverPara(uint32_t retryCount, uint32_t flags) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  // Capturing by reference is enough because ChangePage calls the function before it returns.
  return ChangePage(kErrorRecoveryPage, 6, [&](ModeData& data) {
    // Tested after the page was sensed, so a failing MODE SENSE is reported ahead of bad flags.
    // This result makes ChangePage stop before MODE SELECT.
    if (!AllowedRecoveryFlags(flags)) return uint32_t{CDR_INVALID_ARGUMENT};
    data.page()[2] = static_cast<std::uint8_t>(flags);
    data.page()[3] = static_cast<std::uint8_t>(retryCount);
    return uint32_t{CDR_OK};
  });
}

uint32_t _cdrGetAudioPara(_cdrAudioPara_t* para) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  ModeData data;
  if (uint32_t result = SensePage(kAudioControlPage, data)) return result;
  dwmod::ReadAudioPara(data.page(), para);
  return CDR_OK;
}

uint32_t _cdrSetAudioPara(const _cdrAudioPara_t* para) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  // Page length 0x0E fits the sense length of this page: 12 + 2 + 14 = 28.
  return ChangePage(kAudioControlPage, 0x0E, [para](ModeData& data) {
    dwmod::ApplyAudioPara(data.page(), para);
    return uint32_t{CDR_OK};
  });
}

// The current speed comes from the drive, the maximum is the fixed value 3.
uint32_t _cdrGetSpeed(uint8_t* speed, uint8_t* maximum) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  ModeData data;
  if (uint32_t result = SensePage(kSpeedPage, data)) return result;
  *speed = data.page()[2];
  *maximum = 3;
  return CDR_OK;
}

// One speed value serves reading and writing.
uint32_t _cdrSetWrSp(uint32_t speed) { return SetSpeed(speed); }
uint32_t _cdrSetRdSp(uint32_t speed) { return SetSpeed(speed); }

uint32_t _cdrSetTestMode(uint32_t on) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  return ChangePage(kWriteModePage, 2, [on](ModeData& data) {
    data.bytes[3] = 8;  // block descriptor length
    // Clears the two low bits, then puts bit 0 of on into bit 1. With on = 1, 0x05 becomes 0x04
    // and then 0x06. Only bit 0 of on counts, so 2 switches test mode off.
    data.page()[3] = static_cast<std::uint8_t>((data.page()[3] & 0xFC) | ((on & 1) << 1));
    return uint32_t{CDR_OK};
  });
}

}  // extern "C"
