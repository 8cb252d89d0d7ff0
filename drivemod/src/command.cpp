// Building, sending, waiting for and judging one request.
#include "command.h"

#include <memory>
#include <new>

#include "dwbridge.h"
#include "dwdrive_codes.h"
#include "kx710032.h"
#include "module_state.h"

namespace kx {

void FillRequestBlock(SRB_ExecSCSICmd& srb, const Request& request) {
  const ModuleState& state = State();
  std::memset(&srb, 0, sizeof srb);
  srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
  srb.SRB_HaId = state.hostAdapter;
  srb.SRB_Flags = request.flags;
  srb.SRB_Target = state.target;
  srb.SRB_Lun = state.lun;
  srb.SRB_BufLen = request.dataLength;
  SrbSetBuffer(&srb, request.data);
  srb.SRB_SenseLen = request.senseLength;
  srb.SRB_CDBLen = request.cdbLengthField;
  std::memcpy(srb.CDBByte, request.cdb, request.cdbBytes);
}

Completion ReadCompletion(const SRB_ExecSCSICmd& srb, std::uint8_t finalStatus) {
  Completion completion;
  completion.status = finalStatus;
  completion.targetStatus = srb.SRB_TargStat;
  completion.transferred = srb.SRB_BufLen;
  // The sense area is read only within the sense length the request asked for.
  const std::size_t senseLength =
      srb.SRB_SenseLen < SRB_SENSE_AREA ? srb.SRB_SenseLen : SRB_SENSE_AREA;
  completion.senseKey = senseLength > 2 ? srb.SenseArea[2] : 0;
  completion.asc = senseLength > 12 ? srb.SenseArea[12] : 0;
  return completion;
}

Completion Execute(const Request& request) {
  std::unique_ptr<AlignedSrb> block(new (std::nothrow) AlignedSrb{});
  if (!block) {
    Completion failed;
    failed.status = SS_ERR;
    return failed;
  }
  FillRequestBlock(block->srb, request);
  SendASPI32Command(&block->srb);
  const auto finalStatus = static_cast<std::uint8_t>(dwWaitForSrb(&block->srb));
  Completion completion = ReadCompletion(block->srb, finalStatus);
  if (completion.transferred > request.dataLength) completion.transferred = request.dataLength;
  return completion;
}

std::uint32_t Judge(const Completion& completion) {
  if (completion.Good()) return CDR_OK;
  ModuleState& state = State();
  state.lastSenseKey = completion.senseKey;
  state.lastAsc = completion.asc;
  return Match_Error();
}

std::uint32_t Run(const Request& request) { return Judge(Execute(request)); }

std::uint32_t Run(const Request& request, std::uint32_t* transferred) {
  const Completion completion = Execute(request);
  if (transferred) *transferred = completion.transferred;
  return Judge(completion);
}

}  // namespace kx
