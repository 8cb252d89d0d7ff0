// Writing on recorder model 1: track parameters, the pipelined asynchronous write, the
// synchronous write, cache flush, closing, track reservation and the disc-at-once information.
#include <cstring>

#include "answers.h"
#include "big_endian.h"
#include "cdb.h"
#include "command.h"
#include "dwbridge.h"
#include "dwdrive_codes.h"
#include "info_requests.h"
#include "kx710032.h"
#include "mode_pages.h"
#include "module_state.h"

using namespace kx;

namespace {

constexpr std::uint32_t kMaxWriteBlocks = 64;
// A write the drive answers BUSY is sent again; a drive that stays busy this many times fails
// the write instead of letting its blocks go missing.
constexpr int kMaxBusyResends = 4;
// The block size the synchronous write uses when none was ever set (it tests nothing).
constexpr std::uint32_t kWriteBlockSizeNotSet = 0xFF;

// The last write sent on the write block, kept so that a BUSY write can be sent again as it was.
Request g_lastWrite;

// Waits for the write in flight, if any, and gives its final status.
std::uint8_t AwaitWriteBlock() {
  ModuleState& state = State();
  if (!state.writeInFlight) return 0;
  const auto status = static_cast<std::uint8_t>(dwWaitForSrb(&state.writeRequest->srb));
  state.writeInFlight = false;
  return status;
}

void SendOnWriteBlock(const Request& request) {
  ModuleState& state = State();
  FillRequestBlock(state.writeRequest->srb, request);
  SendASPI32Command(&state.writeRequest->srb);
  state.writeInFlight = true;
}

// Waits for the outstanding asynchronous write and judges it: done only when it completed with
// target status GOOD; BUSY is sent again a bounded number of times; any other outcome stores
// its sense and gives Match_Error(). Afterwards the writer is idle.
uint32_t JudgeOutstandingWrite() {
  ModuleState& state = State();
  std::uint8_t status = AwaitWriteBlock();
  Completion completion = ReadCompletion(state.writeRequest->srb, status);
  for (int resend = 0; resend < kMaxBusyResends && completion.targetStatus == STATUS_BUSY;
       ++resend) {
    SendOnWriteBlock(g_lastWrite);
    status = AwaitWriteBlock();
    completion = ReadCompletion(state.writeRequest->srb, status);
  }
  state.writeIdle = true;
  return Judge(completion);
}

// Before a command that ends the stream: the outstanding write is judged first so that a failure
// of the last batch is not lost. The sense of that failure is kept to be restored at the end.
struct PendingWriteOutcome {
  uint32_t result = CDR_OK;
  std::uint8_t senseKey = 0;
  std::uint8_t asc = 0;
};

PendingWriteOutcome SettleWrites() {
  PendingWriteOutcome outcome;
  ModuleState& state = State();
  if (!state.writeIdle) {
    outcome.result = JudgeOutstandingWrite();
    outcome.senseKey = state.lastSenseKey;
    outcome.asc = state.lastAsc;
  } else {
    AwaitWriteBlock();  // a write declared idle may still be in flight
  }
  return outcome;
}

// The failure of the last write wins over the result of what followed it.
uint32_t Report(const PendingWriteOutcome& pending, uint32_t result) {
  if (pending.result == CDR_OK) return result;
  ModuleState& state = State();
  state.lastSenseKey = pending.senseKey;
  state.lastAsc = pending.asc;
  state.errorLatched = true;
  return pending.result;
}

Request WriteRequest(uint32_t count, const void* buffer, std::uint32_t blockSize) {
  cdb::Write10 cdb;
  cdb.count.Set(count);
  return MakeRequest(cdb, SRB_DIR_OUT, const_cast<void*>(buffer), count * blockSize);
}

// Block length each type must have.
constexpr std::uint32_t kTypeBlockLength[5] = {2336, 2048, 2056, 2332, 2352};
// Data form of the track set-up command by type.
constexpr std::uint8_t kTypeDataForm[5] = {0x03, 0x02, 0x04, 0x08, 0x00};
constexpr std::uint8_t kAudioType = 4;

#pragma pack(push, 1)
// MODE SELECT parameter list of the first track: header, block descriptor, page 0x24.
struct DiscFormatParameters {
  std::uint8_t header[4] = {0x00, 0x00, 0x00, 0x08};
  std::uint8_t density = 0;
  std::uint8_t blockCount[3] = {};
  std::uint8_t reserved = 0;
  Be24 blockLength{};
  std::uint8_t pageCode = 0x24;
  std::uint8_t pageLength = 0x0A;
  std::uint8_t discFormat = 0;
  std::uint8_t zero[9] = {};
};
#pragma pack(pop)
static_assert(sizeof(DiscFormatParameters) == 24);

// Steps 2 to 6 of setting the write parameters.
uint32_t ApplyWriteParameters(const _cdrWritePara_t* para) {
  ModuleState& state = State();
  std::uint8_t track = para->bTrack;
  if (track == 0) {
    DiscInfo disc;
    if (uint32_t result = ReadDiscInformation(disc)) return result;
    if (disc.nextTrack == 0xFF) return Match_Error();
    track = disc.nextTrack;
  }
  const std::uint32_t blockLength = para->dwBlockLength;

  // Write mode page: keep the test-write bit, set the block length.
  uint32_t result = ChangePage(kWriteModePage, 2, [blockLength](ModeData& data) {
    data.bytes[3] = 8;
    data.bytes[kBlockDescriptor] = 0;
    WriteBe(data.bytes + kBlockDescriptor + 5, 3, blockLength);
    data.page()[3] &= 0xFE;
    return uint32_t{CDR_OK};
  });
  if (result) return result;

  const std::uint8_t type = para->bType;
  if (track == 1) {  // the first track also sets the disc format
    if (type > kAudioType || kTypeBlockLength[type] != blockLength) return CDR_INVALID_ARGUMENT;
    DiscFormatParameters parameters;
    parameters.density = type == 0 ? 0x02 : 0x00;
    parameters.blockLength.Set(blockLength);
    parameters.discFormat = (type == 0 || type == 2 || type == 3) ? 0x20 : 0x00;
    cdb::ModeSelect6 select;
    select.length = sizeof parameters;
    if ((result = Run(MakeRequest(select, 0, &parameters, sizeof parameters)))) return result;
  }
  if (type > kAudioType) return CDR_INVALID_ARGUMENT;

  std::uint8_t control = 0x6;  // data, copy permitted
  if (type == kAudioType) control = para->bPreEmphasis ? 0x3 : 0x2;
  state.trackControl = control;
  cdb::TrackSetup10 setup;
  setup.dataForm = kTypeDataForm[type];
  const std::uint8_t sentControl = para->bCopyProhibited ? (control & ~0x2) : control;
  setup.control = static_cast<std::uint8_t>(sentControl << 4);
  setup.track = track;
  state.writeBlockSize = blockLength;
  return Run(MakeRequest(setup, 0));
}

}  // namespace

