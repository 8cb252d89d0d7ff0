// The engine's string table: every text the engine shows, by id, exactly as the user sees it.
// Add a text by giving it an id here and its wording in strings.cpp; %1, %2 ... are filled in
// by FormatText.
#pragma once

#include <initializer_list>
#include <string>

namespace dwengine {

enum class StringId {
  Caption,               // caption of the engine's message boxes
  FailToInit,            // zezInitDll without a host application
  Preparing,             // block writer, shown when it is made
  TrackPreparing,        // recorder form of the block writer, per track
  SourceReadRetryCdrom,  // a source on a CD-ROM drive could not be opened
  SourceReadRetry,       // a source could not be opened or read

  // Recording (track-at-once and disc-at-once).
  WriteCdrCaption,      // caption of the last-session question
  PreparingToWrite,     // track-at-once, before anything is asked of the drive
  WritingDaoInfo,       // disc-at-once, before the cue sheet
  TrackWriting,         // %1 track, %2 minutes
  TrackTesting,         // %1 track, %2 minutes
  TrackQuickTest,       // %1 track
  LastSessionWarning,   // a tree track on a written medium without its last session loaded
  StartAddressWarning,  // an image or tree built for another start address
  ClosingSession,
  FullTestPassed,  // then the medium is reset for the writing pass
  QuickTestPassed,
  IndexFilingSystem,  // source box for a tree track
  ModeMode2,          // mode labels by bMode 0 to 4
  ModeMode1,
  ModeMode2Form1,
  ModeMode2Form2,
  ModeCdda,
  ModeBlockSize,  // "  (%1 %2)": block size, then the word Bytes
  Bytes,

  // Track copy (recording/track_copy*.cpp).
  RetryRead,          // a read of the CD failed: retry?
  FoundForm2InForm1,  // a Mode 2 Form 1 copy met a Form 2 block
  FoundForm1InForm2,  // a Mode 2 Form 2 copy met a Form 1 block

  // Data-track name check (isofs/vfs_names.cpp): the Invalid Name dialog and its messages.
  InvalidNameCaption,
  NameDirExtension,
  NameTooLong,
  NameExtensionTooLong,
  NameLowerCase,
  NameInvalidChars,
  NameTooDeep,

  // Replace dialogs of the data-track tree (isofs/vfs_dialogs.cpp); %1 the existing entry.
  FolderReplaceCaption,
  FolderReplaceLine1,
  FolderReplaceLine2,
  FileReplaceCaption,
  FileReplaceLine1,
  FileReplaceLine2,
  FileReplaceLine3,
  FileDescription,  // printf form: size in KB, then the ctime text

  // ISO image file writer (isofs/iso_file_writer.cpp).
  WriteIsoCaption,
  BlankMediumQuestion,
  DriveNotReady,
  NotWritable,
  WritingIso,

  // Loading a tree (layout/dir_reader.cpp) and opening an index file (layout/index_file.cpp).
  LoadingDirectory,  // %1 the directory's name
  FileNotFound,      // %1 the source path

  // Sources that are not regular files, changed or fail (common/source_files.cpp); %1 the path.
  SourceNotRegular,   // a folder, device, pipe or socket where a file is needed
  SourceSizeChanged,  // a source no longer has the size it was laid out with
  SourceReadGivenUp,  // %2 the reason, after the retries
  RecordingLeftOpen,  // the medium ends with the open track of an interrupted recording
  OutputIsASource,    // %1 the output: the layout's own index file or one of its sources
};

// The verbatim text of an id.
const char* EngineString(StringId id);

// The text of an id with %1, %2 ... replaced by the arguments in order; a placeholder without
// an argument stays as it is.
std::string FormatText(StringId id, std::initializer_list<std::string> args);

}  // namespace dwengine
