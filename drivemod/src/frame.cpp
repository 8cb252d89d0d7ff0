// The command frame's own entries: drive selection, sense mapping, REQUEST SENSE and the
// version.
#include <cstring>
#include <new>

#include "cdb.h"
#include "command.h"
#include "dwdrive_codes.h"
#include "kx710032.h"
#include "mode_pages.h"
#include "module_state.h"

namespace kx {
namespace {

struct SenseRow {
  std::uint8_t senseKey;
  std::uint8_t asc;
  std::uint32_t result;
};

// Sense key (as stored, flag bits included) and additional sense code -> result code.
constexpr SenseRow kSenseTable[] = {
    {0x02, 0x04, CDR_NOT_READY},
    {0x02, 0x3A, CDR_NO_MEDIUM},
    {0x02, 0x57, CDR_TOC_UNREADABLE},
    {0x03, 0xAB, CDR_VENDOR_MEDIUM_AB},
    {0x03, 0xCA, CDR_VENDOR_MEDIUM_AB},
    {0x03, 0xCB, CDR_VENDOR_MEDIUM_FAULT},
    {0x03, 0xD1, CDR_VENDOR_MEDIUM_D1},
    {0x04, 0x09, CDR_TRACK_FOLLOWING},
    {0x04, 0xC5, CDR_VENDOR_MEDIUM_FAULT},
    {0x05, 0x1A, CDR_INVALID_PARAMETER},
    {0x05, 0x20, CDR_INVALID_COMMAND},
    {0x05, 0x21, CDR_INVALID_PARAMETER},
    {0x05, 0x24, CDR_INVALID_PARAMETER},
    {0x05, 0x25, CDR_INVALID_PARAMETER},
    {0x05, 0x26, CDR_INVALID_PARAMETER},
    {0x05, 0xAB, CDR_VENDOR_REQUEST_AB},
    {0x05, 0xC1, CDR_ILLEGAL_TRACK_MODE},
    {0x05, 0xC4, CDR_ILLEGAL_TRACK_MODE},
    {0x05, 0xCC, CDR_VENDOR_REQUEST_CC},
    {0x05, 0xCD, CDR_VENDOR_REQUEST_CD},
    {0x05, 0xCF, CDR_NO_TRACK_INFORMATION},
    {0x06, 0x28, CDR_MEDIUM_CHANGED},
    {0x08, 0x64, CDR_ILLEGAL_TRACK_MODE},
};

// A pair that matches no row: byte 3 bit 7 of vendor page 0x20 tells "no medium". The MODE
// SENSE is sent without the normal judging and leaves the stored sense alone, so a drive that
// fails it cannot send the mapping round in circles; any failure of it gives 240.
std::uint32_t UnmatchedSense() {
  ModeData data;
  const Completion completion = Execute(ModeSenseRequest(kSpeedPage, data));
  if (completion.Good() && (data.page()[3] & 0x80) != 0) return CDR_NO_MEDIUM_VENDOR;
  return CDR_UNKNOWN_ERROR;
}

// REQUEST SENSE into a 20-byte buffer (the allocation length of the command).
struct SenseAnswer {
  std::uint8_t bytes[20] = {};
};

Completion RequestSense(SenseAnswer& answer) {
  return Execute(MakeRequest(cdb::kRequestSense, 0, answer.bytes, sizeof answer.bytes));
}

}  // namespace
}  // namespace kx

using namespace kx;

extern "C" {

uint32_t cdrSelDrive(uint8_t hostAdapter, uint8_t target, uint8_t lun) {
  ModuleState& state = State();
  state.errorLatched = false;
  if (state.notSelected) {
    state.hostAdapter = hostAdapter;
    state.target = target;
    state.lun = lun;
    state.notSelected = false;
  }
  if (!state.workBuffer) state.workBuffer.reset(new (std::nothrow) std::uint8_t[kWorkBufferSize]());
  return state.workBuffer ? CDR_OK : CDR_OUT_OF_MEMORY;
}

uint32_t Match_Error(void) {
  ModuleState& state = State();
  state.errorLatched = true;
  for (const SenseRow& row : kSenseTable) {
    if (row.senseKey == state.lastSenseKey && row.asc == state.lastAsc) return row.result;
  }
  return UnmatchedSense();
}

uint32_t GetError(void) {
  ModuleState& state = State();
  if (state.notSelected) return CDR_NO_DRIVE;
  SenseAnswer answer;
  if (!RequestSense(answer).Good()) return CDR_UNKNOWN_ERROR;
  state.lastSenseKey = answer.bytes[2] & 0x0F;
  state.lastAsc = answer.bytes[12];
  state.errorLatched = true;
  return Match_Error();
}

uint32_t _cdrGetLastError(uint8_t* senseKey, uint8_t* asc) {
  ModuleState& state = State();
  if (state.notSelected) return CDR_NO_DRIVE;
  if (state.errorLatched) {
    if (senseKey) *senseKey = state.lastSenseKey;
    if (asc) *asc = state.lastAsc;
    return CDR_OK;
  }
  SenseAnswer answer;
  const Completion completion = RequestSense(answer);
  if (!completion.Good()) return Judge(completion);
  if (senseKey) *senseKey = answer.bytes[2] & 0x0F;
  if (asc) *asc = answer.bytes[12];
  return CDR_OK;
}

uint32_t _cdrGetVersion(uint32_t* version) {
  if (version) *version = 0x10000;
  return CDR_OK;
}

}  // extern "C"
