// Small operations the reading and recording jobs share: abort checks with message pumping,
// waiting for the recorder, telling discs apart, tray locks and the disk for temporary files.
#pragma once

#include <cstdint>

namespace dwaudio {

// Returns 254 when an abort was requested (or the application is quitting), else result.
int CheckAbort(int result);
// Waits up to 60 seconds for the selected recorder: 0 ready, 229 not ready in time.
int WaitUnitReady();
// The capacity of the disc in the selected recorder, or its next writable address.
std::uint32_t DiscIdentity();
// which: 1 the source recorder, 0 the destination; action 0 lock, 1 unlock.
void SetMediumLock(int which, int action);
// The first fixed disk from C: to Z: with more free 2352-byte blocks than asked; 255 if none.
int FindTempDisk(std::uint64_t blocks);
// Waits until the second of the time of day changes.
void WaitForNextSecond();

}  // namespace dwaudio
