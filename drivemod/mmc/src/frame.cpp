// The command frame's own entries: drive selection, the sense mapping, REQUEST SENSE and the
// version.
#include "dwdrive_codes.h"
#include "module_entries.h"
#include "mmc_command.h"
#include "mmc_state.h"

using namespace mmc;

namespace {

// REQUEST SENSE with room for either format.
Completion RequestSense(std::uint8_t (&answer)[32]) {
  // The parameter is a reference to an array, so sizeof answer is 32 and not a pointer's size; the
  // same value is the allocation length in the command.
  return dwmod::Execute(State().drive, MakeRequest(cdb::Make6(cdb::kRequestSense, 0, sizeof answer),
                                                   SRB_DIR_IN, answer, sizeof answer));
}

}  // namespace

extern "C" {

// The first call alone fixes the address. After selecting target 3, a call with target 4 still
// returns CDR_OK but keeps 3 and merely drops the latch.
uint32_t cdrSelDrive(uint8_t hostAdapter, uint8_t target, uint8_t lun) {
  ModuleState& state = State();
  state.errorLatched = false;
  if (state.notSelected) {
    state.drive = {hostAdapter, target, lun};
    state.notSelected = false;
  }
  return CDR_OK;
}

uint32_t Match_Error(void) {
  ModuleState& state = State();
  // Reading sense normally clears it in the drive, so from here on _cdrGetLastError must answer
  // from the stored copy.
  state.errorLatched = true;
  Sense sense;
  sense.key = state.lastSenseKey;
  sense.asc = state.lastAsc;
  sense.ascq = state.lastAscq;
  return ResultOfSense(sense);
}

uint32_t GetError(void) {
  ModuleState& state = State();
  if (state.notSelected) return CDR_NO_DRIVE;
  std::uint8_t answer[32] = {};
  const Completion completion = RequestSense(answer);
  // Leaves before the stored sense and the latch are touched, so a failed request keeps the
  // earlier error.
  if (!completion.Good()) return CDR_UNKNOWN_ERROR;
  const Sense sense = DecodeSense(answer, completion.transferred);
  state.lastSenseKey = sense.key;
  state.lastAsc = sense.asc;
  state.lastAscq = sense.ascq;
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
  // Sense fetched here goes to the caller only. It is neither stored nor latched, so Match_Error
  // does not see it.
  std::uint8_t answer[32] = {};
  const Completion completion = RequestSense(answer);
  if (!completion.Good()) return Judge(completion);
  const Sense sense = DecodeSense(answer, completion.transferred);
  if (senseKey) *senseKey = sense.key;
  if (asc) *asc = sense.asc;
  return CDR_OK;
}

uint32_t _cdrGetVersion(uint32_t* version) {
  if (version) *version = 0x10000;
  return CDR_OK;
}

}  // extern "C"
