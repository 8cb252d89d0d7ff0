// The dialogs that plug into the main frame's seams. Each room adds its registration here when
// its dialog lands; until then the command that opens it stays disabled.
#include "frame/dialog_seams.h"

namespace dwgui {

void RegisterDialogs() {
  // DialogSeams& seams = Seams();
  // seams.selectCdr = ...;   drive selection
  // seams.aboutCdr = ...;    drive information
  // seams.closeCdr = ...;    Close CD-R
  // seams.targetSize = ...;  Target CD-R Size
  // seams.readCdr = ...;     Read CD-R
  // seams.writeCdr = ...;    Write CD-R
  // seams.verifySource = ...;
  // seams.trackProperties = ...;
}

}  // namespace dwgui
