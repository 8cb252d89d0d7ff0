// The drive dialogs' texts (see drive_strings.h).
#include "drive_strings.h"

#include <QHash>

#include "frame/command_ids.h"
#include "dwjobs/texts.h"

namespace dwgui {
namespace {

namespace text = dwjobs::text;

// Pairs a string id with its text. The entry holds only a pointer, so the characters must still
// exist when DriveDialogRawText reads the array on its first call; string literals meet that by
// themselves.
struct Entry {
  int id;
  // Read as UTF-8 and passed on with its markup untouched. "&" marks an access key, as in "&Play".
  // Placeholders come in two styles that callers must not mix up: "TRACK%d" is in printf form,
  // while "%1 Selected" suits QString::arg. File filters are pairs of description and pattern,
  // each part closed by "|", as in "Wave File (*.wav)|*.wav|". An edit has to keep these marks,
  // because nothing here checks them.
  const char* text;
};

// clang-format off
const Entry kDriveStrings[] = {
  {IDS_DRV_NOT_READY, text::kDriveNotReady},
  {IDS_DRV_READY, text::kDriveReady},
  {IDS_DRV_NO_CD, text::kNoCdInserted},
  {IDS_DEVTYPE_WORM, text::kWormDevice},
  {IDS_DEVTYPE_CDROM, text::kCdromDevice},
  {IDS_BUS_HOST, text::kHost},
  {IDS_BUS_TARGET, text::kTarget},
  {IDS_BUS_LUN, text::kLun},
  {IDS_READ_PLAY, "&Play"},
  {IDS_READ_STOP, "&Stop"},
  {IDS_READ_CD, "CD"},
  {IDS_READ_SESSION, "Session"},
  {IDS_READ_TRACK, "Track"},
  {IDS_MAKER, text::kMaker},
  {IDS_CLOSE_CLOSING, text::kClosingSession},
  {IDS_CLOSE_WARNING, text::kCloseNotice},

  {IDS_WR_CAPTION, "Write CD-R"},
  {IDS_WR_DISABLE_PROGRESS, "Click to disable Progress &Bar"},
  {IDS_WR_COPY_PERMITTED, "Cop&y Permitted"},
  {IDS_WR_SPEED, "Sp&eed:"},
  {IDS_WR_1X, "1X"},
  {IDS_WR_2X, "2X"},
  {IDS_WR_DAO, "Using DAO (Disc-At-&Once) "},
  {IDS_WR_TEMP_ISO, "Using temporary .&ISO file"},
  {IDS_WR_DISC_TYPE, "Disc Type:"},
  {IDS_WR_SOURCE, "Source:"},
  {IDS_WR_MODE_BLOCK, "Mode / Block Size:"},
  {IDS_WR_CLOSE_GROUP, "Close options"},
  {IDS_WR_LEAVE_OPEN, "Leave Session O&PEN"},
  {IDS_WR_CLOSE_SESSION, "C&LOSE Session (allow further writing)"},
  {IDS_WR_CLOSE_DISC, "CLOSE Session and &Disc (no further writing)"},
  {IDS_WR_WRITE_GROUP, "Write options"},
  {IDS_WR_WRITE, "&Write"},
  {IDS_WR_AFTER_QUICK, "Write after &Quick Test completed successfully"},
  {IDS_WR_AFTER_FULL, "Write after &Full Test completed successfully"},
  {IDS_WR_QUICK, "Quic&k Test"},
  {IDS_WR_FULL, "Full &Test"},
  {IDS_BTN_START, "&Start"},
  {IDS_BTN_REFRESH, "&Refresh"},
  {IDS_WR_AUTO_INSERT, "Auto Insert Notification of your CDR drive(s) is enabled. \rPlease disable this feature in control panel and restart your computer. "},

  {IDS_VS_CAPTION, "Verify Source"},
  {IDS_VS_VERIFY, "Verify:"},

  {IDS_RD_CAPTION, "Read"},
  {IDS_RD_TOC, "Table of Contents"},
  {IDS_RD_INFORMATION, "Information"},
  {IDS_RD_LOAD, "&Load"},
  {IDS_RD_COPY, "Cop&y"},
  {IDS_RD_READING, "Reading ..."},
  {IDS_RD_READ_FAILED, text::kFailReadTrackInfo},
  {IDS_RD_COPY_TITLE, "Copy Track ..."},
  {IDS_RD_COPY_NAME, "TRACK%d"},
  {IDS_RD_FILTER_0, "ISO Image File (*.iso) - 2336bytes per block|*.iso|"},
  {IDS_RD_FILTER_1, "ISO Image File (*.iso) - 2048bytes per block|*.iso|"},
  {IDS_RD_FILTER_2, "ISO Image File (*.iso) - 2056bytes per block|*.iso|"},
  {IDS_RD_FILTER_3, "ISO Image File (*.iso) - 2332bytes per block|*.iso|"},
  {IDS_RD_FILTER_4, "Wave File (*.wav)|*.wav|"},
  {IDS_RD_COPYING, text::kCopyingTrack},
  {IDS_RD_ITEM_FORMAT, "%s %d"},

  {IDS_SEL_CAPTION, "Select CD-R"},
  {IDS_SEL_BUTTON, "&Select"},
  {IDS_ABT_CAPTION, "About CD-R "},
  {IDS_ABT_VENDOR, "Vendor ID:"},
  {IDS_ABT_PRODUCT, "Product ID:"},
  {IDS_ABT_DEVTYPE, "Device Type:"},
  {IDS_ABT_REVISION, "SCSI Revision:"},
  {IDS_ABT_DRIVER, "Driver Revision:"},
  {IDS_ABT_CONFIG, "SCSI Configuration:"},

  {IDS_CLS_CAPTION, "Close CD-R"},
  {IDS_BLK_CAPTION, "Blank CD-RW"},
  {IDS_BLK_FAST, "Blank &quickly (the table of contents)"},
  {IDS_BLK_ALL, "Blank the &whole disc"},
  {IDS_OWN_DRIVE_SELECTED, "%1 Selected"},
  {IDS_TGT_CAPTION, "Target CD-R Size"},
  {IDS_TGT_74, "New &74-min CD-R Disc"},
  {IDS_TGT_63, "New &63-min CD-R Disc"},
  {IDS_TGT_CALCULATE, "C&alculate from Disc "},

  {ID_VIRTUAL_RECORDER, "Insert, load and export the discs of the emulated recorder\nVirtual Recorder"},
  {IDS_VR_CAPTION, "Virtual Recorder"},
  {IDS_VR_STATE_GROUP, "Recorder"},
  {IDS_VR_NOT_EMULATED, "The selected recorder is not an emulated one."},
  {IDS_VR_TRAY_OPEN, "Tray open"},
  {IDS_VR_TRAY_EMPTY, "No disc in the recorder"},
  {IDS_VR_IN_USE, "The recorder is in use by another program."},
  {IDS_VR_MEDIUM_LINE, "Disc folder: %1"},
  {IDS_VR_BLANK_GROUP, "New blank disc"},
  {IDS_VR_63, "&63 minutes"},
  {IDS_VR_74, "&74 minutes"},
  {IDS_VR_80, "&80 minutes"},
  {IDS_VR_INSERT_BLANK, "&Insert Blank Disc"},
  {IDS_VR_LOAD_IMAGE, "Load Disc &Image ..."},
  {IDS_VR_LOAD_FILTER, "Cue sheets (*.cue)|*.cue|ISO 9660 images (*.iso)|*.iso|"},
  {IDS_VR_EJECT, "&Eject"},
  {IDS_VR_CLOSE_TRAY, "Close &Tray"},
  {IDS_VR_EXPORT_RAW, "Export &Raw Image ..."},
  {IDS_VR_EXPORT_RAW_FILTER, "Raw image with cue sheet and TOC (*.bin)|*.bin|"},
  {IDS_VR_EXPORT_DATA, "Export &User Data Image ..."},
  {IDS_VR_EXPORT_DATA_FILTER, "ISO image (*.iso)|*.iso|"},
  {IDS_VR_DONE_INSERTED, "A blank disc of %1 minutes is in the recorder."},
  {IDS_VR_DONE_LOADED, "The disc image \"%1\" is in the recorder as a pressed disc."},
  {IDS_VR_DONE_EXPORTED, "The disc was written to \"%1\"."},
  {IDS_VR_FAILED, "That did not work: %1"},
  {IDS_VR_CLOSE, "&Close"},
};
// clang-format on

}  // namespace

// Looks the id up in a hash made from the array, so the order of the entries has no effect on the
// result. The text comes back raw: access key marks, placeholders and filter bars are still in it,
// and the caller has to deal with them.
QString DriveDialogRawText(int id) {
  // A local static is initialised once, on the first call, and C++ makes other threads wait until
  // that is done. Later calls only read the table, and as it is const nothing can be added to it
  // afterwards.
  static const QHash<int, QString> table = [] {
    QHash<int, QString> t;
    // insert replaces the value of a key that is already there, so if an id were listed twice the
    // later entry would win without any message. fromUtf8 copies the characters, and from then on
    // the table no longer depends on the array.
    for (const Entry& e : kDriveStrings) t.insert(e.id, QString::fromUtf8(e.text));
    return t;
  }();
  // An id that is not in the table gives an empty QString rather than an error, so a forgotten
  // entry shows up as a blank label.
  return table.value(id);
}

}  // namespace dwgui