extern "C" {

uint32_t _cdrSetWritePara(const _cdrWritePara_t* para) {
  ModuleState& state = State();
  state.errorLatched = false;
  const PendingWriteOutcome pending = SettleWrites();
  state.writeIdle = true;
  if (state.notSelected) return CDR_NO_DRIVE;
  return Report(pending, ApplyWriteParameters(para));
}

uint32_t _cdrGetWritePara(_cdrWritePara_t* para) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  std::memset(para, 0xFF, sizeof *para);
  ModeData format;
  if (uint32_t result = SensePage(kDiscFormatPage, format)) return result;
  ModeData vendor;
  if (uint32_t result = SensePage(kVendorWritePage, vendor)) return result;
  const std::uint8_t f = format.page()[2];
  const std::uint32_t blockLength = ReadBe(format.bytes + kBlockDescriptor + 5, 3);
  para->bFormat = format.page()[6] & 0x7F;
  para->bTrack = vendor.page()[3];
  std::uint8_t type = 0xFF;
  if (f != 0) {
    if (f == 0x10 || f == 0x20) {
      if (blockLength == 2056)
        type = 2;
      else if (blockLength == 2332)
        type = 3;
      else if (blockLength == 2336)
        type = 0;
    }
  } else if (blockLength == 2048) {
    type = 1;
  } else if (blockLength == 2352) {
    type = 4;
  }
  para->bType = type;
  para->dwBlockLength = blockLength;
  para->bCopyProhibited = (vendor.page()[2] >> 1) & 1;
  para->bPreEmphasis = vendor.page()[2] & 1;
  for (std::size_t i = 0; i < sizeof para->bVendor; ++i) {
    const std::uint8_t c = vendor.page()[5 + i];
    para->bVendor[i] = (c >= 0x20 && c < 0x7F) ? c : '0';
  }
  para->bZero = 0;
  return CDR_OK;
}

