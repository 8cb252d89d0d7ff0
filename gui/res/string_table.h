// The program's string table: every user-visible text, by number. Command prompts are kept
// under their command's id as "status-bar prompt\ntool tip"; the other texts have ids of their
// own below. Texts keep their original line-break marks ("\r", "\n", "\t"); Text() turns them
// into what the Qt widgets show.
#pragma once

#include <QString>

namespace dwgui {

enum StringId : int {
  IDR_MAINFRAME = 128,         // document string, fields separated by "\n"
  IDS_PROPERTIES = 139,        // caption of the item property sheets
  IDS_OPTIONS = 167,           // caption of the two option sheets
  IDS_DIR_NO_EXTENSION = 173,  // invalid name explanations, by check bit
  IDS_NAME_TOO_LONG = 174,
  IDS_EXT_TOO_LONG = 175,
  IDS_INVALID_CHARS = 176,
  IDS_LOWER_CASE = 177,
  IDS_TOO_DEEP = 178,

  // Application start-up and settings.
  IDS_APP_NAME = 2000,
  IDS_INVALID_PARAMETER,
  IDS_FAIL_LAUNCH_FILE_MANAGER,
  IDS_CANNOT_FIND_FILE,
  IDS_CDR_NOT_FOUND_ON_BUS,
  IDS_WINASPI_MISSING,
  IDS_WNASPI32_MISSING,
  IDS_DRIVE_SELECTED,
  IDS_NO_DRIVE_FOUND,
  IDS_AUTO_INSERT_QUESTION,
  IDS_WORKING_DIR_INVALID,
  IDS_INVALID_DIRECTORY,
  IDS_RECENT_FILE_PROMPT,
  IDS_LAUNCH_FAILED_DESKTOP,  // xdg-open could not be started
  IDS_HELP_NOT_INSTALLED,
  IDS_DIR_TOO_LONG,  // over-length warning of the Options page

  // Main frame status bar.
  IDS_PANE1_INITIAL = 2100,
  IDS_PANE2_INITIAL,
  IDS_SPACE_NOT_ENOUGH,
  IDS_CMD_PENDING,  // a command whose dialog is not in this build yet

  // Document.
  IDS_INDEX_FILTER = 2200,
  IDS_NOT_INDEX_OPEN,
  IDS_NOT_INDEX_SAVE,
  IDS_ERROR_CODE,
  IDS_CANNOT_OPEN_WRITING,
  IDS_DISK_SPACE,
  IDS_SAVE_FAILED_OTHER,
  IDS_WRITE_ISO,
  IDS_UNTITLED,
  IDS_ISO_FILTER_JOLIET,
  IDS_ISO_FILTER_ISO,
  IDS_NO_CD_INSERTED,
  IDS_DRIVE_NOT_READY,
  IDS_SAVE_CHANGES,

  // Create CD Image dialogs.
  IDS_CREATE_IMAGE_CAPTION = 2300,
  IDS_DISC_AUDIO,
  IDS_DISC_CDROM,
  IDS_DISC_MIXED,
  IDS_DISC_XA,
  IDS_FILE_CREATE_CAPTION,
  IDS_CREATE_INDEX_FILE,
  IDS_WORK_WITH_ISO,
  IDS_NAMING_GROUP,
  IDS_JOLIET_NAMING,
  IDS_ISO_NAMING,
  IDS_BTN_OK,
  IDS_BTN_CANCEL,
  IDS_BTN_HELP,
  IDS_BTN_APPLY,
  IDS_BTN_YES,
  IDS_BTN_NO,
  IDS_DISC_TYPE_PROMPT,

  // Option pages and start-up notice.
  IDS_PAGE_OPTIONS = 2400,
  IDS_START_UP,
  IDS_LAUNCH_EXPLORER,
  IDS_LAUNCH_FILE_MANAGER,
  IDS_LAUNCH_NONE,
  IDS_DEFAULT_WORKING_DIR,
  IDS_SET_DIRECTORY,
  IDS_DISPLAY_NOTIFICATION,
  IDS_PAGE_VIEW,
  IDS_CD_POSITION,
  IDS_LOGICAL_BLOCK,
  IDS_MSF,
  IDS_NOTICE_INTRO,
  IDS_NOTICE_CLOSE_APPS,
  IDS_NOTICE_AUTO_INSERT,
  IDS_NOTICE_SHORT,
  IDS_NOTICE_DONT_SHOW,
  IDS_NOTICE_WARNING_HEAD,
  IDS_NOTICE_WARNING_LAW,
  IDS_NOTICE_WARNING_LIABLE,
  IDS_NOTICE_WARNING_MAKER,

  // About box.
  IDS_ABOUT_CAPTION = 2500,
  IDS_ABOUT_VERSION,
  IDS_ABOUT_TEXT,

  // Engine dialogs.
  IDS_CONFIRM_FILE_REPLACE = 2600,
  IDS_CONFIRM_FOLDER_REPLACE,
  IDS_BTN_YES_TO_ALL,
  IDS_BTN_SKIP,
  IDS_BTN_RENAME,
  IDS_BTN_RENAME_ALL,
  IDS_INVALID_NAME_CAPTION,
  IDS_NAME_LABEL,
  IDS_SUGGESTED_NAME_LABEL,

  // Menus (popup titles).
  IDS_MENU_FILE = 2700,
  IDS_MENU_EDIT,
  IDS_MENU_VIEW,
  IDS_MENU_TOOLS,
  IDS_MENU_CDR,
  IDS_MENU_HELP,

