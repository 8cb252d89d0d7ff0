// Texts of the drive dialogs: Write CD-R, Verify Source, Read CD-R, Select CD-R, About CD-R,
// Close CD-R, Target CD-R Size and the Virtual Recorder dialog. They belong to the program's
// one string table (res/string_table.h): Text(), RawText() and the rest find them by number.
// Numbers below 1000 are the dialogs' own string numbers; the others are ours.
#pragma once

#include <QString>

namespace dwgui {

enum DriveStringId : int {
  IDS_DRV_NOT_READY = 185,      // "Drive not ready"
  IDS_DRV_GENERAL_ERROR = 187,  // "CD-R General Error"
  IDS_DRV_READY = 199,          // "CD-R Drive is Ready"
  IDS_DRV_NO_CD = 200,          // "No CD inserted"
  IDS_DRV_COMPLETED = 201,      // "Completed Successfully"
  IDS_DEVTYPE_WORM = 218,
  IDS_DEVTYPE_CDROM = 219,
  IDS_DRV_CLOSE_FAILED = 220,  // "Failed to close session"
  IDS_DRV_NOT_WRITABLE = 247,  // "Disc inserted is not writable"
  IDS_DRV_CODE = 268,          // " [Code  %1: %2]"
  IDS_BUS_HOST = 283,
  IDS_BUS_TARGET = 284,
  IDS_BUS_LUN = 285,
  IDS_READ_PLAY = 302,
  IDS_READ_STOP = 303,
  IDS_READ_YES = 304,
  IDS_READ_NO = 305,
  IDS_READ_CD = 306,
  IDS_READ_SESSION = 307,
  IDS_READ_TRACK = 308,
  IDS_MAKER = 309,  // "Kestrova"
  IDS_CLOSE_NO_MEDIUM = 338,
  IDS_CLOSE_CLOSING = 339,
  IDS_CLOSE_WARNING = 340,

  // Write CD-R (template 157).
  IDS_WR_CAPTION = 3500,
  IDS_WR_DISABLE_PROGRESS,
  IDS_WR_COPY_PERMITTED,
  IDS_WR_SPEED,
  IDS_WR_1X,
  IDS_WR_2X,
  IDS_WR_DAO,
  IDS_WR_TEMP_ISO,
  IDS_WR_DISC_TYPE,
  IDS_WR_SOURCE,
  IDS_WR_MODE_BLOCK,
  IDS_WR_CLOSE_GROUP,
  IDS_WR_LEAVE_OPEN,
  IDS_WR_CLOSE_SESSION,
  IDS_WR_CLOSE_DISC,
  IDS_WR_WRITE_GROUP,
  IDS_WR_WRITE,
  IDS_WR_AFTER_QUICK,
  IDS_WR_AFTER_FULL,
  IDS_WR_QUICK,
  IDS_WR_FULL,
  IDS_BTN_START,
  IDS_BTN_REFRESH,
  IDS_WR_AUTO_INSERT,

  // Verify Source (template 158).
  IDS_VS_CAPTION = 3600,
  IDS_VS_VERIFY,

  // Read CD-R (template 160).
  IDS_RD_CAPTION = 3700,
  IDS_RD_TOC,
  IDS_RD_INFORMATION,
  IDS_RD_LOAD,
  IDS_RD_COPY,
  IDS_RD_READING,
  IDS_RD_READ_FAILED,
  IDS_RD_COPY_TITLE,
  IDS_RD_COPY_NAME,
  IDS_RD_FILTER_0,  // filters by track mode 0 to 4
  IDS_RD_FILTER_1,
  IDS_RD_FILTER_2,
  IDS_RD_FILTER_3,
  IDS_RD_FILTER_4,
  IDS_RD_COPYING,
  IDS_RD_ITEM_FORMAT,  // "%s %d"

  // Select CD-R, About CD-R.
  IDS_SEL_CAPTION = 3800,
  IDS_SEL_BUTTON,
  IDS_ABT_CAPTION,
  IDS_ABT_VENDOR,
  IDS_ABT_PRODUCT,
  IDS_ABT_DEVTYPE,
  IDS_ABT_REVISION,
  IDS_ABT_DRIVER,
  IDS_ABT_CONFIG,

  // Close CD-R, Target CD-R Size.
  IDS_CLS_CAPTION = 3850,
  IDS_TGT_CAPTION,
  IDS_TGT_74,
  IDS_TGT_63,
  IDS_TGT_CALCULATE,

  // Blank CD-RW.
  IDS_BLK_CAPTION = 3870,
  IDS_BLK_FAST,
  IDS_BLK_ALL,

  // The status bar's line for an MMC drive, by its own name.
  IDS_OWN_DRIVE_SELECTED = 3880,

  // Virtual Recorder (Tools menu), for the embedded emulated recorder.
  IDS_VR_CAPTION = 3900,
  IDS_VR_STATE_GROUP,
  IDS_VR_NOT_EMULATED,
  IDS_VR_TRAY_OPEN,
  IDS_VR_TRAY_EMPTY,
  IDS_VR_IN_USE,
  IDS_VR_MEDIUM_LINE,
  IDS_VR_BLANK_GROUP,
  IDS_VR_63,
  IDS_VR_74,
  IDS_VR_80,
  IDS_VR_INSERT_BLANK,
  IDS_VR_LOAD_IMAGE,
  IDS_VR_LOAD_FILTER,
  IDS_VR_EJECT,
  IDS_VR_CLOSE_TRAY,
  IDS_VR_EXPORT_RAW,
  IDS_VR_EXPORT_RAW_FILTER,
  IDS_VR_EXPORT_DATA,
  IDS_VR_EXPORT_DATA_FILTER,
  IDS_VR_DONE_INSERTED,
  IDS_VR_DONE_LOADED,
  IDS_VR_DONE_EXPORTED,
  IDS_VR_FAILED,
  IDS_VR_CLOSE,
};

// The text of a drive dialog string, empty for an unknown id (used by res/string_table.cpp).
QString DriveDialogRawText(int id);

}  // namespace dwgui
