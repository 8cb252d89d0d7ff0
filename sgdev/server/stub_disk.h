// The disk on each SCSI host before the drives: it only says what it is, so that a scanner
// sees further generic nodes before the drives.
#pragma once

#include <memory>

#include "dwemu/device.h"

namespace dwsgdev {

std::shared_ptr<dwemu::Device> MakeStubDisk();

}  // namespace dwsgdev
