// Write CD-R as one job for both front ends: the layout's facts and the dialog's defaults and
// rules, the medium check before anything is written, the temporary image of the data track,
// the test and writing passes with the space check before each, and the result texts.
#pragma once

#include <cstdint>
#include <string>

#include "dwjobs/export.h"

class CEdit;
class CProgressCtrl;

namespace dwjobs {

enum CloseOption : std::uint32_t { kLeaveOpen = 0, kCloseSession = 1, kCloseDisc = 2 };

// What the dialog shows and allows for the layout in the engine.
struct DWJOBS_API RecordingLayout {
  bool hasTrack = false;
  bool treeFirst = false;  // track 0 is built from folders and files
  std::string discType;    // "CD-ROM Disc", ...
  std::string source;      // "Index Filing System" or the first track's file
  std::string modeBlockSize;
  int speed = 0;  // the first track's write speed (1 or 2), 0 when it has none
  std::uint32_t closeOption = kCloseSession;
  bool leaveOpenAllowed = true;
  bool daoAllowed = true;
  bool daoDefault = false;
};

DWJOBS_API RecordingLayout ReadRecordingLayout();

// The choices of the dialog (or the options of `dwcli burn`).
struct RecordingChoices {
  int writeOption = 2;  // ZEZ_WRITE_*
  std::uint32_t closeOption = kCloseSession;
  bool discAtOnce = false;
  bool copyPermitted = false;
  bool tempImage = false;
  int speed = 2;
};

// The defaults the dialog starts with; disc-at-once forces closing the disc.
DWJOBS_API RecordingChoices DefaultChoices(const RecordingLayout& layout, int writeOption);

// "Mode 1  (2048 Bytes)".
DWJOBS_API std::string ModeAndBlockSizeText(int mode, std::uint32_t blockSize);

// What a front end does around the passes.
class DWJOBS_API RecordingView {
 public:
  virtual ~RecordingView();
  // The drive check with its status text; false stops the pass.
  virtual bool DriveReady() = 0;
  virtual CProgressCtrl* Progress() = 0;  // nullptr: no progress shown
  virtual CEdit* StatusBox() = 0;
  virtual CEdit* SourceBox() = 0;
  virtual CEdit* ModeBox() = 0;
  virtual void PassStarts(unsigned char testMode);
  // The pass's result and its status text; the text is empty when the drive check stopped the
  // pass (the check has shown why).
  virtual void PassEnded(int result, const std::string& text) = 0;
};

// Before anything is written: 0 when the medium is a writable CD-R, else the result and its text.
DWJOBS_API int CheckMediumForRecording(std::string* text);

// Result given by a pass that was not started (drive not ready, no room).
inline constexpr int kNotRecorded = 255;

// Writes the temporary image of the data track; false (after its message) when it was not
// written, and recording then builds the image on the fly.
DWJOBS_API bool WriteTemporaryImage(int treeTrack, const std::string& path, CProgressCtrl* progress,
                                    CEdit* status);

// The passes of the write option: one, or a test followed by the writing when the test passed
// and the drive is still ready. The result of the last pass.
DWJOBS_API int RecordPasses(const RecordingChoices& choices, bool tempImageWritten,
                            RecordingView& view);

// The status text of a pass's result, with " [Code  %1: %2]" where the details say more.
DWJOBS_API std::string RecordingResultText(int result, int writeOption, int speed,
                                           std::uint32_t details);

// " [Code  %1: %2]" of the error details (sense key and additional sense code).
DWJOBS_API std::string CodeDetail(std::uint32_t details);

}  // namespace dwjobs
