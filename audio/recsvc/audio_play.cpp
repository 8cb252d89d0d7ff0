// Audio play of dwrecsvc on the selected recorder: play a track, stop, pause and resume.
#include <cstring>

#include "recsvc_state.h"
#include "big_endian.h"

using namespace dwrecsvc;

namespace {

using dwaudio::Be32;

bool Ready() { return Lib().state == LibraryState::Ready; }

}  // namespace

extern "C" {

// The lock taken here stays in place after a successful start; rbAudioStop releases it.
int rbAudioPlay(uint8_t track) {
  if (!Ready()) return RB_AUDIO;
  cdrLockUnit();
  _cdrTrackInfo_t info;
  std::memset(&info, 0, sizeof info);
  // Track 0 plays the first track.
  info.bTrack = track == 0 ? 1 : track;
  if (cdrGetTrackInformation(&info) != CDR_OK) return RB_AUDIO;
  // The start address arrives as four big-endian bytes, the length as a plain number.
  return cdrPlay(Be32(info.bStart), info.dwLength) == CDR_OK ? RB_OK : RB_AUDIO;
}

int rbAudioStop(void) {
  if (!Ready()) return RB_AUDIO;
  const uint32_t result = cdrStopUnit(1);
  // The unit is unlocked even when stopping failed, and the return value still reports the stop.
  cdrUnlockUnit();
  return result == CDR_OK ? RB_OK : RB_AUDIO;
}

int rbAudioPause(void) {
  if (!Ready()) return RB_AUDIO;
  return cdrPause() == CDR_OK ? RB_OK : RB_AUDIO;
}

int rbAudioResume(void) {
  if (!Ready()) return RB_AUDIO;
  return cdrResume() == CDR_OK ? RB_OK : RB_AUDIO;
}

}  // extern "C"
