// The system's own texts that both front ends show for the same outcomes, kept once so that a
// user meets one vocabulary in dwright and dwcli.
#pragma once

#include <string>

#include "dwjobs/export.h"

namespace dwjobs {

// Replaces %1 (and %2) as the old string formatting did.
DWJOBS_API std::string Substitute(const std::string& text, const std::string& one,
                                  const std::string& two = {});

}  // namespace dwjobs

namespace dwjobs::text {

// Serves as the caption of the message boxes that add_sources.cpp raises for lack of room and for
// paths that are too long, so a change here also changes those titles.
inline constexpr const char* kAppName = "Discwright";

// Index files.
inline constexpr const char* kNotIndexFileOpen =
    "This is not an index file. \rPlease select file with 'cdx' extension.\n\t\t";
// The bare \r and the trailing \n\t\t are part of the text. On a terminal a bare \r sends the
// cursor back to the start of the line, so the second sentence would overwrite the first.
inline constexpr const char* kNotIndexFileSave =
    "This is not an index file. \rPlease save file with 'cdx' extension.\n\t\t";
inline constexpr const char* kCannotOpenForWriting = "Cannot be opened for writing";
// AddTrackErrorText gives this for ZEZ_DEST_NO_SPACE at either stage of adding a track.
// kSpaceNotEnough is the separate text for the CD-R medium. The trailing space belongs to the
// string.
inline constexpr const char* kDiskSpaceNotEnough =
    "Disk space not enough or medium selected not writable ";
// Takes an int in printf style. Substitute replaces %1 and %2 and would leave this %d standing.
inline constexpr const char* kErrorCode = "error code %d";

// Adding files and tracks.
inline constexpr const char* kAddTrackError = "Add Track Error";
// Both figures are the same length: 4 seconds at 75 blocks a second are 300 blocks, and 300 * 2048
// bytes are 614400 bytes, or 600 Kbytes.
inline constexpr const char* kTrackTooShort =
    "A track must be at least 4 seconds (600 Kbytes) long";
inline constexpr const char* kTooManyTracks = "CD can hold a maximum of 99 tracks only";
// A dropped file raises this when size / 2048 + 1 blocks plus 150 for the pre-gap exceed what is
// free: 4096 bytes count as 3 blocks and need 153 free. For a track file, AddTrackErrorText gives
// it when zezAddTrack reported ZEZ_MEDIUM_NO_SPACE.
inline constexpr const char* kSpaceNotEnough = "Space of CD-R medium is not enough";
inline constexpr const char* kMixedOneData = "Mixed-Mode CD can contain \r\nonly one data track";
inline constexpr const char* kFirstMustBeData = "First track must be a Data track";
inline constexpr const char* kWavNot44k =
    ".WAV file is not in 44.1Khz format.\r\nPlease convert it to 44.1Khz format first and try "
    "again.";
// This text and the .ISO ones below are chosen only with fromTyping set: zezGetTrackType refused
// the file, and AddTrackFile returned before zezAddTrack could run. The same codes without
// fromTyping end in kApplicationError.
inline constexpr const char* kMustBeWav = "File added must be in .WAV extension";
inline constexpr const char* kMustBeIso = "File added must be in .ISO extension";
inline constexpr const char* kMustBeIsoOrWav = "File added must be in .ISO or .WAV extension";
inline constexpr const char* kIsoNotMode1 = ".ISO file is not in Mode 1 format";
inline constexpr const char* kIsoNotMode2 =
    ".ISO file is not in Mode 2 Form 1, Mode 2 Form 2 or Mode 2 format";
inline constexpr const char* kOneIsoPerSession = "Only one .ISO track is allowed in each session";
inline constexpr const char* kIsoNotMode1Form1 =
    ".ISO file is not in Mode 1 or Mode 2 Form 1 format";
// The fallback of AddTrackErrorText for result codes without a text of their own, so a new engine
// code shows up as this until it gets a case there.
inline constexpr const char* kApplicationError = "Application Error";
// The 240 repeats kPathLengthLimit in add_sources.cpp; change both together. Without Rock Ridge
// the rule counts bytes: in a dropped folder whose layout path takes 230 with its last separator,
// an 11-byte file name gives 229 + 11 = 240 and is kept, while a 12-byte name is left out.
inline constexpr const char* kPathTooLong =
    "Full path exceeded 240 characters. Folders and files with full path length greater than 240 "
    "characters will be discarded. ";
inline constexpr const char* kAddingDirectory = "Adding directory %1 ...";
// AddTrackErrorText returns this with %1 still in it, so its caller has to put the path in with
// Substitute.
inline constexpr const char* kSourceNotFound = "The file %1 cannot be found.";

// Tree editing.
inline constexpr const char* kConfirmDelete = "Confirm Delete";
inline constexpr const char* kDeleteItem = "Are you sure you want to delete %1?";
inline constexpr const char* kDeleteFolder =
    "Are you sure you want to delete %1 and all items in it?";
inline constexpr const char* kErrorRenaming = "Error Renaming";
// %1 is the item and %2 the name it was to get. Pass both to Substitute, whose second value is
// empty by default.
inline constexpr const char* kRenameExists =
    "Cannot rename %1. The new name %2 already exists. Please specify a new name";

// Status bar.
inline constexpr const char* kTracks = "Tracks";
inline constexpr const char* kUsed = "used";
inline constexpr const char* kFree = "free";
inline constexpr const char* kBlocks = "Blocks";
// Minutes, seconds and frames, with 75 frames to the second: 4500 blocks make one minute.
inline constexpr const char* kMsf = "MSF";
inline constexpr const char* kMb = "MB";

// Write ISO Image.
inline constexpr const char* kWriteIsoCaption = "Write ISO Image";
// The quotation marks are in the text, so the path is passed without any.
inline constexpr const char* kIsoCreated = "File \"%1\" created successfully";
inline constexpr const char* kInvalidParameter = "Invalid parameter";
inline constexpr const char* kFailOpenFile = "Fail to open file %1";
inline constexpr const char* kFailCreateFile = "Fail to create file \"%1\"";
inline constexpr const char* kTrackLeftOpen =
    "The disc ends with a track of an interrupted recording: close the session first (Close "
    "CD-R; dwcli close), then record again.";
// Substitute takes strings, so the error number must be turned into text first, unlike with
// kErrorCode.
inline constexpr const char* kIsoFailedOther =
    "The image file could not be written (error code %1).";
inline constexpr const char* kIndexFilingSystem = "Index Filing System";
// Differs from kWriteIsoCaption by the dot before ISO, so the two captions are not interchangeable
// where a title is compared.
inline constexpr const char* kWriteIsoQuestionCaption = "Write .ISO Image";
// %1 is the drive. Recording goes on after this message, with the image built on the fly.
inline constexpr const char* kWorkingDirNoSpace =
    "Drive (%1) of default working directory doesn't have enough disk space. Will do writing "
    "without using temporary .ISO file.";

// Verify Source.
inline constexpr const char* kVerifyOk = "Verification completed successfully!";
// The bracketed notes stand directly before the path, with no space between, as in "[File not
// found]PATH".
inline constexpr const char* kCantAccess = "[Can't access file]";
inline constexpr const char* kFileNotFound = "[File not found]";
inline constexpr const char* kSizeChanged = "[File size changed]";
// Verify Source's warning for a folder at level 9 without Rock Ridge, and its refusal of a link
// that only Rock Ridge can hold (lines of our own: the design had neither case).
inline constexpr const char* kTooDeepForPrimary =
    "[Warning: below level 8, readers of the ISO 9660 tree may not reach it]";
inline constexpr const char* kLinkNeedsRockRidge = "[Link needs Rock Ridge]";
inline constexpr const char* kBootImageMissing = "[Boot image not in the layout]";

// Drive states and recording outcomes.
inline constexpr const char* kDriveReady = "CD-R Drive is Ready";
inline constexpr const char* kDriveNotReady = "Drive not ready";
inline constexpr const char* kNoCdInserted = "No CD inserted";
inline constexpr const char* kNoCdInsertedRefresh =
    "No CD inserted. Insert one and click \"Refresh\" button";
inline constexpr const char* kNoCdrMedium = "No CD-R medium inserted";
inline constexpr const char* kCompleted = "Completed Successfully";
inline constexpr const char* kFullTestCompleted = "Full Test completed successfully";
inline constexpr const char* kQuickTestCompleted = "Quick Test completed Successfully";
inline constexpr const char* kFailOpen = "Fail to open file";
// At single speed there is no lower speed to offer, so the advice is a faster hard disk; the
// double-speed text below suggests 1X instead. With 2048-byte blocks the source must deliver
// 153600 bytes a second at 1X and 307200 at 2X.
inline constexpr const char* kTooSlow1x =
    "System not fast enough. Please use a hard disk with higher data transfer rate.";
inline constexpr const char* kTooSlow2x =
    "System not fast enough. Please change Speed to 1X and try again.";
// Disc-at-once writes the disc from lead-in to lead-out in one go, which leaves no way to append
// to a disc that already holds a session.
inline constexpr const char* kDaoNeedsBlank = "DAO can only be used with a blank CD-R medium";
inline constexpr const char* kCloseFailed = "Failed to close session";
inline constexpr const char* kWriteParaFailed = "Failed to set write parameters";
inline constexpr const char* kNotWritable = "Disc inserted is not writable";
inline constexpr const char* kGeneralError = "CD-R General Error";
inline constexpr const char* kCancelled = "Job cancelled by user";
// Appended to a result text, hence the leading space. %1 takes the sense key and %2 the additional
// sense code.
inline constexpr const char* kCodeDetail = " [Code  %1: %2]";
inline constexpr const char* kClosingSession = "Closing Session, this takes a few minutes ...";
// Blanking a CD-RW (dwcli blank, Blank CD-RW).
inline constexpr const char* kBlankQuestion =
    "Blank the CD-RW in the recorder? Everything on it will be lost.";
inline constexpr const char* kBlanking = "Blanking the CD-RW, this takes a few minutes ...";
inline constexpr const char* kBlankNotRewritable = "The disc in the recorder is not a CD-RW.";
inline constexpr const char* kBlankNotSupported = "This recorder cannot blank discs.";
inline constexpr const char* kBlankFailed = "Failed to blank the CD-RW";
inline constexpr const char* kNoCdrwMedium = "No CD-RW inserted";
inline constexpr const char* kCloseNotice =
    "This function should be used only if user forget to select (or program fails to perform) "
    "\"CLOSE Session\" or \"CLOSE Session and Disc\" in the Write CD-R dialog box";
inline constexpr const char* kNoRecorder = "Kestrova CD-R drive is not found on SCSI bus";
inline constexpr const char* kAspiMissing =
    "WNASPI32.DLL not installed properly. This program must have WNASPI32.DLL installed in order "
    "to control CD-R device.";

// Reading a disc.
inline constexpr const char* kFailReadTrackInfo = "Fail to read track information";
inline constexpr const char* kCopyingTrack = "Copying track ...";
inline constexpr const char* kFileCannotBeOpened = "File cannot be opened for writing";
inline constexpr const char* kNoMemory = "System memory not enough";
inline constexpr const char* kFailSetReadPara = "Fail to set Read Parameter";
inline constexpr const char* kFailReadCd = "Fail to read CD content";
inline constexpr const char* kNotIsoTrack = "Track is not in ISO-9660 or ISO Joliet format";
// %1 takes the engine's error number as text.
inline constexpr const char* kLoadFailedOther = "The session could not be loaded (error code %1).";

// Drive selection and information.
inline constexpr const char* kMaker = "Kestrova";
inline constexpr const char* kHost = "Host";
inline constexpr const char* kTarget = "Target";
inline constexpr const char* kLun = "LUN";
// The leading figure is the SCSI peripheral device type; 5 below is the type of CD-ROM drives.
inline constexpr const char* kWormDevice = "4 (WORM device)";
inline constexpr const char* kCdromDevice = "5 (CD-ROM device)";

// Volume descriptor pages.
inline constexpr const char* kDigitsOnly = "Please enter digit from 0 to 9";
// The characters listed must match kDCharacters in volume_fields.h. The space after \r\r is layout
// and not one of them.
inline constexpr const char* kDCharsOnly =
    "Only the following characters are supported:\r\r 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_";
inline constexpr const char* kACharsOnly =
    "Only the following characters are supported:\r\r 0123456789\rABCDEFGHIJKLMNOPQRSTUVWXYZ_\r ! "
    "\"%&'()+,-.<=>";
// Consists of d-characters, so with digits added the name still passes a check against
// kDCharacters.
inline constexpr const char* kSessionPrefix = "SESSION_";

// Track modes and disc modes.
inline constexpr const char* kModeNames[] = {"Mode 2", "Mode 1", "Mode 2 Form 1", "Mode 2 Form 2",
                                             "CDDA"};
// The unit behind a block size, as in "Mode 1  (2048 Bytes)".
inline constexpr const char* kBytes = "Bytes";

}  // namespace dwjobs::text
