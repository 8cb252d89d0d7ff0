// What zezBurnIt hands to the track-at-once and disc-at-once sequences, and the small helpers
// both share: status texts, block sizes by mode, the temporary image path.
#pragma once

#include <cstdint>
#include <string>

#include "dwlayout/recording.h"

class CVfsVolume;

namespace dwengine {

struct BurnRequest {
  CDC* dc = nullptr;
  std::uint32_t* errorDetails = nullptr;
  std::uint32_t endBlock = 0;
  int writeSpeed = 1;
  std::uint8_t testMode = ZEZ_TEST_OFF;
  int tempImageWritten = 0;
  int writeOption = ZEZ_WRITE_ONLY;
  int copyPermitted = 1;
  CProgressCtrl* progress = nullptr;
  CEdit* status = nullptr;
  CEdit* sourceBox = nullptr;
  CEdit* modeBox = nullptr;

  // The test pass of "test then write": no close, the medium is reset, not ejected.
  bool IsTestPassBeforeWrite() const {
    return testMode != ZEZ_TEST_OFF &&
           (writeOption == ZEZ_WRITE_AFTER_FULL_TEST || writeOption == ZEZ_WRITE_AFTER_QUICK_TEST);
  }
  // The writing pass that follows such a test pass: its questions were asked already.
  bool IsWritePassAfterTest() const {
    return testMode == ZEZ_TEST_OFF &&
           (writeOption == ZEZ_WRITE_AFTER_FULL_TEST || writeOption == ZEZ_WRITE_AFTER_QUICK_TEST);
  }
  void SetErrorDetails(std::uint32_t value) const {
    if (errorDetails != nullptr) *errorDetails = value;
  }
};

int RecordTrackAtOnce(const BurnRequest& request);
int RecordDiscAtOnce(const BurnRequest& request);

// Replaces the whole text of a status line (select all, then replace); nothing without one.
void ShowLine(CEdit* edit, const std::string& text);
// Bytes per block of a track mode (0 to 4); 2048 for anything else.
std::uint16_t BlockSizeOfMode(std::uint8_t mode);
// "Track %1: Writing ..." and its test variants, with the time estimate.
std::string TrackStatusText(std::uint8_t testMode, int track, std::uint32_t blocks, int speed);
// "Mode 1  (2048 Bytes)".
std::string ModeBoxText(std::uint8_t mode);
// The temporary image path (see zezGetTempImagePath).
std::string TempImagePath();
// True when the tree holds entries read from a medium: it continues that medium's session and
// its image is only right at the address it was laid out for.
bool ContinuesSession(CVfsVolume& tree);
// Converts a 4-byte big-endian drive address.
std::uint32_t DriveAddress(const std::uint8_t* bytes);

// Asks the recorder whether its medium takes more before anything is written: 0, or the result
// that stops the recording (unreadable, or a medium that takes nothing more).
int CheckMediumAppendable();
// The number the first new track takes, one past those on the disc: 0 and the number in
// nextTrack, or the result that stops the recording.
int NextTrackNumber(int* nextTrack);
// 111 (with the engine's box) when the last of the recorded tracks was left open by an
// interrupted recording, else 0.
int CheckLastTrackClosed(int recordedTracks);
// The recorder's next writable address; false when it cannot be read.
bool FirstWritableAddress(std::uint32_t* address);
// Hands the medium back after a recording: after a successful test pass of "test then write"
// it is reset for the writing pass, otherwise it is ejected.
void ResetOrEject(const BurnRequest& request, int result);

}  // namespace dwengine
