// The exported interface of dwaudio: the box, the two job calls in their frame, abort, the
// pumping switch, the version and the SCSI address of a CD-ROM drive letter.
#include <cstring>

#include "dwhost/window.h"
#include "job_frame.h"
#include "letter_map.h"
#include "progress_box.h"

namespace dwaudio {

// Exported calls of the library, which work on one shared State reached through Lib(), a
// function-local static built on first use. The two job calls pack their arguments into a JobCall
// and hand it with a job function to RunJob, which fills the shared parameters, runs the job
// between opening and closing the box, and reports the result. CDDAInit supplies the window and
// box coordinates that drawing uses, so it comes before the other drawing calls.
State& Lib() {
  static State state;
  return state;
}

// A command whose low byte differs from the expected one yields 243 before the box is opened:
// nothing is drawn and resultText stays untouched. Only low bytes count, so 0x102 passes as
// command 2 and source 256 becomes 0, drive A:.
int RunJob(const JobCall& call, const std::function<int()>& job, const char* successText) {
  State& s = Lib();
  s.callPumping = call.pumping != 0;
  int result = CDDA_BAD_COMMAND;
  if ((call.command & 0xFF) == call.expectedCommand) {
    JobParameters& p = s.job;
    p.testMode = static_cast<std::uint8_t>(call.testMode);
    p.source = static_cast<std::uint8_t>(call.source);
    p.track = static_cast<std::uint8_t>(call.track);
    p.pos[0] = static_cast<std::uint8_t>(call.pos1);
    p.pos[1] = static_cast<std::uint8_t>(call.pos2);
    p.pos[2] = static_cast<std::uint8_t>(call.pos3);
    p.dest[0] = static_cast<std::uint8_t>(call.destAdapter);
    p.dest[1] = static_cast<std::uint8_t>(call.destTarget);
    p.dest[2] = static_cast<std::uint8_t>(call.destLun);
    p.command = static_cast<std::uint8_t>(call.command);
    p.mode = call.mode;
    s.sourcePath = call.path ? call.path : "";
    OpenBox();
    FillBoxWhite();
    result = job();
    CloseBox();
    if (result == CDDA_OK) {
      // A null successText makes success silent: neither the box nor resultText receives a text.
      if (successText) {
        if (call.resultText) std::strcpy(call.resultText, successText);
        DrawBoxText(successText);
      }
    } else {
      ReportResult(result, call.resultText);
    }
  }
  // Reached by refused commands too, so lastResult also records their 243.
  s.job.command = 0;
  s.lastResult = result;
  s.callPumping = false;
  return result;
}

}  // namespace dwaudio

using namespace dwaudio;

extern "C" {

// Coordinates are kept as 16-bit values, but the return value is left as passed in. Parameters and
// path of an earlier job are dropped; the abort flag and pumping switch are not touched.
int CDDAInit(HWND client, int left, int top, int right, int bottom) {
  State& s = Lib();
  s.client = client;
  s.left = static_cast<std::int16_t>(left);
  s.top = static_cast<std::int16_t>(top);
  s.right = static_cast<std::int16_t>(right);
  s.bottom = static_cast<std::int16_t>(bottom);
  s.job = JobParameters();
  s.sourcePath.clear();
  return left;
}

int CDDADrawBox(void) {
  const State& s = Lib();
  // The frame in the window's pen (black) around the interior in its brush (white).
  dwhost::FillRect(s.client, s.left - 1, s.top - 1, s.right + 1, s.bottom + 1,
                   dwhost::Rgb(0, 0, 0));
  // Must follow the black fill, which it covers except for the one-pixel rim.
  dwhost::FillRect(s.client, s.left, s.top, s.right, s.bottom, dwhost::Rgb(255, 255, 255));
  return 0;
}

int CDDAReadWav(int testMode, int source, int track, int pos1, int pos2, int pos3, int destAdapter,
                int destTarget, int destLun, int command, const char* path, uint32_t pumping) {
  JobCall call{CDDA_COMMAND_READ, testMode, source,  track, pos1,    pos2,    pos3, destAdapter,
               destTarget,        destLun,  command, path,  pumping, nullptr, 0};
  return RunJob(call, ReadWavJob, kReadSuccessText);
}

int CDDAMasterTrk(int testMode, int source, int track, int pos1, int pos2, int pos3,
                  int destAdapter, int destTarget, int destLun, int command, const char* path,
                  uint32_t pumping, char* resultText, unsigned short mode) {
  JobCall call{
      CDDA_COMMAND_MASTER, testMode, source,  track, pos1,    pos2,       pos3, destAdapter,
      destTarget,          destLun,  command, path,  pumping, resultText, mode};
  // Only mode 2 has a success text; modes 0 and 1 finish silently, while failures are reported in
  // every mode.
  return RunJob(
      call, [mode] { return MasterTrackJob(mode); },
      mode == CDDA_MODE_READ_AND_RECORD ? kMasterSuccessText : nullptr);
}

// Only sets the flag and returns without waiting for the job to stop.
void CDDAAbort(void) { Lib().abortFlag.store(1); }

// The pointer serves purely as a yes/no value and is never dereferenced. This switch is separate
// from callPumping, which RunJob sets and clears for each call.
void* CDDAWinMsg(void* on) {
  Lib().pumpSwitch.store(on != nullptr ? 1 : 0);
  return on;
}

int CDDAGetVersion(int32_t* version) {
  *version = 7;
  return 0;
}

// *address is written only on success; 228 and 242 pass through from the lookup. Adapter 1, target
// 2, LUN 0 gives 0x010200FF.
int rbGetDrvID(int letter, int32_t* address) {
  if (!dwaudio_common::ScsiManagerReady()) return CDDA_ASPI;
  std::uint32_t id = 0;
  const int result = dwaudio_common::CdromAddressOfLetter(letter, &id);
  if (result == 0) *address = static_cast<int32_t>(id);
  return result;
}

}  // extern "C"