uint32_t _cdrWrite(uint32_t, uint32_t count, uint32_t, const void* buffer) {
  ModuleState& state = State();
  if (state.notSelected) return CDR_NO_DRIVE;
  if (count > kMaxWriteBlocks || !state.writeBlockSize) return CDR_INVALID_ARGUMENT;
  if (!state.writeIdle) {
    if (uint32_t result = JudgeOutstandingWrite()) return result;  // the new write is not sent
  } else {
    AwaitWriteBlock();
  }
  state.errorLatched = false;
  g_lastWrite = WriteRequest(count, buffer, *state.writeBlockSize);
  SendOnWriteBlock(g_lastWrite);
  state.writeIdle = false;
  return CDR_OK;
}

uint32_t _cdrWriteTrack(uint32_t, uint32_t, uint32_t, uint32_t count, const void* buffer) {
  ModuleState& state = State();
  state.errorLatched = false;
  // The write block cannot be reused while the bridge still has it.
  const PendingWriteOutcome pending = SettleWrites();
  if (pending.result) return Report(pending, pending.result);
  g_lastWrite = WriteRequest(count, buffer, state.writeBlockSize.value_or(kWriteBlockSizeNotSet));
  SendOnWriteBlock(g_lastWrite);
  const std::uint8_t status = AwaitWriteBlock();
  const Completion completion = ReadCompletion(state.writeRequest->srb, status);
  if (!completion.Good()) return Judge(completion);
  state.writeIdle = true;
  return CDR_OK;
}

uint32_t _cdrSyncCache(void) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  ModuleState& state = State();
  const PendingWriteOutcome pending = SettleWrites();
  uint32_t result = Run(MakeRequest(cdb::kSynchronizeCache, SRB_DIR_IN));
  state.writeIdle = true;
  if (result == CDR_OK) result = _cdrSetRdSp(4);
  return Report(pending, result);
}

uint32_t _cdrFinishTrk(void) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  return Run(MakeRequest(cdb::kFinishTrack, 0));
}

uint32_t _cdrCloseSession(uint32_t leaveOpen, uint32_t) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  cdb::Close10 cdb;
  cdb.what = leaveOpen ? 1 : 0;
  return Run(MakeRequest(cdb, 0));
}

uint32_t _cdrReserveTrack(uint32_t length, uint8_t* track) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  cdb::ReserveTrack10 cdb;
  cdb.control = State().trackControl;
  cdb.length.Set(length);
  if (uint32_t result = Run(MakeRequest(cdb, 0))) return result;
  TrackInfoAnswer answer;
  const uint32_t result = ReadTrackInformation(1, answer);
  *track = result == CDR_OK ? answer.trackCount : 0;
  return result;
}

uint32_t _cdrWriteDAO(uint32_t discFormat, uint32_t length, const void* cueSheet) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  cdb::WriteDao10 cdb;
  cdb.discFormat = static_cast<std::uint8_t>(discFormat);
  cdb.length.Set(length & 0xFFFF);
  return Run(MakeRequest(cdb, SRB_DIR_OUT, const_cast<void*>(cueSheet), length & 0xFFFF));
}

uint32_t _cdrSetDAOPara(uint32_t blockSize, uint32_t idle) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  ModuleState& state = State();
  state.writeBlockSize = blockSize;
  state.writeIdle = idle != 0;
  return CDR_OK;
}

uint32_t _cdrWriteBuffer(uint32_t offset, uint32_t length, const void* buffer) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  cdb::Buffer10 cdb;
  cdb.opcode = 0x3B;
  cdb.offset.Set(offset);
  cdb.length.Set(length);
  return Run(MakeRequest(cdb, SRB_DIR_OUT, const_cast<void*>(buffer), length & 0xFFFFFF));
}

}  // extern "C"
