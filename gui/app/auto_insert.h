// The check of the desktop's "Auto Insert Notification" option for the selected recorder, kept
// in the host registry store under "Enum\SCSI\<vendor><product>\<instance>".
#pragma once

namespace dwgui {

// 1 when the option is on for the recorder (check-only) or was switched off after the user
// agreed; 0 otherwise. Without check-only the user is asked once before anything is written.
int CheckAutoInsertNotification(int checkOnly);

}  // namespace dwgui
