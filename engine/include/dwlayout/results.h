// Result codes shared by every engine function that returns int: 0 is success, every other
// value names one failure. The same number means the same thing across the whole engine.
#pragma once

enum : int {
  ZEZ_OK = 0,
  ZEZ_NO_SUCH_ITEM = 1,        // no such track or session, or the track has no directory tree
  ZEZ_NOT_FOUND = 2,           // file or directory not found
  ZEZ_BAD_NAME = 3,            // name not acceptable
  ZEZ_NAME_EXISTS = 4,         // an entry of that name already exists
  ZEZ_ROOT_NOT_REMOVABLE = 5,  // the root directory cannot be removed
  ZEZ_DIR_NOT_EMPTY = 6,       // directory not empty
  ZEZ_TRACK_TOO_SHORT = 7,     // track shorter than 300 blocks
  ZEZ_TOO_MANY_TRACKS = 8,     // the layout already holds 99 tracks
  ZEZ_OUTPUT_NOT_OPENED = 9,   // output file cannot be opened
  ZEZ_OUTPUT_WRITE_FAILED =
      9,  // block writer: a write to (or the closing of) the output file failed
  ZEZ_DEST_NO_SPACE =
      10,  // not enough free space on the destination drive (also: a write met a full disk)
  ZEZ_MEDIUM_NO_SPACE = 11,     // not enough space on the target medium
  ZEZ_AUDIO_ONLY = 12,          // a track that is not audio offered to an audio layout
  ZEZ_MIXED_ONE_DATA = 13,      // a mixed-mode layout takes only one data track (its first)
  ZEZ_FIRST_MUST_BE_DATA = 14,  // the first track of the disc mode must be a data track
  ZEZ_WAV_NOT_CD_AUDIO = 15,    // .WAV file is not a 44.1 kHz 16-bit stereo PCM RIFF file
  ZEZ_EXT_WAV_ONLY = 17,        // only .WAV files are taken here
  ZEZ_EXT_ISO_ONLY = 18,        // only .ISO files are taken here
  ZEZ_EXT_ISO_OR_WAV = 19,      // only .ISO or .WAV files (or no files at all) are taken here
  ZEZ_SOURCE_NOT_OPENED =
      20,                    // block writer: a source file could not be opened, user declined retry
  ZEZ_IMAGE_NOT_MODE1 = 21,  // CD-ROM layout: image is not Mode 1
  ZEZ_IMAGE_NOT_MODE2 = 22,  // CD-ROM/XA layout: image is none of the Mode 2 kinds
  ZEZ_SECOND_IMAGE = 24,     // a second image track in a CD-ROM layout
  ZEZ_IMAGE_NOT_MODE1_M2F1 = 25,  // mixed-mode layout: first track neither Mode 1 nor Mode 2 Form 1
  ZEZ_NOT_REGULAR_FILE = 27,      // a source is a folder, device, pipe or socket, not a file
  ZEZ_SOURCE_SIZE_CHANGED = 28,   // a source's size changed since it was laid out
  ZEZ_OUTPUT_IS_SOURCE = 29,      // the output is the layout's index file or one of its sources
  ZEZ_SOURCE_UNVERIFIED = 30,     // a write that checks its sources met one Verify Source reports
  ZEZ_TOO_DEEP = 32,              // directory nesting deeper than 8 levels
  ZEZ_NOT_ISO_VOLUME = 103,       // not an ISO 9660 volume, or index file damaged
  ZEZ_SOURCE_READ_FAILED = 110,   // a source could not be read (user declined retry, or read error)
  ZEZ_CD_UNREADABLE = 199,        // the CD could not be read

  // Recording (track-at-once and disc-at-once). 10 and 199 keep their meanings above: no room
  // on the medium for a track, and a medium that could not be read.
  ZEZ_REC_TRACK_NO_ROOM = 10,  // the medium has fewer remaining blocks than a track needs
  ZEZ_REC_UNDERRUN =
      21,  // the recorder reported error 21, or the quick test found the computer too slow
  ZEZ_REC_NOT_BLANK = 26,      // disc-at-once needs a blank medium
  ZEZ_REC_CLOSE_FAILED = 106,  // closing the session or the disc failed
  ZEZ_REC_WRITE_PARA_FAILED =
      107,  // the write parameters (or the disc-at-once cue sheet) were refused
  ZEZ_REC_NOT_APPENDABLE = 109,     // the medium takes no further track or session
  ZEZ_REC_TRACK_LEFT_OPEN = 111,    // an interrupted recording left the medium's last track open
  ZEZ_REC_QUICK_TEST_PASSED = 120,  // block writer: the quick test ended and the computer kept up

  // Answers of the engine's own dialogs.
  ZEZ_ANSWER_SKIP = 200,
  ZEZ_ANSWER_CANCEL = 201,
  ZEZ_ANSWER_YES = 202,
  ZEZ_ANSWER_YES_TO_ALL = 203,
  ZEZ_ANSWER_NO = 204,
  ZEZ_ANSWER_RENAME_ALL = 206,
};

// Track copy, the background pump and source verification (recording/track_copy*,
// recording/background_pump.cpp, layout/verify_source.cpp)
enum : int {
  ZEZ_COPY_WRITE_FAILED = 1,          // vcdrCopyCDDA: a write to the output file failed
  ZEZ_COPY_NOT_CREATED = 9,           // the output file cannot be created
  ZEZ_COPY_NO_SPACE = 10,             // not enough free space on the output drive
  ZEZ_COPY_NO_MEMORY = 16,            // the batch buffers could not be allocated
  ZEZ_COPY_READ_FORMAT_FAILED = 108,  // the drive refused the read format
  ZEZ_COPY_READ_FAILED = 110,         // a read of the CD failed
  ZEZ_BKGROUND_CANCELLED = 201,       // the front end switched background mode off
  ZEZ_BKGROUND_QUITTING = 299,        // the application is quitting
};
