// Abort checks, readiness waits, disc identity, tray locks and the temporary disk.
#include "job_support.h"

#include <memory>

#include "dwdrive.h"
#include "dwhost/clock.h"
#include "dwhost/pump.h"
#include "dwrecsvc.h"
#include "letter_map.h"
#include "mastering_state.h"
#include "progress_box.h"
#include "big_endian.h"

namespace dwaudio {
namespace {

constexpr int kAbortRounds = 10;
constexpr int kReadyAttempts = 60;

using dwaudio::Be32;

}  // namespace

// Polls every 20 ms until the whole-second clock value changes, so the wait lasts anywhere from a
// moment to about a second, depending on where in the second it starts.
void WaitForNextSecond() {
  const std::time_t start = dwhost::Now();
  while (dwhost::Now() == start) dwhost::Sleep(20);
}

int CheckAbort(int result) {
  State& s = Lib();
  for (int round = 0; round < kAbortRounds; ++round) {
    // The exchange clears the flag as it reads it, so one request ends one job. Checking again
    // each round catches an abort raised by messages pumped in the round before.
    if (s.abortFlag.exchange(0) != 0) return CDDA_ABORT;
    if (s.callPumping && s.pumpSwitch.load() != 0) {
      if (!dwhost::PumpPendingMessages()) {
        // The quit request is for the application's own loop as well.
        dwhost::PostQuitMessage();
        return CDDA_ABORT;
      }
    }
  }
  return result;
}

int WaitUnitReady() {
  std::unique_ptr<WaitCursor> cursor;
  for (int attempt = 1;; ++attempt) {
    if (cdrTestUnitReady() == CDR_OK) return 0;
    // The sixtieth failure returns at once, so there are at most 59 waits between attempts.
    if (attempt >= kReadyAttempts) return CDDA_CDR_DRIVE;
    // Created only after a second failure, and released by the unique_ptr on either return.
    if (attempt == 2) cursor = std::make_unique<WaitCursor>(true);
    WaitForNextSecond();
  }
}

std::uint32_t DiscIdentity() {
  std::uint32_t capacity = 0, second = 0;
  if (cdrGetCapacity(&capacity, &second) == CDR_OK && capacity != 0) return capacity;
  std::uint8_t address[4] = {};
  cdrGetFirstWritableAddr(0, 1, 4, address);
  return Be32(address);
}

void SetMediumLock(int which, int action) {
  const JobParameters& job = Lib().job;
  const std::uint32_t id = DriveId(which == 1 ? job.pos : job.dest);
  rbSetMediumLockState(static_cast<std::int32_t>(id), static_cast<std::uint16_t>(action));
}

int FindTempDisk(std::uint64_t blocks) {
  for (int letter = 2; letter < 26; ++letter) {
    if (dwaudio_common::LetterKind(letter) != dwhost::DriveType::Fixed) continue;
    // Whole blocks are compared strictly: for 1000 blocks asked, a disk needs room for 1001, or
    // 2,354,352 bytes.
    if (dwaudio_common::LetterFreeBytes(letter) / kAudioBlock > blocks) return letter;
  }
  return 255;
}

}  // namespace dwaudio
