// Unit control of recorder model 1: readiness, tray, medium lock, reservation, medium reset
// after a test write, the drive buffer and the unit information record.
#include <cstring>

#include "cdb.h"
#include "command.h"
#include "dwmod/records.h"
#include "dwdrive_codes.h"
#include "dwhost/clock.h"
#include "kx710032.h"
#include "module_state.h"

using namespace kx;

namespace {

// A command without data that needs a selected drive.
template <class Cdb>
uint32_t Simple(const Cdb& cdb, std::uint8_t flags) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  return Run(MakeRequest(cdb, flags));
}

uint32_t StartStop(uint32_t immediate, std::uint8_t action) {
  cdb::StartStop cdb;
  cdb.immediate = static_cast<std::uint8_t>(immediate & 1);
  cdb.action = action;
  return Simple(cdb, SRB_DIR_IN);
}

// PREVENT ALLOW MEDIUM REMOVAL goes out with the CDB length field 8 and no sense data, as the
// recorder's driver has always sent it.
uint32_t Lock(const std::uint8_t (&cdb)[6]) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  Request request = MakeRequest(cdb, 0);
  request.cdbLengthField = 8;
  request.senseLength = 0;
  return Run(request);
}

// Tries between the reset of the medium and the drive becoming ready again.
constexpr int kResetReadyTries = 10;
constexpr std::uint32_t kResetReadyDelayMs = 3000;

}  // namespace

extern "C" {

uint32_t _cdrTestUnitReady(void) { return Simple(cdb::kTestUnitReady, SRB_DIR_IN); }
uint32_t _cdrRezeroUnit(void) { return Simple(cdb::kRezeroUnit, SRB_DIR_IN); }

uint32_t _cdrResetMedium(void) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  // The completion of the reset itself is not examined; its sense is the answer when the drive
  // never becomes ready again.
  const Completion reset = Execute(MakeRequest(cdb::kResetMedium, SRB_DIR_IN));
  for (int attempt = 0; attempt < kResetReadyTries; ++attempt) {
    dwhost::Sleep(kResetReadyDelayMs);
    if (Execute(MakeRequest(cdb::kTestUnitReady, SRB_DIR_IN)).Good()) return CDR_OK;
  }
  ModuleState& state = State();
  state.lastSenseKey = reset.senseKey;
  state.lastAsc = reset.asc;
  return Match_Error();
}

uint32_t _cdrStartUnit(uint32_t immediate) { return StartStop(immediate, 0x01); }
uint32_t _cdrStopUnit(uint32_t immediate) { return StartStop(immediate, 0x00); }
uint32_t _cdrLoadDisc(uint32_t immediate) { return StartStop(immediate, 0x03); }
uint32_t _cdrUnloadDisc(uint32_t immediate) { return StartStop(immediate, 0x02); }
uint32_t _cdrLockUnit(void) { return Lock(cdb::kLockUnit); }
uint32_t _cdrUnlockUnit(void) { return Lock(cdb::kUnlockUnit); }
uint32_t _cdrReserveUnit(void) { return Simple(cdb::kReserveUnit, 0); }
uint32_t _cdrReleaseUnit(void) { return Simple(cdb::kReleaseUnit, 0); }

uint32_t _cdrRecover(uint32_t value) {
  cdb::Recover cdb;
  cdb.value = static_cast<std::uint8_t>(value);
  return Simple(cdb, 0);
}

uint32_t _cdrChkEmptyBuf(uint16_t* freeBlocks) {
  // No test of the selection: the engine's streaming asks this between writes.
  State().errorLatched = false;
  std::uint8_t answer[2] = {};
  const uint32_t result = Run(MakeRequest(cdb::kCheckEmptyBuffer, 0, answer, sizeof answer));
  if (result == CDR_OK && freeBlocks) *freeBlocks = static_cast<uint16_t>(ReadBe(answer, 2));
  return result;
}

uint32_t _cdrGetUnitInfo(_cdrUnitInfo_t* info) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  std::memset(info, 0, sizeof *info);
  // INQUIRY asks for 50 bytes; the buffer has one zero byte more because the record takes the
  // vendor-specific bytes 36 to 50.
  std::uint8_t inquiry[51] = {};
  if (uint32_t result = Run(MakeRequest(cdb::kInquiry, 0, inquiry, 50))) return result;
  uint16_t freeBlocks = 0;
  if (uint32_t result = _cdrChkEmptyBuf(&freeBlocks)) return result;
  dwmod::FillUnitInfo(info, inquiry, freeBlocks);
  return CDR_OK;
}

// Functions model 1 does not have.
uint32_t _cdrFormatTrk(uint32_t, uint32_t, uint32_t, uint32_t) {
  State().errorLatched = false;
  return CDR_INVALID_ARGUMENT;
}
uint32_t _cdrReadOPC(uint32_t, uint32_t, uint32_t, uint8_t*) {
  State().errorLatched = false;
  return CDR_INVALID_ARGUMENT;
}
uint32_t _cdrSetOPC(uint32_t, uint32_t, uint32_t) {
  State().errorLatched = false;
  return CDR_INVALID_ARGUMENT;
}
uint32_t _cdrSetSubHeader(uint32_t, uint32_t, uint32_t, const uint8_t*) {
  State().errorLatched = false;
  return CDR_INVALID_ARGUMENT;
}
uint32_t _cdrGetSubHeader(uint32_t, uint32_t, uint32_t, uint8_t*) {
  State().errorLatched = false;
  return CDR_INVALID_ARGUMENT;
}
uint32_t _cdrSetCatalog(uint32_t, const uint8_t*) {
  State().errorLatched = false;
  return CDR_INVALID_ARGUMENT;
}
uint32_t _cdrGetCatalog(uint8_t*) {
  State().errorLatched = false;
  return CDR_INVALID_ARGUMENT;
}
// Model 1 takes only write-once discs.
uint32_t _cdrBlank(uint32_t) {
  State().errorLatched = false;
  return CDR_NOT_SUPPORTED;
}
// Model 1 writes no CD-TEXT and reads none.
uint32_t _cdrSetCdText(const uint8_t*, uint32_t) {
  State().errorLatched = false;
  return CDR_NOT_SUPPORTED;
}
uint32_t _cdrReadCdText(uint8_t*, uint32_t, uint32_t* length) {
  State().errorLatched = false;
  if (length != nullptr) *length = 0;
  return CDR_NOT_SUPPORTED;
}

}  // extern "C"
