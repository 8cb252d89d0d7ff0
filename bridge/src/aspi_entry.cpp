// The exported entry points in the ASPI calling form.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "bridge_state.h"
#include "completion.h"
#include "direction_table.h"
#include "dwbridge.h"
#include "dwemu/device.h"

namespace dwbridge {
namespace {

// Turns each exported call into work on the shared BridgeState: take its lock, configure it on
// first use, then find the worker for the adapter number. Inquiry, device type, abort and reset
// are answered on the calling thread. An execute block is checked first, then either failed at
// once or marked pending and handed to the worker. A block's status is published last, after its
// other returned fields.
constexpr char kManagerText[] = "Discwright ASPI";
constexpr std::uint8_t kAdapterScsiId = 7;
// Reported in the adapter-unique bytes; the emulated devices refuse larger transfers.
constexpr auto kMaxTransfer = static_cast<std::uint32_t>(dwemu::kMaxTransferLength);

// Fills with spaces first, so short text is padded and longer text is cut at 16 bytes. The 15
// characters of kManagerText leave one trailing space.
void CopyText(std::uint8_t (&field)[16], const std::string& text) {
  std::memset(field, ' ', sizeof field);
  std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

// Must be the last access to the block, since a waiter may reuse it as soon as the status changes.
std::uint8_t Finish(void* srb, std::uint8_t status) {
  CompleteSrb(srb, status);
  return status;
}

std::uint8_t HostAdapterInquiry(BridgeState& state, SRB_HAInquiry& srb) {
  // Set before the adapter number is checked, so even an SS_INVALID_HA answer tells the caller how
  // many adapters there are.
  srb.HA_Count = static_cast<std::uint8_t>(state.AdapterCount());
  AdapterWorker* worker = state.Worker(srb.SRB_HaId);
  if (worker == nullptr) return Finish(&srb, SS_INVALID_HA);
  srb.HA_SCSI_ID = kAdapterScsiId;
  CopyText(srb.HA_ManagerId, kManagerText);
  CopyText(srb.HA_Identifier, worker->Target().Identifier());
  std::memset(srb.HA_Unique, 0, sizeof srb.HA_Unique);
  srb.HA_Unique[2] = 0x02;  // residual byte count supported
  srb.HA_Unique[3] = 8;     // targets per bus
  // Stored lowest byte first in bytes 4 to 7: a limit of 0x00020000 would be written as 00 00 02
  // 00.
  for (int i = 0; i < 4; ++i)
    srb.HA_Unique[4 + i] = static_cast<std::uint8_t>(kMaxTransfer >> (8 * i));
  return Finish(&srb, SS_COMP);
}

std::uint8_t GetDeviceType(BridgeState& state, SRB_GDEVBlock& srb) {
  AdapterWorker* worker = state.Worker(srb.SRB_HaId);
  if (worker == nullptr) return Finish(&srb, SS_INVALID_HA);
  const auto type = worker->Target().DeviceType(srb.SRB_Target, srb.SRB_Lun);
  if (!type) return Finish(&srb, SS_NO_DEVICE);
  srb.SRB_DeviceType = *type;
  return Finish(&srb, SS_COMP);
}

// Completes a refused request on the calling thread without queueing it. The length becomes 0
// because nothing was moved, and the refusal is traced like any other request.
std::uint8_t FailExecute(BridgeState& state, SRB_ExecSCSICmd& srb, std::uint8_t status,
                         std::uint8_t hostStatus) {
  srb.SRB_HaStat = hostStatus;
  srb.SRB_TargStat = STATUS_GOOD;
  srb.SRB_BufLen = 0;
  FinishRequest(state.TraceFile(), srb.SRB_HaId, &srb, status, nullptr, 0);
  return status;
}

std::uint8_t Execute(BridgeState& state, SRB_ExecSCSICmd& srb) {
  AdapterWorker* worker = state.Worker(srb.SRB_HaId);
  if (worker == nullptr) return FailExecute(state, srb, SS_INVALID_HA, HASTAT_OK);
  if (!worker->Target().DeviceType(srb.SRB_Target, srb.SRB_Lun)) {
    return FailExecute(state, srb, SS_NO_DEVICE, HASTAT_SEL_TO);
  }
  // A block whose two address fields disagree was filled without SrbSetBuffer: its buffer
  // cannot be trusted.
  const bool addressesAgree =
      static_cast<std::uint32_t>(srb.SRB_BufPointer64) == srb.SRB_BufPointer;
  // A CDB length of 1 to 16 passes here, while 0 or 17 is refused. A null buffer is accepted only
  // with a data length of 0. For a buffer at 0x7F0012345678, the 4-byte field must hold
  // 0x12345678.
  if (srb.SRB_CDBLen == 0 || srb.SRB_CDBLen > sizeof srb.CDBByte || !addressesAgree ||
      (srb.SRB_BufLen != 0 && SrbGetBuffer(&srb) == nullptr)) {
    return FailExecute(state, srb, SS_INVALID_SRB, HASTAT_OK);
  }
  PreparedRequest request;
  request.cdbLength = EffectiveCdbLength(srb.CDBByte[0], srb.SRB_CDBLen);
  request.direction = TransferDirection(srb.SRB_Flags, srb.CDBByte[0], srb.SRB_BufLen);
  srb.SRB_HaStat = HASTAT_OK;
  srb.SRB_TargStat = STATUS_GOOD;
  // Must come before Submit: the worker may finish the block immediately, and marking it pending
  // afterwards would wipe out the final status and leave a waiter asleep.
  MarkPending(&srb);
  worker->Submit(&srb, request);  // the block belongs to the worker from here on
  return SS_PENDING;
}

// Searches only the queue of the adapter named in the abort block, so a request queued on another
// adapter gives SS_ABORT_FAIL. On success two blocks complete: the aborted one with SS_ABORTED,
// then this one with SS_COMP.
std::uint8_t Abort(BridgeState& state, SRB_Abort& srb) {
  AdapterWorker* worker = state.Worker(srb.SRB_HaId);
  if (worker == nullptr) return Finish(&srb, SS_INVALID_HA);
  const void* target = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(srb.SRB_ToAbort));
  return Finish(&srb, worker->Abort(target) ? SS_COMP : SS_ABORT_FAIL);
}

std::uint8_t ResetDevice(BridgeState& state, SRB_BusDeviceReset& srb) {
  AdapterWorker* worker = state.Worker(srb.SRB_HaId);
  if (worker == nullptr) return Finish(&srb, SS_INVALID_HA);
  // Called directly on this thread, not through the worker's queue.
  return Finish(&srb, worker->Target().Reset(srb));
}

}  // namespace
}  // namespace dwbridge

