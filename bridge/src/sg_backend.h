// Real SCSI devices through the Linux SCSI generic driver: enumeration of /dev/sg*, one host
// adapter per SCSI host (and channel), requests executed with SG_IO. Every system call goes
// through SgSystem so the mapping can be tested without a device.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <scsi/sg.h>

#include "adapter.h"
#include "dwbridge/export.h"

namespace dwbridge {

struct SgSystem {
  std::function<std::vector<std::string>()> listNodes;  // /dev/sg* paths
  std::function<int(const std::string& path)> open;     // a file descriptor, or -1
  std::function<int(int fd, unsigned long request, void* argument)> ioctl;
  std::function<void(int fd)> close;
};

// The operating system itself.
DWBRIDGE_API SgSystem RealSgSystem();

// Replaces the system calls the bridge uses for real devices from the next configuration on
// (tests); an empty SgSystem goes back to RealSgSystem().
DWBRIDGE_API void UseSgSystem(SgSystem system);
SgSystem CurrentSgSystem();

// The SG_IO time-out of every request. The block itself has no time-out, but a drive that
// never answers must not hang its caller for ever; closing a disc takes a few minutes.
inline constexpr unsigned kSgTimeoutMs = 30u * 60u * 1000u;

// Fills an SG_IO header for an execute request. senseBuffer must hold SRB_SENSE_AREA bytes.
DWBRIDGE_API void PrepareSgRequest(const SRB_ExecSCSICmd& srb, const PreparedRequest& request,
                                   std::uint8_t* senseBuffer, sg_io_hdr_t& header);
// Maps a finished SG_IO header onto the block (host adapter status, target status, buffer
// length, sense) and returns the final status.
DWBRIDGE_API std::uint8_t ApplySgResult(const sg_io_hdr_t& header, const std::uint8_t* senseBuffer,
                                        SRB_ExecSCSICmd& srb);

// Finds the SCSI generic devices and groups them into adapters in host order.
DWBRIDGE_API std::vector<std::unique_ptr<Adapter>> EnumerateSgAdapters(const SgSystem& system);

}  // namespace dwbridge
