// The nodes the door shows: one generic node per SCSI device (a disk on each host before the
// drives, then the drives), one block node per drive, and the fake /dev, /sys and /proc tree
// the preload library reads from the table file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dwemu/device.h"

namespace dwsgdev {

struct DoorDevice {
  std::shared_ptr<dwemu::Device> device;
  std::string folder;  // empty for a disk before the drives
  int host = 0;
  int scsiType = 5;
  std::string vendor, product, revision;  // INQUIRY texts, trailing blanks removed
  std::uint32_t maxTransfer = 0;
  int driveNumber = -1;  // N of /dev/srN; -1 for a disk
  int sgNumber = 0;
  int capability = 0;  // CDC_* bits for CDROM_GET_CAPABILITY
  bool writesCdR = false, writesCdRw = false;
};

struct DoorNode {
  std::string name;  // "sr0", "sg3": the /dev name, sent by the preload at open
  bool block = false;
  unsigned major = 0, minor = 0;
  DoorDevice* device = nullptr;
  int exclusiveOpens = 0;
  int opens = 0;
  const void* flockOwner = nullptr;  // the connection that holds an flock
  bool flockExclusive = false;
  int flockShared = 0;
  int recordLockPid = 0;  // process that holds the fcntl lock
};

// Asks each device its INQUIRY and capabilities page and fills the texts and CDC bits.
void Describe(DoorDevice& device);

// The table file's text for the devices and nodes (format in door_protocol.h).
std::string TableText(const std::vector<std::unique_ptr<DoorDevice>>& devices,
                      const std::string& socketPath);

}  // namespace dwsgdev
