// One open of a fake node (one connection from the preload library) and the SCSI path every
// request of it takes: the per-drive transfer limit, the sense format and the trace.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "door_nodes.h"
#include "dwemu/device.h"

namespace dwsgdev {

struct DoorSettings {
  bool descriptorSense = false;
  std::FILE* trace = nullptr;
};

struct Session {
  int fd = -1;
  DoorNode* node = nullptr;
  int flags = 0;  // open flags
  std::uint64_t offset = 0;
  int reservedSize = 32768;
  int timeout = 6000;  // clock ticks (USER_HZ), as SG_GET_TIMEOUT answers
  int commandQueue = 0;
  int keepOrphan = 0;
  int cdromOptions = 0x19;  // the cdrom driver's default: auto close, use open flags, lock
  bool holdsExclusive = false;
  bool holdsFlock = false;
  int lockPid = 0;
};

struct ScsiOutcome {
  int error = 0;  // errno when the call itself fails
  dwemu::ScsiResult result;
};

// Runs one command on the session's device: refuses transfers over the limit as the kernel
// does (EINVAL on a generic node, EIO on a block node), converts sense to descriptor format
// when asked, and writes the trace line.
ScsiOutcome RunScsi(Session& session, const DoorSettings& settings, const std::uint8_t* cdb,
                    std::size_t cdbLength, dwemu::Direction direction, std::uint8_t* data,
                    std::size_t length, const char* via = nullptr);

// A line "NODE note=TEXT" in the trace.
void TraceNote(const DoorSettings& settings, const Session& session, const std::string& text);

// Answers one ioctl other than SG_IO: returns the call's result and puts the bytes written back
// into out; sets *error on failure.
long AnswerIoctl(Session& session, const DoorSettings& settings, std::uint64_t request,
                 std::int64_t value, const std::vector<std::uint8_t>& in,
                 std::vector<std::uint8_t>& out, std::uint32_t outLength, int* error);

// Fixed-format sense (70h/71h) as descriptor-format sense (72h/73h).
std::vector<std::uint8_t> DescriptorSense(const std::vector<std::uint8_t>& fixed);

}  // namespace dwsgdev
