// Real SCSI devices through the Linux SCSI generic driver: enumeration of /dev/sg* (and of
// /dev/sr* for drives whose generic node is missing or not permitted), one host adapter per
// SCSI host (and channel), requests executed with SG_IO. Every system call goes through
// SgSystem so the mapping can be tested without a device.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <scsi/sg.h>

#include "adapter.h"
#include "dwbridge/export.h"

namespace dwbridge {

struct SgSystem {
  std::function<std::vector<std::string>()> listNodes;  // /dev/sg* paths
  std::function<int(const std::string& path)> open;     // a file descriptor, or -1 and errno
  std::function<int(int fd, unsigned long request, void* argument)> ioctl;
  std::function<void(int fd)> close;
  // Optional (empty: not offered by a test's kernel).
  std::function<std::vector<std::string>()> listBlockNodes;   // /dev/sr* paths
  std::function<int(const std::string& path)> openExclusive;  // O_EXCL; -1 and errno
  std::function<std::optional<std::string>(const std::string& path)> readFile;  // /proc, /sys
  std::function<std::string(const std::string& path)> groupOf;  // owning group of a node
};

// The operating system itself.
DWBRIDGE_API SgSystem RealSgSystem();

// Replaces the system calls the bridge uses for real devices from the next configuration on
// (tests); an empty SgSystem goes back to RealSgSystem().
DWBRIDGE_API void UseSgSystem(SgSystem system);
SgSystem CurrentSgSystem();

// The SG_IO time-out of a command: the block itself has none, but a drive that never answers
// must not hang its caller for ever. Seconds for the quick questions, minutes for closing,
// blanking and flushing the cache, a minute for everything else.
DWBRIDGE_API unsigned SgTimeoutMs(std::uint8_t opcode);

// The message for a device node the user may not open: the node, its group and what to do.
DWBRIDGE_API std::string PermissionMessage(const std::string& node, const std::string& group);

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
