// Sending, retrying and judging one request.
#include "mmc_command.h"

#include "dwdrive_codes.h"
#include "dwhost/clock.h"
#include "mmc_state.h"

namespace mmc {
namespace {

constexpr std::uint8_t kUnitAttention = 0x06;
constexpr std::uint8_t kNotReady = 0x02;
constexpr int kAttentionRetries = 3;
// A drive becoming ready gets about 20 seconds; the first retries come quickly.
constexpr int kBecomingReadyRetries = 40;
// Forty retries at 500 ms add up to the 20 seconds, so changing the delay also changes how long
// Execute waits.
constexpr std::uint32_t kRetryDelayMs = 500;

// True for the NOT READY codes that pass by themselves: becoming ready, or a format, operation or
// long write in progress. Other qualifiers of ASC 0x04, such as 0x02 (a start command is needed),
// don't count, because waiting alone would not clear them.
bool BecomingReady(const Sense& sense) {
  return sense.key == kNotReady && sense.asc == 0x04 &&
         (sense.ascq == 0x01 || sense.ascq == 0x04 || sense.ascq == 0x07 || sense.ascq == 0x08);
}

Sense SenseOf(const Completion& completion) {
  return DecodeSense(completion.sense, completion.senseBytes);
}

// A row matches on key and ASC alone; the ASCQ is ignored. Each pair occurs once, so the order of
// the rows doesn't matter.
struct SenseRow {
  std::uint8_t key;
  std::uint8_t asc;
  std::uint32_t result;
};

// The rows of model 1's table that mean the same on every drive, and the MMC conditions that
// correspond to model 1's own.
constexpr SenseRow kSenseTable[] = {
    {0x02, 0x04, CDR_NOT_READY},          {0x02, 0x3A, CDR_NO_MEDIUM},
    {0x02, 0x57, CDR_TOC_UNREADABLE},     {0x04, 0x09, CDR_TRACK_FOLLOWING},
    {0x05, 0x1A, CDR_INVALID_PARAMETER},  {0x05, 0x20, CDR_INVALID_COMMAND},
    {0x05, 0x21, CDR_INVALID_PARAMETER},  {0x05, 0x24, CDR_INVALID_PARAMETER},
    {0x05, 0x25, CDR_INVALID_PARAMETER},  {0x05, 0x26, CDR_INVALID_PARAMETER},
    {0x05, 0x30, CDR_ILLEGAL_TRACK_MODE},  // incompatible medium for the command
    {0x05, 0x64, CDR_ILLEGAL_TRACK_MODE}, {0x06, 0x28, CDR_MEDIUM_CHANGED},
    {0x06, 0x29, CDR_MEDIUM_CHANGED},  // power on or reset
    {0x08, 0x64, CDR_ILLEGAL_TRACK_MODE},
};

}  // namespace

std::uint32_t ResultOfSense(const Sense& sense) {
  // Only a loss of streaming is the under-run model 1 reports as 21; other write errors keep
  // their own code below.
  if (sense.key == 0x03 && sense.asc == 0x0C && sense.ascq == 0x09) return CDR_VENDOR_MEDIUM_FAULT;
  // Sense 02/04/01 that outlasts the retries in Execute ends here as CDR_NOT_READY through the row
  // {0x02, 0x04}.
  for (const SenseRow& row : kSenseTable) {
    if (row.key == sense.key && row.asc == sense.asc) return row.result;
  }
  return CDR_UNKNOWN_ERROR;
}

Completion Execute(const Request& request) {
  const dwmod::DriveAddress drive = State().drive;
  Completion completion = dwmod::Execute(drive, request);
  int attentions = 0;
  int waits = 0;
  // Only CHECK CONDITION is looked at for a retry. A busy status or a transport failure goes
  // straight back for Judge to map.
  while (!completion.Good() && completion.targetStatus == STATUS_CHKCOND) {
    const Sense sense = SenseOf(completion);
    // ASC 0x28 (medium may have changed) is not sent again, so that Judge can report
    // CDR_MEDIUM_CHANGED; a repeat would swallow the news. The two counters are separate, which
    // allows at most 1 + 3 + 40 = 44 sends.
    if (sense.key == kUnitAttention && sense.asc != 0x28 && attentions < kAttentionRetries) {
      ++attentions;
    } else if (BecomingReady(sense) && waits < kBecomingReadyRetries &&
               request.cdb[0] != cdb::kTestUnitReady) {
      ++waits;
      dwhost::Sleep(kRetryDelayMs);
    } else {
      break;
    }
    completion = dwmod::Execute(drive, request);
  }
  return completion;
}

std::uint32_t Judge(const Completion& completion) {
  if (completion.Good()) return CDR_OK;
  ModuleState& state = State();
  // Latched for every failure and not cleared by a later success; BeginCommand clears it when the
  // next entry starts.
  state.errorLatched = true;
  if (completion.TransportFailed()) return CDR_TRANSPORT_FAILURE;
  const Sense sense = SenseOf(completion);
  // Stored only after the transport test, so a transport failure leaves the sense of the previous
  // failure in place.
  state.lastSenseKey = sense.key;
  state.lastAsc = sense.asc;
  state.lastAscq = sense.ascq;
  if (completion.targetStatus == STATUS_BUSY) return CDR_DRIVE_BUSY;
  if (!sense.valid) return CDR_UNKNOWN_ERROR;
  return ResultOfSense(sense);
}

std::uint32_t Run(const Request& request, std::uint32_t* transferred) {
  const Completion completion = Execute(request);
  // Set for a failed command too, so the count alone doesn't tell success.
  if (transferred) *transferred = completion.transferred;
  return Judge(completion);
}

std::uint32_t WaitUntilDone() {
  constexpr std::uint32_t kPollMs = 200;
  const cdb::Cdb6 tur{};
  for (;;) {
    // Sent past the module's own Execute, so the polls that find the drive still working are
    // neither judged nor latched as errors.
    const Completion completion = dwmod::Execute(State().drive, MakeRequest(tur, 0));
    if (completion.Good()) return CDR_OK;
    const Sense sense = SenseOf(completion);
    // ASCQ 0x01 (becoming ready) is left out here, unlike in BecomingReady, and ends the wait with
    // CDR_NOT_READY.
    const bool inProgress = sense.key == kNotReady && sense.asc == 0x04 &&
                            (sense.ascq == 0x04 || sense.ascq == 0x07 || sense.ascq == 0x08);
    if (!inProgress && sense.key != kUnitAttention) return Judge(completion);
    dwhost::Sleep(kPollMs);
  }
}

}  // namespace mmc
