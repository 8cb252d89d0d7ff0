// Texts of the data-track file system: dialog captions, messages and the name-check messages,
// used exactly as they stand.
#pragma once

namespace isofs {

// Collects fixed user-visible texts as inline constants, so every source file that includes them
// shares one definition. Some texts carry placeholders in two different styles, "%1" and printf
// conversions, and the code that fills them in must match the style of the text it uses.
inline constexpr const char* kStrInvalidNameCaption = "lnvalid Name";
inline constexpr const char* kStrNameDirExtension = "Directory name cannot have extension.";
inline constexpr const char* kStrNameTooLong = "Name too long";
inline constexpr const char* kStrNameExtensionTooLong = "Extension too long";
inline constexpr const char* kStrNameLowerCase = "No lower case: Converted to upper.";
inline constexpr const char* kStrNameInvalidChars = "Invalid character(s): replaced by '_'";
inline constexpr const char* kStrNameTooDeep = "Directory cannot be more than 8 level.";

inline constexpr const char* kStrFolderReplaceCaption = "Confirm Folder Replace";
// "%1" marks where the folder name goes; it is no printf conversion and needs text substitution.
inline constexpr const char* kStrFolderReplaceLine1 = "This folder already contains a folder called %1.";
// The compiler joins the two pieces, so the space ending the first one separates the words.
inline constexpr const char* kStrFolderReplaceLine2 =
    "If the files in the existing folder have the same name as files in the folder you are "
    "moving, do you want to replace the existing files?";
inline constexpr const char* kStrFileReplaceCaption = "Confirm File Replace";
inline constexpr const char* kStrFileReplaceLine1 = "This folder already contains a file called %1.";
// The sentence runs on into kStrFileReplaceLine3, which brings the question mark.
inline constexpr const char* kStrFileReplaceLine2 = "Would you like to replace the existing file";
inline constexpr const char* kStrFileReplaceLine3 = "with this one?";
// Takes an int for the size and then a C string for the time, in that order.
inline constexpr const char* kStrFileDescription = "%d KB\r\nmodifed on %s";

inline constexpr const char* kStrWriteIsoCaption = "Write .ISO Image";
// The paragraph break is two bare carriage returns, unlike the "\r\n" in kStrFileDescription.
inline constexpr const char* kStrBlankMediumQuestion =
    "Click YES if a blank CD-R medium is used, otherwise, insert the CD-R medium and click "
    "NO.\r\rWarning : Record a new session without loading content of last session will lose "
    "all previous information after recording";
inline constexpr const char* kStrDriveNotReady = "Drive not ready";
inline constexpr const char* kStrNotWritable = "Disc inserted is not writable";
inline constexpr const char* kStrWritingIso = "Writing .ISO file ...";

inline constexpr const char* kStrLoadingDirectory = "Loading directory %1 ...";
inline constexpr const char* kStrFileNotFound = "File %1 not found";
inline constexpr const char* kStrAppCaption = "Discwright";

}  // namespace isofs
