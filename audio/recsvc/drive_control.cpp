// Drive control of dwrecsvc: closing the session, handing the drive access layer over to the
// mastering library and taking it back, write speed, readiness and the tray.
#include "dwhost/clock.h"
#include "dwhost/ui.h"
#include "recsvc_state.h"

using namespace dwrecsvc;

namespace {

constexpr int kReadyRounds = 60;

// Waits (polling the clock) until the second of the time of day changes.
void WaitForNextSecond() {
  const std::time_t start = dwhost::Now();
  while (dwhost::Now() == start) dwhost::Sleep(20);
}

}  // namespace

extern "C" {

int rbReCloseSession(void) {
  State& s = Lib();
  if (s.state != LibraryState::Ready) return RB_CLOSE_SESSION;
  if (ctrlSelDrive(s.target, nullptr) != CDR_OK) return RB_CLOSE_SESSION;
  return cdrCloseSession(0, 4) == CDR_OK ? RB_OK : RB_CLOSE_SESSION;
}

int rbBeforeRe(void) {
  State& s = Lib();
  if (s.state != LibraryState::Ready) return RB_WRONG_STATE;
  s.state = LibraryState::Uninitialised;
  ctrlClose();
  s.handedOver = true;
  return RB_OK;
}

int rbAfterRe(void) {
  State& s = Lib();
  if (!s.handedOver) return RB_OTHER;
  if (ctrlInit() != CDR_OK) return RB_WRONG_STATE;
  if (!ScanRecorders() || s.recorders.empty() || ctrlSelDrive(s.target, nullptr) != CDR_OK) {
    ctrlClose();
    return RB_DRIVE_LAYER;
  }
  s.handedOver = false;
  s.state = LibraryState::Ready;
  rbConSelSrcDrv(s.source);  // its result is not part of this call's
  return RB_OK;
}

int rbGetWriteSpeed(uint8_t* speed, int unused) {
  (void)unused;
  // The module writes the maximum speed into a variable of its own here; the caller's int is
  // no pointer.
  uint8_t maximum = 0;
  const uint32_t result = cdrGetSpeed(speed, &maximum);
  if (result == CDR_OK) speed[0] = Lib().writeSpeed;
  return static_cast<int>(result);
}

int rbSetWriteSpeed(int speed) {
  const uint32_t result = cdrSetWrSp(static_cast<uint32_t>(speed));
  if (result == CDR_OK) Lib().writeSpeed = static_cast<uint8_t>(speed);
  return static_cast<int>(result);
}

int rbTestCDRReady(void) {
  dwhost::BeginWaitCursor();
  int result = RB_DRIVE_LAYER;
  for (int round = 0; round < kReadyRounds; ++round) {
    if (cdrTestUnitReady() == CDR_OK) {
      result = 1;
      break;
    }
    WaitForNextSecond();
  }
  dwhost::EndWaitCursor();
  return result;
}

int rbSetMediumLoadState(int32_t drive, uint16_t action) {
  const uint32_t id = static_cast<uint32_t>(drive);
  const int selected = id == Lib().source ? rbConSelSrcDrv(id) : rbConSelTarDrv(drive);
  if (selected != RB_OK) return selected;
  if (action == 0) {
    cdrLoadDisc(0);
    cdrLockUnit();
    if (rbTestCDRReady() != 1) return RB_NOT_READY;
  } else if (action == 1) {
    cdrUnlockUnit();
    cdrUnloadDisc(0);
  }
  return selected;
}

int rbSetMediumLockState(int32_t recorder, uint16_t action) {
  if (action > 1) return RB_OTHER;
  if (ctrlSelDrive(static_cast<uint32_t>(recorder), nullptr) != CDR_OK) return RB_OTHER;
  if (action == 0)
    cdrLockUnit();
  else
    cdrUnlockUnit();
  return RB_OK;
}

}  // extern "C"
