// Unit control on MMC drives: readiness, tray, medium lock, the drive buffer, the unit record,
// mode parameters (error recovery, audio output), speed and test write.
#include <algorithm>
#include <cstring>

#include "dwdrive_codes.h"
#include "dwmod/big_endian.h"
#include "module_entries.h"
#include "dwmod/records.h"
#include "mmc_command.h"
#include "mmc_state.h"
#include "mode_pages.h"

using namespace mmc;

namespace {

constexpr std::uint32_t kOneXKilobytes = 176;  // 1x CD speed in kB/s (176.4)
constexpr std::uint32_t kAudioBlock = 2352;

uint32_t Simple(const Request& request) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  return Run(request);
}

uint32_t StartStop(uint32_t immediate, std::uint8_t action) {
  return Simple(MakeRequest(cdb::Make6(cdb::kStartStopUnit, immediate & 1, action), 0));
}

uint32_t SetSpeeds(std::uint32_t readSpeed, std::uint32_t writeSpeed) {
  cdb::SetCdSpeed cdb;
  auto kilobytes = [](std::uint32_t speed) {
    return speed == 0 ? 0xFFFFu : std::min<std::uint32_t>(speed * kOneXKilobytes, 0xFFFE);
  };
  cdb.readSpeed.Set(kilobytes(readSpeed));
  cdb.writeSpeed.Set(kilobytes(writeSpeed));
  return Run(MakeRequest(cdb, 0));
}

// Functions an MMC drive does not have, as model 1 answers for its own.
uint32_t NotAvailable() {
  State().errorLatched = false;
  return CDR_INVALID_ARGUMENT;
}

}  // namespace

extern "C" {

uint32_t _cdrTestUnitReady(void) { return Simple(MakeRequest(cdb::Cdb6{}, 0)); }
// MMC has no REZERO UNIT; the readiness check stands in for it.
uint32_t _cdrRezeroUnit(void) { return _cdrTestUnitReady(); }
// A test recording on an MMC drive writes nothing; the drive forgets what it simulated when the
// test-write bit is off and the disc is loaded again.
uint32_t _cdrResetMedium(void) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  State().testWrite = false;
  if (uint32_t result =
          ChangePage(kWriteParametersPage, [](std::uint8_t* page) { page[2] &= ~0x10; }))
    return result;
  Run(MakeRequest(cdb::Make6(cdb::kPreventAllow, 0, 0), 0));
  if (uint32_t result = Run(MakeRequest(cdb::Make6(cdb::kStartStopUnit, 0, 0x02), 0)))
    return result;
  if (uint32_t result = Run(MakeRequest(cdb::Make6(cdb::kStartStopUnit, 0, 0x03), 0)))
    return result;
  return WaitUntilDone();
}
uint32_t _cdrStartUnit(uint32_t immediate) { return StartStop(immediate, 0x01); }
uint32_t _cdrStopUnit(uint32_t immediate) { return StartStop(immediate, 0x00); }
uint32_t _cdrLoadDisc(uint32_t immediate) { return StartStop(immediate, 0x03); }
uint32_t _cdrUnloadDisc(uint32_t immediate) { return StartStop(immediate, 0x02); }
uint32_t _cdrLockUnit(void) { return Simple(MakeRequest(cdb::Make6(cdb::kPreventAllow, 0, 1), 0)); }
uint32_t _cdrUnlockUnit(void) {
  return Simple(MakeRequest(cdb::Make6(cdb::kPreventAllow, 0, 0), 0));
}
// The drive is claimed for the process when the bridge opens it exclusively; MMC drives have no
// reservation of their own.
uint32_t _cdrReserveUnit(void) { return BeginCommand() ? CDR_OK : CDR_NO_DRIVE; }
uint32_t _cdrReleaseUnit(void) { return BeginCommand() ? CDR_OK : CDR_NO_DRIVE; }
uint32_t _cdrRecover(uint32_t) { return NotAvailable(); }

uint32_t _cdrChkEmptyBuf(uint16_t* freeBlocks) {
  State().errorLatched = false;
  std::uint8_t answer[12] = {};
  const auto cdb = cdb::Make10(cdb::kReadBufferCapacity, 0, 0, 0, sizeof answer);
  std::uint32_t arrived = 0;
  const uint32_t result = Run(MakeRequest(cdb, SRB_DIR_IN, answer, sizeof answer), &arrived);
  if (result != CDR_OK) return result;
  if (arrived < sizeof answer) return CDR_UNKNOWN_ERROR;
  const std::uint32_t blocks = dwmod::ReadBe(answer + 8, 4) / kAudioBlock;
  if (freeBlocks) *freeBlocks = static_cast<uint16_t>(std::min<std::uint32_t>(blocks, 0xFFFF));
  return CDR_OK;
}

