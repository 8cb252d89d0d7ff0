// The door: a server that shows emulated drives to an unmodified program as Linux optical
// drives (/dev/srN block nodes, /dev/sgN generic nodes, their /sys and /proc entries). The
// program runs with the preload library libdwsgdev.so, which turns every call on those paths
// and descriptors into a request to this server; the drives live here, never in the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dwsgdev {

// What a drive behind a typical SATA bridge takes in one command.
inline constexpr std::uint32_t kDefaultMaxTransfer = 1024 * 1024;

struct DoorDrive {
  std::string folder;  // an emulated drive folder (dwcli virtual create)
  std::uint32_t maxTransfer = kDefaultMaxTransfer;
};

struct DoorOptions {
  std::vector<DoorDrive> drives;
  bool descriptorSense = false;  // sense data in descriptor format (0x72) instead of fixed
  int hostsBefore = 0;           // SCSI hosts with one disk each before the first drive
  std::string preloadLibrary;    // empty: FindPreloadLibrary()
  std::string tracePath;         // SCSI trace file; empty: none
};

// Runs command (argv form, searched in PATH) behind the door and serves it and its children
// until it ends; returns its exit status (128 + signal when it was killed, 127 when it could
// not be started). Throws std::runtime_error when a drive or the door cannot be set up.
int RunDoor(const DoorOptions& options, const std::vector<std::string>& command);

// The preload library: DWRIGHT_SGDEV_LIBRARY when set, else libdwsgdev.so beside the running
// program's libraries (lib/ or lib/discwright/ next to its bin/ folder). Empty when not found.
std::string FindPreloadLibrary();

}  // namespace dwsgdev
