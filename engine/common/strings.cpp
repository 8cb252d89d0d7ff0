// The engine's texts.
#include "common/strings.h"

#include <cctype>
#include <vector>

namespace dwengine {

namespace {

// One row of the table: text points to a string literal, so it stays valid for the whole run and
// is never freed.
struct StringEntry {
  StringId id;
  const char* text;
};

// Rows are found by id, so their order is free and need not follow the enum. Rows with %1 or %2
// are meant for FormatText; FileDescription holds %d and %s instead, which FormatText would copy
// unchanged because no digit follows the percent sign.
constexpr StringEntry kStrings[] = {
    {StringId::Caption, "Discwright"},
    {StringId::FailToInit, "Fail to Init"},
    {StringId::Preparing, "Preparing ..."},
    {StringId::TrackPreparing, "Track %1: Preparing ..."},
    {StringId::SourceReadRetryCdrom,
     "Fail to read file \"%1\". Please ensure proper source CD is inserted and try again."
     "\r\rClick YES to retry, otherwise, click NO"},
    {StringId::SourceReadRetry,
     "Fail to read file \"%1\"\r\rClick YES to retry, otherwise, click NO"},
    {StringId::WriteCdrCaption, "Write CD-R"},
    {StringId::PreparingToWrite, "Preparing to write ..."},
    {StringId::WritingDaoInfo, "Writing DAO information, this takes a few minutes ..."},
    {StringId::TrackWriting, "Track %1: Writing ... (takes about %2 minute(s))"},
    {StringId::TrackTesting, "Track %1: Testing ... (takes about %2 minute(s))"},
    {StringId::TrackQuickTest, "Track %1: Quick Test ... (takes about 10-20 seconds)"},
    {StringId::LastSessionWarning,
     "Warning : You have not loaded content of last session. May lose all previous information "
     "after recording.\r\rClick YES to continue process, otherwise, click NO"},
    {StringId::StartAddressWarning,
     "Warning : Start address not correct. User may wrongly insert another CD-R medium."},
    {StringId::ClosingSession, "Closing Session, this takes a few minutes ..."},
    {StringId::FullTestPassed, "Full Test completed successfully. Reset Medium, please wait ..."},
    {StringId::QuickTestPassed, "Quick Test completed successfully. Reset Medium, please wait ..."},
    {StringId::IndexFilingSystem, "Index Filing System"},
    {StringId::ModeMode2, "Mode 2"},
    {StringId::ModeMode1, "Mode 1"},
    {StringId::ModeMode2Form1, "Mode 2 Form 1"},
    {StringId::ModeMode2Form2, "Mode 2 Form 2"},
    {StringId::ModeCdda, "CDDA"},
    {StringId::ModeBlockSize, "  (%1 %2)"},
    {StringId::Bytes, "Bytes"},
    {StringId::RetryRead, "Fails to read CD content. Click YES to retry, otherwise, click NO"},
    {StringId::FoundForm2InForm1,
     "Warning : Data Block with Mode 2 Form 2 is found. This track will be saved as Mode 2 "
     "instead of Mode 2 Form 1."},
    {StringId::FoundForm1InForm2,
     "Warning : Data Block with Mode 2 Form 1 is found. This track will be saved as Mode 2 "
     "instead of Mode 2 Form 2."},
    {StringId::InvalidNameCaption, "lnvalid Name"},
    {StringId::NameDirExtension, "Directory name cannot have extension."},
    {StringId::NameTooLong, "Name too long"},
    {StringId::NameExtensionTooLong, "Extension too long"},
    {StringId::NameLowerCase, "No lower case: Converted to upper."},
    {StringId::NameInvalidChars, "Invalid character(s): replaced by '_'"},
    {StringId::NameTooDeep, "Directory cannot be more than 8 level."},
    {StringId::FolderReplaceCaption, "Confirm Folder Replace"},
    {StringId::FolderReplaceLine1, "This folder already contains a folder called %1."},
    {StringId::FolderReplaceLine2,
     "If the files in the existing folder have the same name as files in the folder you are "
     "moving, do you want to replace the existing files?"},
    {StringId::FileReplaceCaption, "Confirm File Replace"},
    {StringId::FileReplaceLine1, "This folder already contains a file called %1."},
    {StringId::FileReplaceLine2, "Would you like to replace the existing file"},
    {StringId::FileReplaceLine3, "with this one?"},
    {StringId::FileDescription, "%d KB\r\nmodifed on %s"},
    {StringId::WriteIsoCaption, "Write .ISO Image"},
    {StringId::BlankMediumQuestion,
     "Click YES if a blank CD-R medium is used, otherwise, insert the CD-R medium and click "
     "NO.\r\rWarning : Record a new session without loading content of last session will lose "
     "all previous information after recording"},
    {StringId::DriveNotReady, "Drive not ready"},
    {StringId::NotWritable, "Disc inserted is not writable"},
    {StringId::WritingIso, "Writing .ISO file ..."},
    {StringId::LoadingDirectory, "Loading directory %1 ..."},
    {StringId::FileNotFound, "File %1 not found"},
    {StringId::SourceNotRegular, "Fail to read file \"%1\": it is not a regular file"},
    {StringId::SourceSizeChanged,
     "Fail to read file \"%1\": its size changed since it was added to the layout"},
    {StringId::SourceReadGivenUp, "Fail to read file \"%1\": %2"},
    {StringId::RecordingLeftOpen,
     "The disc ends with a track of an interrupted recording. Close the session first "
     "(Close CD-R), then record again."},
    {StringId::OutputIsASource,
     "Fail to create file \"%1\": it is the layout's own index file or one of its sources"},
};

}  // namespace

// Scans the table from the top and returns the first row with the id, so a second row for the same
// id would never be reached. The pointer is to static text: callers may keep it but must not free
// it.
const char* EngineString(StringId id) {
  for (const StringEntry& entry : kStrings) {
    if (entry.id == id) return entry.text;
  }
  // An id without a row gives an empty text and not null, which FormatText relies on when it
  // builds a std::string from the result.
  return "";
}

// Makes one pass from left to right and appends arguments straight to the output, so they are
// never scanned themselves: a path that contains "%1" comes out as it is. ModeBlockSize with
// {"2048", "Bytes"} gives "  (2048 Bytes)".
std::string FormatText(StringId id, std::initializer_list<std::string> args) {
  // An initializer_list has no index operator; the vector lets a placeholder's number pick its
  // argument.
  const std::vector<std::string> values(args);
  const std::string text = EngineString(id);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound on i + 1 makes a percent sign at the very end ordinary text. The cast is needed
    // because isdigit is undefined for negative char values, which UTF-8 bytes can be.
    if (text[i] == '%' && i + 1 < text.size() &&
        std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
      std::size_t j = i + 1;
      std::size_t number = 0;
      // Takes the whole run of digits, so "%12" means argument 12 and not argument 1 followed by a
      // "2". A text therefore cannot put a literal digit directly after a placeholder.
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
        number = number * 10 + static_cast<std::size_t>(text[j++] - '0');
      // Placeholders count from 1 and the vector from 0. "%0" or a number beyond the arguments
      // falls through to the plain copy below, which takes only the percent sign; the digits
      // follow on the next turns, as i has not moved.
      if (number >= 1 && number <= values.size()) {
        out += values[number - 1];
        // j is the first character after the digits, and the loop's own ++i steps onto it. In
        // "Track %1: Preparing ..." the sign is at 6 and j is 8, so i becomes 7 and the next turn
        // copies the colon at 8.
        i = j - 1;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace dwengine