using dwbridge::BridgeState;

extern "C" DWBRIDGE_API uint32_t GetASPI32SupportInfo(void) {
  BridgeState& state = BridgeState::Instance();
  auto lock = state.Lock();
  state.EnsureConfigured();
  const int count = state.AdapterCount();
  // Without adapters the result is 0xE800; with two it is 0x0102.
  if (count == 0) return static_cast<uint32_t>(SS_NO_ADAPTERS) << 8;
  return (static_cast<uint32_t>(SS_COMP) << 8) | static_cast<uint32_t>(count);
}

extern "C" DWBRIDGE_API uint32_t SendASPI32Command(void* srb) {
  // There is no block to write a status to, so the return value alone carries the error.
  if (srb == nullptr) return SS_INVALID_SRB;
  BridgeState& state = BridgeState::Instance();
  auto lock = state.Lock();
  state.EnsureConfigured();
  // The command byte is at offset 0 in every block type, so it can be read before the type is
  // known; it then decides which structure the memory is treated as.
  switch (static_cast<SRB_Header*>(srb)->SRB_Cmd) {
    case SC_HA_INQUIRY:
      return dwbridge::HostAdapterInquiry(state, *static_cast<SRB_HAInquiry*>(srb));
    case SC_GET_DEV_TYPE:
      return dwbridge::GetDeviceType(state, *static_cast<SRB_GDEVBlock*>(srb));
    case SC_EXEC_SCSI_CMD:
      return dwbridge::Execute(state, *static_cast<SRB_ExecSCSICmd*>(srb));
    case SC_ABORT_SRB:
      return dwbridge::Abort(state, *static_cast<SRB_Abort*>(srb));
    case SC_RESET_DEV:
      return dwbridge::ResetDevice(state, *static_cast<SRB_BusDeviceReset*>(srb));
    default:
      return dwbridge::Finish(srb, SS_INVALID_CMD);
  }
}

extern "C" DWBRIDGE_API int IsWin32s(void) { return 0; }

namespace {

// Asks one question of an adapter while the state lock is held, so the adapter cannot be dropped
// meanwhile by another holder of that lock. The type of none is taken from what ask returns, which
// makes both branches agree.
template <class Ask>
auto AskAdapter(uint8_t hostAdapter, Ask ask,
                decltype(ask(std::declval<dwbridge::Adapter&>())) none) {
  BridgeState& state = BridgeState::Instance();
  auto lock = state.Lock();
  state.EnsureConfigured();
  dwbridge::AdapterWorker* worker = state.Worker(hostAdapter);
  return worker == nullptr ? none : ask(worker->Target());
}

}  // namespace

extern "C" DWBRIDGE_API uint32_t dwMaxTransfer(uint8_t hostAdapter, uint8_t target, uint8_t lun) {
  return AskAdapter(
      hostAdapter, [&](dwbridge::Adapter& adapter) { return adapter.MaxTransfer(target, lun); },
      0u);
}

extern "C" DWBRIDGE_API uint32_t dwDevicePath(uint8_t hostAdapter, uint8_t target, uint8_t lun,
                                              char* name, uint32_t size) {
  const std::string path = AskAdapter(
      hostAdapter, [&](dwbridge::Adapter& adapter) { return adapter.DevicePath(target, lun); },
      std::string());
  // Without a buffer the full length is returned, so a caller can ask first and then provide that
  // length plus one byte.
  if (name == nullptr || size == 0) return static_cast<uint32_t>(path.size());
  // One byte is kept for the NUL: /dev/sr0 needs a size of 9, and a size of 5 yields /dev and
  // returns 4.
  const std::size_t count = std::min<std::size_t>(path.size(), size - 1);
  std::memcpy(name, path.data(), count);
  name[count] = '\0';
  return static_cast<uint32_t>(count);
}

extern "C" DWBRIDGE_API int dwClaimDevice(uint8_t hostAdapter, uint8_t target, uint8_t lun) {
  return AskAdapter(
      hostAdapter, [&](dwbridge::Adapter& adapter) { return adapter.Claim(target, lun); },
      static_cast<int>(DW_CLAIM_NO_DEVICE));
}
