// The program's texts (see string_table.h). Menu entries live in the same file, keyed by their
// command id, so that every text a user can see is found in this one place.
#include "string_table.h"

#include "drive_strings.h"
#include "own_strings.h"

#include <QHash>
#include <QStringList>
#include "dwjobs/texts.h"

namespace dwgui {
namespace {

namespace text = dwjobs::text;

// Finds the texts a user sees by number. The constant arrays are turned into two hashes on first
// use, one for strings and command prompts, the other for menu entries. RawText() searches the
// strings here, then the drive dialogs' texts, then the added ones, and both Text() and
// TextField() build on it. MenuText() has its own hash and its own fallback. Stored texts keep
// their separators and trailing blanks; DisplayText() normalises them for the Text() family, while
// TextField() and MenuText() return them as stored.
struct Entry {
  // Should be unique within one array, because the hash keeps one text per id. The same id may
  // stand in both arrays: 57665 has its prompt in kStrings and "E&xit" in kMenuTexts.
  int id;
  // Read as UTF-8 and copied into a QString when the hash is built, so the entry does not own the
  // characters and the pointer is not needed after that.
  const char* text;
};

// clang-format off
const Entry kStrings[] = {
  {IDR_MAINFRAME, "Discwright \n\n1cdx\nIndex Files (*.cdx)\n.cdx\nDiscwright.Document\nDiscwright Document"},
  {IDS_PROPERTIES, "Properties"},
  {IDS_OPTIONS, "Options"},
  {IDS_DIR_NO_EXTENSION, "Directory name cannot have extension"},
  {IDS_NAME_TOO_LONG, "File / Directory name too long"},
  {IDS_EXT_TOO_LONG, "File extension too long"},
  {IDS_INVALID_CHARS, "Invalid character(s) found. Replaced by '_'"},
  {IDS_LOWER_CASE, "Lower case not supported. Converted to upper case"},
  {IDS_TOO_DEEP, "Directory cannot be more than 8 levels"},

  {IDS_APP_NAME, text::kAppName},
  {IDS_INVALID_PARAMETER, text::kInvalidParameter},
  {IDS_FAIL_LAUNCH_FILE_MANAGER, "Fail to launch \"File Manager\""},
  {IDS_CANNOT_FIND_FILE, "Cannot find the %1 file"},
  {IDS_CDR_NOT_FOUND_ON_BUS, text::kNoRecorder},
  {IDS_WINASPI_MISSING, "WINASPI.DLL not installed properly. This program must have WINASPI.DLL installed in order to control CD-R device."},
  {IDS_WNASPI32_MISSING, text::kAspiMissing},
  {IDS_DRIVE_SELECTED, "Kestrova %1 Selected"},
  {IDS_NO_DRIVE_FOUND, "No Kestrova CD-R Found"},
  {IDS_AUTO_INSERT_QUESTION, "Auto Insert Notification of your CDR drive(s) is enabled. It is recommended that you disable this feature before writing.\r\rDo you want the application to disable Auto Insert Notification and restart your  computer now ?"},
  {IDS_WORKING_DIR_INVALID, "The working directory \"%1\"  is invalid. It is being set to \"%2\"  instead."},
  {IDS_INVALID_DIRECTORY, "Invalid directory"},
  {IDS_RECENT_FILE_PROMPT, "Open this index file"},
  {IDS_LAUNCH_FAILED_DESKTOP, "The file manager could not be started."},
  {IDS_HELP_NOT_INSTALLED, "Help topic %1 is not installed."},
  {IDS_DIR_TOO_LONG, "Enter no more than 260 characters."},

  {IDS_PANE1_INITIAL, "Mode 1 [Joliet]"},
  {IDS_PANE2_INITIAL, "0 Tracks, 0 Blocks used, 0 Blocks free"},
  {IDS_SPACE_NOT_ENOUGH, text::kSpaceNotEnough},
  {IDS_CMD_PENDING, "This command is not available in this version."},

  {IDS_INDEX_FILTER, "Index Files (*.cdx) | *.cdx|"},
  {IDS_NOT_INDEX_OPEN, text::kNotIndexFileOpen},
  {IDS_NOT_INDEX_SAVE, text::kNotIndexFileSave},
  {IDS_ERROR_CODE, text::kErrorCode},
  {IDS_CANNOT_OPEN_WRITING, text::kCannotOpenForWriting},
  {IDS_DISK_SPACE, text::kDiskSpaceNotEnough},
  {IDS_SAVE_FAILED_OTHER, "The index file could not be saved (error code %1)."},
  {IDS_WRITE_ISO, text::kWriteIsoCaption},
  {IDS_UNTITLED, "Untitled"},
  {IDS_ISO_FILTER_JOLIET, "ISO Joliet image (*.iso)|*.iso|"},
  {IDS_ISO_FILTER_ISO, "ISO-9660 image (*.iso)|*.iso|"},
  {IDS_NO_CD_INSERTED, text::kNoCdInserted},
  {IDS_DRIVE_NOT_READY, text::kDriveNotReady},
  {IDS_SAVE_CHANGES, "Save changes to %1?"},

  {IDS_CREATE_IMAGE_CAPTION, "Create CD Image"},
  {IDS_DISC_AUDIO, "CD-Audio Disc"},
  {IDS_DISC_CDROM, "CD-ROM Disc"},
  {IDS_DISC_MIXED, "Mixed-Mode Disc"},
  {IDS_DISC_XA, "CD-ROM/XA Disc"},
  {IDS_FILE_CREATE_CAPTION, "File, Create CD Image"},
  {IDS_CREATE_INDEX_FILE, "Create Inde&x File (work with directories and files)"},
  {IDS_WORK_WITH_ISO, "&Work with .ISO Files"},
  {IDS_NAMING_GROUP, "Naming convention"},
  {IDS_JOLIET_NAMING, "&Joliet Naming"},
  {IDS_ISO_NAMING, "&ISO9660 Naming"},
  {IDS_BTN_OK, "&OK"},
  {IDS_BTN_CANCEL, "&Cancel"},
  {IDS_BTN_HELP, "&Help"},
  {IDS_BTN_APPLY, "&Apply"},
  {IDS_BTN_YES, "&Yes"},
  {IDS_BTN_NO, "&No"},
  {IDS_DISC_TYPE_PROMPT, "Choose the kind of disc to create:"},

  {IDS_PAGE_OPTIONS, "Options"},
  {IDS_START_UP, "Start Up"},
  {IDS_LAUNCH_EXPLORER, "Launch &Explorer"},
  {IDS_LAUNCH_FILE_MANAGER, "Launch Windows 3.x File &Manager"},
  {IDS_LAUNCH_NONE, "&None"},
  {IDS_DEFAULT_WORKING_DIR, "Default Working Directory"},
  {IDS_SET_DIRECTORY, "&Set directory :"},
  {IDS_DISPLAY_NOTIFICATION, "&Display notification on start up"},
  {IDS_PAGE_VIEW, "View"},
  {IDS_CD_POSITION, "CD Position"},
  {IDS_LOGICAL_BLOCK, "&Logical Block Number"},
  {IDS_MSF, "&Minutes:Seconds:Frames"},
  {IDS_NOTICE_INTRO, "When you run Discwright, it is recommended that you:"},
  {IDS_NOTICE_CLOSE_APPS, "1. Close all other application programs."},
  {IDS_NOTICE_AUTO_INSERT, "2. Disable feature of Auto Insert Notification of Windows95."},
  {IDS_NOTICE_SHORT, "When you run Discwright, it is recommended that you close all other application programs."},
  {IDS_NOTICE_DONT_SHOW, "  Do &not display this notification during next start up "},
  {IDS_NOTICE_WARNING_HEAD, "PLEASE NOTE: COPYING PROTECTED WORKS MAY BE RESTRICTED."},
  {IDS_NOTICE_WARNING_LAW, "Making copies of protected works is governed by the law of the United States and of other countries."},
  {IDS_NOTICE_WARNING_LIABLE, "If you use this program to make unauthorized copies of such works, you may be liable for that use."},
  {IDS_NOTICE_WARNING_MAKER, "The maker of this program does not authorize such use and accepts no liability for it."},

  {IDS_ABOUT_CAPTION, "About Discwright"},
  {IDS_ABOUT_VERSION, "Discwright Version %1"},
  {IDS_ABOUT_TEXT, "CD-R mastering: compose disc layouts, write ISO images, record and read CD-R media."},

  {IDS_CONFIRM_FILE_REPLACE, "Confirm File Replace"},
  {IDS_CONFIRM_FOLDER_REPLACE, "Confirm Folder Replace"},
  {IDS_BTN_YES_TO_ALL, "Yes to &All"},
  {IDS_BTN_SKIP, "&Skip"},
  {IDS_BTN_RENAME, "&Rename"},
  {IDS_BTN_RENAME_ALL, "Rename A&ll"},
  {IDS_INVALID_NAME_CAPTION, "Invalid name"},
  {IDS_NAME_LABEL, "Name:"},
  {IDS_SUGGESTED_NAME_LABEL, "Suggested Name:"},

  {IDS_MENU_FILE, "&File"},
  {IDS_MENU_EDIT, "&Edit"},
  {IDS_MENU_VIEW, "&View"},
  {IDS_MENU_TOOLS, "&Tools"},
  {IDS_MENU_CDR, "&CD-R"},
  {IDS_MENU_HELP, "&Help"},
  {IDS_PAGE_ROCK_RIDGE, "Rock Ridge"},
  {IDS_ROCK_RIDGE_GROUP, "POSIX attributes for Linux readers"},
  {IDS_ROCK_RIDGE_OFF, "&Off"},
  {IDS_ROCK_RIDGE_RATIONALISED, "&Rationalised: files read-only for all (0444, 0555 when executable), owner root"},
  {IDS_ROCK_RIDGE_REAL, "R&eal: the files' own modes, owners and times"},
  {IDS_ROCK_RIDGE_NOTE, "With Rock Ridge, names up to 255 bytes and symbolic links are kept, and folders deeper than eight levels are allowed."},
  {IDS_PAGE_BOOT, "Boot"},
  {IDS_BOOT_BIOS_IMAGE, "&BIOS boot image:"},
  {IDS_BOOT_INFO_TABLE, "Patch the boot &information table into the image"},
  {IDS_BOOT_LOAD_SIZE, "&Load size (512-byte sectors):"},
  {IDS_BOOT_EFI_IMAGE, "&EFI boot image:"},
  {IDS_BOOT_NOT_IN_TREE, "The boot image %1 is not a file of the layout."},

  // Layout panes, item pages and the Invalid name dialog.
  {IDS_DISC_LABEL_AUDIO, "CD-Audio Disc"},
  {IDS_DISC_LABEL_CDROM, "CD-ROM Disc"},
  {IDS_DISC_LABEL_MIXED, "Mixed-Mode Disc"},
  {IDS_DISC_LABEL_XA, "CD-ROM/XA Disc"},
  {IDS_DISC_LABEL_EXTRA, "CD-Extra"},
  {IDS_DISC_LABEL_CUSTOM, "Custom Disc"},
  {IDS_LABEL_MODE1, "Mode 1"},
  {IDS_LABEL_MODE2, "Mode 2"},
  {IDS_LABEL_M2F1, "Mode 2 Form 1"},
  {IDS_LABEL_M2F2, "Mode 2 Form 2"},
  {IDS_LABEL_CDDA, "CDDA"},
  {IDS_LABEL_TREE, text::kIndexFilingSystem},
  {IDS_BLANK_CD, "[Blank CD]"},
  {IDS_LABEL_WAV, "WAV File"},
  {IDS_DIGITS_ONLY, text::kDigitsOnly},
  {IDS_D_CHARS_ONLY, text::kDCharsOnly},
  {IDS_A_CHARS_ONLY, text::kACharsOnly},
  {IDS_SESSION_PREFIX, text::kSessionPrefix},
  {IDS_TREE_SESSION, "SESSION"},
  {IDS_TREE_INDEX_FILE, "Index File "},
  {IDS_FAIL_LOAD_BITMAP, "Fail to load BitMap properly"},
  {IDS_FAIL_INSERT_ITEM, "Fail to insert a new item "},
  {IDS_CONFIRM_DELETE, text::kConfirmDelete},
  {IDS_DELETE_ONE, text::kDeleteItem},
  {IDS_DELETE_FOLDER, text::kDeleteFolder},
  {IDS_CONFIRM_DELETE_MANY, "Confirm Multiple Items Delete"},
  {IDS_DELETE_MANY, "Are you sure you want to delete these %1 items?"},
  {IDS_ERROR_RENAMING, text::kErrorRenaming},
  {IDS_RENAME_EXISTS, text::kRenameExists},
  {IDS_ADD_TRACK_ERROR, text::kAddTrackError},
  {IDS_ADDING_DIRECTORY, text::kAddingDirectory},
  {IDS_COL_NAME, "Name"},
  {IDS_COL_SIZE, "Size"},
  {IDS_COL_MODE, "Mode"},
  {IDS_COL_CD_POSITION, "CD Position"},
  {IDS_COL_TYPE, "Type"},
  {IDS_COL_DATE_TIME, "Date & Time"},
  {IDS_TYPE_FOLDER, "Folder"},
  {IDS_TYPE_FILE, "File"},
  {IDS_AM, "AM"},
  {IDS_PM, "PM"},
  {IDS_NEWDIR_JOLIET, "Newdir"},
  {IDS_NEWDIR_ISO, "NEWDIR"},
  {IDS_ARRANGE_ICONS, "Arrange &Icons"},
  {IDS_ARRANGE_NAME, "by &Name"},
  {IDS_ARRANGE_SIZE, "by Si&ze"},
  {IDS_ARRANGE_TYPE, "by &Type"},
  {IDS_ARRANGE_MODE, "by &Mode"},
  {IDS_ARRANGE_DATE, "by &Date"},
  {IDS_ARRANGE_POSITION, "by CD &Position"},
  {IDS_PAGE_GENERAL, "General"},
  {IDS_PAGE_NAMES, "Names"},
  {IDS_PAGE_DATE_TIME, "Date & Time"},
  {IDS_DISC_MODE_LABEL, "Disc Mode:"},
  {IDS_FIRST_TRACK_LABEL, "First Track Number: "},
  {IDS_LAST_TRACK_LABEL, "Last Track Number: "},
  {IDS_CLOSE_OPTIONS, "Close Options"},
  {IDS_LEAVE_OPEN, "Leave Session O&PEN"},
  {IDS_CLOSE_SESSION, "C&LOSE Session (allow further writing)"},
  {IDS_CLOSE_DISC, "CLOSE Session and &Disc (no further writing)"},
  {IDS_TRACK_NUMBER_LABEL, "Track Number:"},
  {IDS_MODE_LABEL, "Mode:"},
  {IDS_BLOCK_SIZE_LABEL, "Block Size:"},
  {IDS_TYPE_LABEL, "Type:"},
  {IDS_SOURCE_LABEL, "Source:"},
  {IDS_FILE_NAME_LABEL, "Name:"},
  {IDS_DATE_HINT, "(month / day / year)"},
  {IDS_TIME_HINT, "(hour : min : sec)"},
  {IDS_HIDDEN, "Hidde&n"},
  {IDS_DATE_LABEL, "Date:"},
  {IDS_TIME_LABEL, "Time:"},
  {IDS_SYSTEM_NAME, "&System Name:"},
  {IDS_PREPARER_NAME, "&Data Preparer's Name:"},
  {IDS_VOLUME_NAME, "&Volume Name:"},
  {IDS_VOLUME_SET_NAME, "Volume Set &Name:"},
  {IDS_PUBLISHER_NAME, "&Publishers' Name:"},
  {IDS_APPLICATION_NAME, "App&lication Name:"},
  {IDS_ABSTRACT_NAME, "&Abstract File Name:"},
  {IDS_COPYRIGHT_NAME, "Copyright &File Name:"},
  {IDS_BIBLIO_NAME, "&Bibliographic File Name:"},
  {IDS_DATE_HEADING, "  yyyy mm dd"},
  {IDS_TIME_HEADING, "  hh mm ss hs"},
  {IDS_CREATION, "C&reation:"},
  {IDS_MODIFICATION, "&Modification:"},
  {IDS_EXPIRY, "&Expiry:"},
  {IDS_EFFECTIVE, "Effec&tive:"},
  {IDS_FIELD_TOO_LONG, "Enter no more than %1 characters."},
  {IDS_EXPLANATION_LABEL, "Problems found:"},

  // Command prompts: "status-bar prompt\ntool tip", under the command's id.
  {57600, "Create a new CD image layout\nCreate CD Image"},
  {57601, "Open an existing index file\nOpen Index"},
  {57603, "Save the layout as an index file\nSave Index"},
  {57604, "Save the layout under a new name\nSave Index As"},
  {32798, "Write the data track as an ISO image file\nWrite ISO Image"},
  {57665, "Quit the application; prompts to save the layout\nExit"},
  {32779, "Delete the selection\nDelete"},
  {32795, "Rename the selected item\nRename"},
  {32796, "Create a new directory\nNew Directory"},
  {32778, "Show the properties of the selection\nProperties"},
  {32808, "Set the size of the target CD-R\nTarget CD-R Size"},
  {32812, "Show the properties of the CD-R session\nCD-R Properties"},
  {59392, "Show or hide the toolbar\nToggle Toolbar"},
  {59393, "Show or hide the status bar\nToggle Status Bar"},
  {32780, "Display items by using large icons\nLarge Icons"},
  {32781, "Display items by using small icons\nSmall Icons"},
  {32782, "Display items in a list\nList"},
  {32783, "Display information about each item\nDetails"},
  {32807, "Choose how CD positions are shown\nOptions"},
  {32777, "Check that every source of the layout exists\nVerify Source"},
  {32772, "Choose what happens at start up\nLaunch Options"},
  {32773, "Read the CD in the drive\nRead CD-R"},
  {32774, "Record the layout on a CD-R\nWrite CD-R"},
  {32813, "Close the session or the disc\nClose CD-R"},
  {32851, "Erase a rewritable disc\nBlank CD-RW"},
  {32860, "Open the tray of the CD-R drive\nEject"},
  {32861, "Close the tray of the CD-R drive\nClose Tray"},
  {32809, "Choose the CD-R drive to use\nSelect Drive"},
  {32775, "Show information about the CD-R drive\nAbout CD-R Drive"},
  {57666, "List the help topics\nHelp Topics"},
  {57668, "Display help for clicked buttons, menus and windows\nHelp"},
  {32811, "Show tips on recording\nTips of Recording"},
  {57664, "Display program information, version number and copyright\nAbout"},
  {32792, "Mark the selected items for moving\nMove"},
  {32793, "Put the marked items after the selected item\nPut After"},
  {32794, "Put the marked items before the selected item\nPut Before"},
  {57616, "Open this index file"},
  {57617, "Open this index file"},
  {57618, "Open this index file"},
  {57619, "Open this index file"},
};

// Menu entries by command id, as the menu resource spells them.
const Entry kMenuTexts[] = {
  {57600, "&Create CD Image\tCtrl+N"},
  {57601, "&Open Index ...\tCtrl+O"},
  {57603, "&Save Index \tCtrl+S"},
  {57604, "Save Index &As ..."},
  {32798, "&Write ISO Image ..."},
  {57665, "E&xit"},
  {32779, "&Delete\tDel"},
  {32795, "Rena&me"},
  {32796, "&New Directory"},
  {32778, "&Properties ..."},
  {32808, "Target CD-R &Size ..."},
  {32812, "CD-R &Properties ..."},
  {59392, "&Toolbar"},
  {59393, "&Status Bar"},
  {32780, "Large &Icons"},
  {32781, "S&mall Icons"},
  {32782, "&List"},
  {32783, "&Details"},
  {32807, "&Options ..."},
  {32777, "&Verify Source"},
  {32772, "&Launch Options ..."},
  {32850, "Virtual &Recorder ..."},  // the drive dialogs' Virtual Recorder
  {32773, "&Read CD-R ..."},
  {32774, "&Write CD-R ..."},
  {32813, "&Close CD-R ..."},
  {32851, "&Blank CD-RW ..."},
  {32860, "&Eject"},
  {32861, "Close &Tray"},
  {32809, "&Select Drive ..."},
  {32775, "&About CD-R Drive"},
  {57666, "&Using Discwright"},
  {57668, "What's &This?"},
  {32811, "Tips of &Recording"},
  {57664, "&About Discwright "},
  {32792, "&Move"},
  {32793, "&Put After"},
  {32794, "Put &Before"},
};
// clang-format on

const QHash<int, QString>& Table(const Entry* entries, size_t count) {
  // The hash stays allocated until the process ends, so a text can still be looked up while static
  // objects are being destroyed. Each call allocates another hash, so a caller has to keep the
  // reference in a static, as Strings() and MenuText() do.
  auto* table = new QHash<int, QString>;
  // insert() replaces the value of a key that is already present, so of two entries with the same
  // id the later one in the array wins. The count comes from std::size at the call, so a new array
  // entry needs no number changed elsewhere.
  for (size_t i = 0; i < count; ++i)
    table->insert(entries[i].id, QString::fromUtf8(entries[i].text));
  return *table;
}

// The one way to the hash of kStrings. RawText() calls it more than once per lookup and relies on
// getting the same object each time.
const QHash<int, QString>& Strings() {
  // Initialised on the first call, and the language lets just one thread do it if several arrive
  // together. Nothing changes the hash afterwards, so iterators into it stay valid.
  static const QHash<int, QString>& table = Table(kStrings, std::size(kStrings));
  return table;
}

}  // namespace

// The drive dialogs keep their texts in res/drive_strings.cpp, part of this same table.
QString RawText(int id) {
  // A find instead of value() tells a stored empty text from a missing id: an entry in kStrings
  // ends the search even if its text is empty. The iterator may be compared with the end from a
  // second Strings() call because both refer to the same hash.
  const auto it = Strings().constFind(id);
  if (it != Strings().constEnd()) return *it;
  // Reached only when kStrings has no such id, so an entry there would hide a drive dialog text
  // with the same number. New ids therefore have to stay clear of the ranges used in
  // drive_strings.h and own_strings.h.
  const QString drive = DriveDialogRawText(id);
  // Here emptiness is the sign of a missing id, unlike in the first step, so the search goes on to
  // the added texts. An id that is unknown there too comes back as an empty string, with no error
  // raised; a mistyped number shows up as a blank label.
  return drive.isEmpty() ? OwnRawText(id) : drive;
}

// Gives a stored text one kind of line break and no trailing blanks. Leading and inner white space
// stays: "  yyyy mm dd" keeps its indent, and a command prompt keeps the newline between its
// status bar part and its tool tip.
QString DisplayText(const QString& raw) {
  QString text = raw;
  // The pairs have to go first. "a\r\nb" becomes "a\nb" here; if single carriage returns were
  // replaced before, it would end as "a\n\nb", with an extra empty line.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // The carriage returns left now each stand for a line break of their own. The "\r\r" in
  // IDS_AUTO_INSERT_QUESTION becomes "\n\n", which shows as an empty line before the question.
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Runs after the replacements, so a trailing carriage return has already become a newline and is
  // removed as well. The test for an empty string comes first because back() needs at least one
  // character; a text made only of blanks shrinks to an empty string and ends the loop there.
  while (!text.isEmpty() && (text.back() == QLatin1Char('\t') || text.back() == QLatin1Char('\n') ||
                             text.back() == QLatin1Char(' '))) {
    // Takes one character per round, so mixed endings go too: "Index File " needs one round, and a
    // text ending in space, tab, newline would need three.
    text.chop(1);
  }
  return text;
}

// Drops trailing blanks that some entries carry as part of the text, such as "First Track Number:
// ". Code that joins a value directly to such a label has to take RawText() or add the space
// itself.
QString Text(int id) { return DisplayText(RawText(id)); }
// The argument is filled in after the clean-up, so its own line breaks and trailing blanks are
// kept. With "a.cdx", IDS_CANNOT_FIND_FILE becomes "Cannot find the a.cdx file". The text needs a
// %1 marker; without one QString prints a warning and leaves the argument out.
QString Text(int id, const QString& arg1) { return Text(id).arg(arg1); }
// Both arguments go into one arg() call, which replaces the markers in a single pass. In two
// chained calls, a directory named "a%2" passed as the first argument of IDS_WORKING_DIR_INVALID
// would have its own "%2" replaced by the second.
QString Text(int id, const QString& arg1, const QString& arg2) { return Text(id).arg(arg1, arg2); }

// Picks one newline-separated part of a text, counted from 0. For 57665, field 0 is the status bar
// prompt and field 1 is "Exit". The field number must not be negative, as only the upper end is
// checked.
QString TextField(int id, int field) {
  // Splits the raw text, because DisplayText() would strip empty fields at the end and turn
  // carriage returns into further separators. Empty parts are kept and counted: in IDR_MAINFRAME
  // field 1 is empty and field 2 is "1cdx".
  const QStringList fields = RawText(id).split(QLatin1Char('\n'));
  // A text with fewer parts gives an empty string: 57616 has a prompt but no tool tip, so field 1
  // is empty. An unknown id splits into one empty part, so it gives an empty string for field 0
  // too.
  return field < fields.size() ? fields[field] : QString();
}

// Returns the entry as stored, with the & before the access key and, where there is one, a tab
// before the shortcut. It does not pass through DisplayText(), so the trailing space of "&About
// Discwright " remains.
QString MenuText(int commandId) {
  static const QHash<int, QString>& table = Table(kMenuTexts, std::size(kMenuTexts));
  const QString text = table.value(commandId);
  // An empty result means that kMenuTexts has no such command, and the added commands are asked
  // next: ID_EDIT_UNDO gets its "&Undo\tCtrl+Z" that way. A command known to neither gives an
  // empty string.
  return text.isEmpty() ? OwnMenuText(commandId) : text;
}

}  // namespace dwgui
