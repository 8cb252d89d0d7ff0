// One SCSI request of a command module, the way both modules send it: build an execute block
// for a drive address, send it through the bridge, wait for it and read the outcome. Judging
// the outcome (sense to result code) is each module's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "srb.h"

namespace dwmod {

// Sense length of every command unless its table says otherwise.
inline constexpr std::uint8_t kSenseLength = 14;

// An execute request block with the 8-byte alignment the bridge needs for its status word.
struct alignas(8) AlignedSrb {
  SRB_ExecSCSICmd srb;
};

struct DriveAddress {
  std::uint8_t hostAdapter = 0;
  std::uint8_t target = 0;
  std::uint8_t lun = 0;
};

struct Request {
  std::uint8_t cdb[16] = {};
  std::uint8_t cdbBytes = 0;        // bytes of the command block
  std::uint8_t cdbLengthField = 0;  // value of the CDB length field (differs for two quirks)
  std::uint8_t flags = 0;           // SRB_DIR_IN, SRB_DIR_OUT or 0
  std::uint8_t senseLength = kSenseLength;
  void* data = nullptr;
  std::uint32_t dataLength = 0;
};

// A request from a typed command block or a fixed byte table.
template <class Cdb>
Request MakeRequest(const Cdb& cdb, std::uint8_t flags, void* data = nullptr,
                    std::uint32_t dataLength = 0) {
  static_assert(sizeof(Cdb) <= 16);
  Request request;
  std::memcpy(request.cdb, &cdb, sizeof(Cdb));
  request.cdbBytes = static_cast<std::uint8_t>(sizeof(Cdb));
  request.cdbLengthField = request.cdbBytes;
  request.flags = flags;
  request.data = data;
  request.dataLength = dataLength;
  return request;
}

// What came back from one request.
struct Completion {
  std::uint8_t status = 0;  // request status
  std::uint8_t hostStatus = 0;
  std::uint8_t targetStatus = 0;
  std::uint32_t transferred = 0;  // bytes moved, never more than the data length
  std::uint8_t senseKey = 0;      // sense byte 2 as received, 0 when outside the sense length
  std::uint8_t asc = 0;           // sense byte 12, 0 when outside the sense length
  std::uint8_t sense[SRB_SENSE_AREA] = {};  // the sense bytes within the sense length
  std::uint8_t senseBytes = 0;

  // A request succeeded exactly when it completed and the target reported GOOD.
  bool Good() const { return status == SS_COMP && targetStatus == STATUS_GOOD; }
  // The request never reached a verdict of the drive: the host, the bus or the transport
  // failed (no CHECK CONDITION, no BUSY).
  bool TransportFailed() const {
    return !Good() && targetStatus == STATUS_GOOD && hostStatus != HASTAT_OK;
  }
};

// Fills an execute block for the drive.
void FillRequestBlock(SRB_ExecSCSICmd& srb, const DriveAddress& drive, const Request& request);
// Reads the outcome of a completed execute block.
Completion ReadCompletion(const SRB_ExecSCSICmd& srb, std::uint8_t finalStatus);
// Sends a request and waits for it, without judging.
Completion Execute(const DriveAddress& drive, const Request& request);

}  // namespace dwmod
