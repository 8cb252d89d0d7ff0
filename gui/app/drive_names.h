// The name an MMC drive goes by in the status bar and Select CD-R: its vendor, product and
// device ("DWRIGHT DW-R4852 CD-RW (/dev/sr0)"). Model-1 recorders keep their maker's line.
#pragma once

#include <QString>
#include <cstdint>

namespace dwgui {

// The MMC drive's own name, or an empty text for a model-1 recorder.
QString OwnDriveName(std::uint32_t driveId);

}  // namespace dwgui