  // The data track's Rock Ridge and Boot pages (texts of our own: the design had neither).
  IDS_PAGE_ROCK_RIDGE = 2900,
  IDS_ROCK_RIDGE_GROUP,
  IDS_ROCK_RIDGE_OFF,
  IDS_ROCK_RIDGE_RATIONALISED,
  IDS_ROCK_RIDGE_REAL,
  IDS_ROCK_RIDGE_NOTE,
  IDS_PAGE_BOOT,
  IDS_BOOT_BIOS_IMAGE,
  IDS_BOOT_INFO_TABLE,
  IDS_BOOT_LOAD_SIZE,
  IDS_BOOT_EFI_IMAGE,
  IDS_BOOT_NOT_IN_TREE,

  // Layout panes, item pages and the Invalid name dialog.
  IDS_DISC_LABEL_AUDIO = 141,  // item page labels by disc mode, track mode and source
  IDS_DISC_LABEL_CDROM = 142,
  IDS_DISC_LABEL_MIXED = 143,
  IDS_DISC_LABEL_XA = 144,
  IDS_DISC_LABEL_EXTRA = 145,
  IDS_DISC_LABEL_CUSTOM = 146,
  IDS_LABEL_MODE1 = 148,
  IDS_LABEL_MODE2 = 149,
  IDS_LABEL_M2F1 = 150,
  IDS_LABEL_M2F2 = 151,
  IDS_LABEL_CDDA = 152,
  IDS_LABEL_TREE = 232,
  IDS_BLANK_CD = 237,
  IDS_LABEL_WAV = 239,
  IDS_DIGITS_ONLY = 255,  // volume descriptor pages: bad character messages
  IDS_D_CHARS_ONLY = 256,
  IDS_A_CHARS_ONLY = 257,
  IDS_SESSION_PREFIX = 312,  // default volume name "SESSION_" + number

  IDS_TREE_SESSION = 2800,  // tree pane
  IDS_TREE_INDEX_FILE,
  IDS_FAIL_LOAD_BITMAP,
  IDS_FAIL_INSERT_ITEM,
  IDS_CONFIRM_DELETE,
  IDS_DELETE_ONE,
  IDS_DELETE_FOLDER,
  IDS_CONFIRM_DELETE_MANY,
  IDS_DELETE_MANY,
  IDS_ERROR_RENAMING,
  IDS_RENAME_EXISTS,
  IDS_ADD_TRACK_ERROR,
  IDS_ADDING_DIRECTORY,
  IDS_COL_NAME,  // list pane columns and texts
  IDS_COL_SIZE,
  IDS_COL_MODE,
  IDS_COL_CD_POSITION,
  IDS_COL_TYPE,
  IDS_COL_DATE_TIME,
  IDS_TYPE_FOLDER,
  IDS_TYPE_FILE,
  IDS_AM,
  IDS_PM,
  IDS_NEWDIR_JOLIET,
  IDS_NEWDIR_ISO,
  IDS_ARRANGE_ICONS,
  IDS_ARRANGE_NAME,
  IDS_ARRANGE_SIZE,
  IDS_ARRANGE_TYPE,
  IDS_ARRANGE_MODE,
  IDS_ARRANGE_DATE,
  IDS_ARRANGE_POSITION,
  IDS_PAGE_GENERAL,  // item pages
  IDS_PAGE_NAMES,
  IDS_PAGE_DATE_TIME,
  IDS_DISC_MODE_LABEL,
  IDS_FIRST_TRACK_LABEL,
  IDS_LAST_TRACK_LABEL,
  IDS_CLOSE_OPTIONS,
  IDS_LEAVE_OPEN,
  IDS_CLOSE_SESSION,
  IDS_CLOSE_DISC,
  IDS_TRACK_NUMBER_LABEL,
  IDS_MODE_LABEL,
  IDS_BLOCK_SIZE_LABEL,
  IDS_TYPE_LABEL,
  IDS_SOURCE_LABEL,
  IDS_FILE_NAME_LABEL,
  IDS_DATE_HINT,
  IDS_TIME_HINT,
  IDS_HIDDEN,
  IDS_DATE_LABEL,
  IDS_TIME_LABEL,
  IDS_SYSTEM_NAME,
  IDS_PREPARER_NAME,
  IDS_VOLUME_NAME,
  IDS_VOLUME_SET_NAME,
  IDS_PUBLISHER_NAME,
  IDS_APPLICATION_NAME,
  IDS_ABSTRACT_NAME,
  IDS_COPYRIGHT_NAME,
  IDS_BIBLIO_NAME,
  IDS_DATE_HEADING,
  IDS_TIME_HEADING,
  IDS_CREATION,
  IDS_MODIFICATION,
  IDS_EXPIRY,
  IDS_EFFECTIVE,
  IDS_FIELD_TOO_LONG,
  IDS_EXPLANATION_LABEL,
};

// The text as stored, with its original line-break marks; empty for an unknown id.
QString RawText(int id);
// The text for a widget: "\r\n" and "\r" become line breaks, trailing blanks and tabs after the
// last line are dropped.
QString Text(int id);
// Text(id) with %1, %2 replaced.
QString Text(int id, const QString& arg1);
QString Text(int id, const QString& arg1, const QString& arg2);
// Turns a stored text's marks into line breaks (used for texts that come from elsewhere too).
QString DisplayText(const QString& raw);
// One field of a "\n"-separated text: the document string or a command's prompt/tool tip.
QString TextField(int id, int field);

}  // namespace dwgui

namespace dwgui {
// A menu entry's text by its command id, as the menu spells it ("&Open Index ...\tCtrl+O").
QString MenuText(int commandId);
}  // namespace dwgui