uint32_t _cdrGetUnitInfo(_cdrUnitInfo_t* info) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  std::memset(info, 0, sizeof *info);
  std::uint8_t inquiry[51] = {};
  if (uint32_t result = Run(MakeRequest(cdb::Make6(cdb::kInquiry, 0, 50), SRB_DIR_IN, inquiry, 50)))
    return result;
  uint16_t freeBlocks = 0;
  // A reader has no write buffer to report: its size stays 0.
  if (_cdrChkEmptyBuf(&freeBlocks) != CDR_OK) freeBlocks = 0;
  dwmod::FillUnitInfo(info, inquiry, freeBlocks);
  return CDR_OK;
}

uint32_t _cdrGetRecoverPara(uint8_t* retryCount, uint8_t* flags) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  ModeData10 data;
  if (uint32_t result = SensePage(kErrorRecoveryPage, data)) return result;
  if (data.PageBytes() < 4) return CDR_UNKNOWN_ERROR;
  *flags = data.page()[2];
  *retryCount = data.page()[3];
  return CDR_OK;
}

uint32_t _cdrSetRecoverPara(uint32_t retryCount, uint32_t flags) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  if (flags > 0xFF) return CDR_INVALID_ARGUMENT;
  return ChangePage(kErrorRecoveryPage, [&](std::uint8_t* page) {
    page[2] = static_cast<std::uint8_t>(flags);
    page[3] = static_cast<std::uint8_t>(retryCount);
  });
}

uint32_t _cdrGetAudioPara(_cdrAudioPara_t* para) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  ModeData10 data;
  if (uint32_t result = SensePage(kAudioControlPage, data)) return result;
  if (data.PageBytes() < 12) return CDR_UNKNOWN_ERROR;
  dwmod::ReadAudioPara(data.page(), para);
  return CDR_OK;
}

uint32_t _cdrSetAudioPara(const _cdrAudioPara_t* para) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  return ChangePage(kAudioControlPage,
                    [para](std::uint8_t* page) { dwmod::ApplyAudioPara(page, para); });
}

// Speeds in multiples of 1x: the current and the highest write speed of the capabilities page
// (bytes 28-29 and 18-19), or the read speeds of a drive that does not write.
uint32_t _cdrGetSpeed(uint8_t* speed, uint8_t* maximum) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  ModeData10 data;
  if (uint32_t result = SensePage(kCapabilitiesPage, data)) return result;
  const std::uint8_t* page = data.page();
  const std::size_t bytes = data.PageBytes();
  auto at = [&](std::size_t offset) {
    return offset + 2 <= bytes ? dwmod::ReadBe(page + offset, 2) : 0u;
  };
  std::uint32_t current = at(28) != 0 ? at(28) : at(14);
  std::uint32_t highest = at(18) != 0 ? at(18) : at(8);
  *speed = static_cast<uint8_t>(std::min<std::uint32_t>(current / kOneXKilobytes, 255));
  *maximum = static_cast<uint8_t>(std::min<std::uint32_t>(highest / kOneXKilobytes, 255));
  return CDR_OK;
}

uint32_t _cdrSetWrSp(uint32_t speed) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  State().speed = static_cast<std::uint8_t>(speed);
  return SetSpeeds(0, speed);
}

uint32_t _cdrSetRdSp(uint32_t speed) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  return SetSpeeds(speed, State().speed);
}

// The test-write bit goes out with the write parameters of the next track or disc.
uint32_t _cdrSetTestMode(uint32_t on) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  State().testWrite = (on & 1) != 0;
  return CDR_OK;
}

uint32_t _cdrFormatTrk(uint32_t, uint32_t, uint32_t, uint32_t) { return NotAvailable(); }
uint32_t _cdrReadOPC(uint32_t, uint32_t, uint32_t, uint8_t*) { return NotAvailable(); }
uint32_t _cdrSetOPC(uint32_t, uint32_t, uint32_t) { return NotAvailable(); }
uint32_t _cdrSetSubHeader(uint32_t, uint32_t, uint32_t, const uint8_t*) { return NotAvailable(); }
uint32_t _cdrGetSubHeader(uint32_t, uint32_t, uint32_t, uint8_t*) { return NotAvailable(); }
uint32_t _cdrSetCatalog(uint32_t, const uint8_t*) { return NotAvailable(); }
uint32_t _cdrGetCatalog(uint8_t*) { return NotAvailable(); }

}  // extern "C"
