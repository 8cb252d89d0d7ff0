// The dialog seams of the main frame (see dialog_seams.h).
#include "dialog_seams.h"

namespace dwgui {

DialogSeams& Seams() {
  static DialogSeams seams;
  return seams;
}

}  // namespace dwgui
