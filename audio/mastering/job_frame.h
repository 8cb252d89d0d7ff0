// The frame every job call of dwaudio runs in: parameter checks and storage, the box around the
// job, the result report and the library's bookkeeping.
#pragma once

#include <functional>

#include "mastering_state.h"

namespace dwaudio {

struct JobCall {
  int expectedCommand = 0;
  int testMode = 0, source = 0, track = 0, pos1 = 0, pos2 = 0, pos3 = 0;
  int destAdapter = 0, destTarget = 0, destLun = 0, command = 0;
  const char* path = nullptr;
  std::uint32_t pumping = 0;
  char* resultText = nullptr;
  unsigned short mode = 0;
};

// Runs job inside the frame; successText (may be null) is reported for result 0.
int RunJob(const JobCall& call, const std::function<int()>& job, const char* successText);

// The two jobs (track reading and track recording).
int ReadWavJob();
int MasterTrackJob(int mode);

}  // namespace dwaudio
