// Building, sending, waiting for and reading one request.
#include "dwmod/request.h"

#include <memory>
#include <new>

#include "dwbridge.h"

namespace dwmod {

// Carries one SCSI request through the bridge: Execute allocates a block, fills it, sends it,
// waits, and copies the outcome into a Completion. The block is zeroed before filling, so fields
// not set here start at 0. The data buffer stays the caller's and must live until the wait ends.
void FillRequestBlock(SRB_ExecSCSICmd& srb, const DriveAddress& drive, const Request& request) {
  std::memset(&srb, 0, sizeof srb);
  srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
  srb.SRB_HaId = drive.hostAdapter;
  srb.SRB_Flags = request.flags;
  srb.SRB_Target = drive.target;
  srb.SRB_Lun = drive.lun;
  srb.SRB_BufLen = request.dataLength;
  SrbSetBuffer(&srb, request.data);
  srb.SRB_SenseLen = request.senseLength;
  // Taken from its own field, so the announced length can differ from the number of bytes copied
  // below.
  srb.SRB_CDBLen = request.cdbLengthField;
  std::memcpy(srb.CDBByte, request.cdb, request.cdbBytes);
}

Completion ReadCompletion(const SRB_ExecSCSICmd& srb, std::uint8_t finalStatus) {
  Completion completion;
  completion.status = finalStatus;
  completion.hostStatus = srb.SRB_HaStat;
  completion.targetStatus = srb.SRB_TargStat;
  completion.transferred = srb.SRB_BufLen;
  // The sense area is read only within the sense length the request asked for.
  const std::size_t senseLength =
      srb.SRB_SenseLen < SRB_SENSE_AREA ? srb.SRB_SenseLen : SRB_SENSE_AREA;
  // Sense bytes beyond the requested length read as 0; the default of 14 covers both the key and
  // byte 12.
  completion.senseKey = senseLength > 2 ? srb.SenseArea[2] : 0;
  completion.asc = senseLength > 12 ? srb.SenseArea[12] : 0;
  std::memcpy(completion.sense, srb.SenseArea, senseLength);
  completion.senseBytes = static_cast<std::uint8_t>(senseLength);
  return completion;
}

Completion Execute(const DriveAddress& drive, const Request& request) {
  // An allocation failure is reported as an SS_ERR completion, with nothing sent.
  std::unique_ptr<AlignedSrb> block(new (std::nothrow) AlignedSrb{});
  if (!block) {
    Completion failed;
    failed.status = SS_ERR;
    return failed;
  }
  FillRequestBlock(block->srb, drive, request);
  SendASPI32Command(&block->srb);
  // The block must stay alive and unread until this wait returns.
  const auto finalStatus = static_cast<std::uint8_t>(dwWaitForSrb(&block->srb));
  Completion completion = ReadCompletion(block->srb, finalStatus);
  if (completion.transferred > request.dataLength) completion.transferred = request.dataLength;
  return completion;
}

}  // namespace dwmod
