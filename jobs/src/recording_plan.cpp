// Write CD-R (see recording_plan.h).
#include "dwjobs/recording_plan.h"

#include <cstdio>
#include <filesystem>

#include "dwdrive.h"
#include "dwhost/controls.h"
#include "dwhost/ui.h"
#include "dwjobs/drive_check.h"
#include "dwjobs/texts.h"
#include "dwlayout.h"

namespace dwjobs {
namespace {

// Carries a recording from the layout's settings to a result text. ReadRecordingLayout gathers
// what the layout permits, DefaultChoices makes starting choices from it, and RecordPasses runs
// them as one or two calls of OnePass. Each pass checks drive and room, stores the close mode in
// the engine's session, burns, and reports through the RecordingView. CheckMediumForRecording and
// WriteTemporaryImage are separate steps for the caller, who passes on whether an image was
// written.
constexpr std::uint32_t kPregapBlocks = 150;
// The engine's underrun answer from the speed check.
constexpr int kTooSlowForSpeed = 105;

// Every way out calls PassEnded exactly once, but PassStarts is called only after the drive and
// space checks, so a view can see an end without a start. An empty text means the drive was not
// ready.
int OnePass(const RecordingChoices& choices, unsigned char testMode, bool tempImageWritten,
            RecordingView& view) {
  if (!view.DriveReady()) {
    view.PassEnded(kNotRecorded, std::string());
    return kNotRecorded;
  }
  const std::uint32_t total = zezGetTotalBlk();
  std::uint32_t capacity = 0, second = 0;
  cdrGetCapacity(&capacity, &second);
  std::uint8_t address[4] = {};
  cdrGetFirstWritableAddr(0, 0, 1, address);
  const std::uint32_t first = vcdrConvertAddress(address);
  // In 64 bits: a medium whose first writable address lies behind its capacity has no room.
  if (std::int64_t(total) + kPregapBlocks > std::int64_t(capacity) - std::int64_t(first)) {
    dwhost::MessageBox(text::kSpaceNotEnough, text::kAppName,
                       MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL | MB_SETFOREGROUND);
    view.PassEnded(kNotRecorded, text::kSpaceNotEnough);
    return kNotRecorded;
  }
  // Cannot overflow: the check above has shown that this sum is at most capacity.
  const std::uint32_t endBlock = first + total + kPregapBlocks;
  _zezSessionProp_t session{};
  // The session is read first and written back whole, so that only the close mode changes. The new
  // mode stays in the layout after the pass.
  zezGetSessionProp(0, &session);
  session.dwCloseMode = choices.closeOption;
  zezSetSessionProp(0, &session);
  cdrSetWrSp(static_cast<std::uint32_t>(choices.speed));
  view.PassStarts(testMode);
  std::uint32_t details = 0;
  const int result =
      zezBurnIt(nullptr, &details, endBlock, choices.speed, testMode, choices.discAtOnce ? 1 : 0,
                tempImageWritten ? 1 : 0, choices.writeOption, choices.copyPermitted ? 1 : 0,
                view.Progress(), view.StatusBox(), view.SourceBox(), view.ModeBox());
  view.PassEnded(result, RecordingResultText(result, choices.writeOption, choices.speed, details));
  return result;
}

}  // namespace

RecordingView::~RecordingView() = default;
void RecordingView::PassStarts(unsigned char) {}

std::string ModeAndBlockSizeText(int mode, std::uint32_t blockSize) {
  static const char* const kNames[] = {"Mode 2", "Mode 1", "Mode 2 Form 1", "Mode 2 Form 2",
                                       "CDDA"};
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, "  (%u %s)", blockSize, text::kBytes);
  // A mode outside 0 to 4 has no name and leaves only the size part; mode 1 with 2048 starts "Mode
  // 1  (2048".
  return std::string(mode >= 0 && mode <= 4 ? kNames[mode] : "") + suffix;
}

RecordingLayout ReadRecordingLayout() {
  RecordingLayout layout;
  _zezSessionProp_t session{};
  zezGetSessionProp(0, &session);
  char path[4096] = {};
  _zezTrackProp_t track{};
  track.lpszSource = path;
  layout.hasTrack = zezGetTrackProp(0, &track, sizeof path) == 0;
  // A stored value above kCloseDisc is taken as kCloseDisc; the disc type below may then change
  // the option further.
  layout.closeOption = session.dwCloseMode <= kCloseDisc ? session.dwCloseMode : kCloseDisc;
  switch (session.eMode) {
    case DM_AUDIO:
      layout.discType = "CD-Audio Disc";
      if (layout.closeOption == kCloseSession) layout.closeOption = kLeaveOpen;
      layout.daoDefault = true;
      break;
    case DM_CDROM:
      layout.discType = "CD-ROM Disc";
      // Leaving the disc open is not offered for this type, so a stored kLeaveOpen must move to
      // kCloseSession to keep the option and the permission in agreement.
      layout.leaveOpenAllowed = false;
      if (layout.closeOption == kLeaveOpen) layout.closeOption = kCloseSession;
      layout.daoAllowed = false;
      break;
    case DM_MIXED:
      layout.discType = "Mixed-Mode Disc";
      layout.daoDefault = true;
      break;
    case DM_XA:
      layout.discType = "CD-ROM/XA Disc";
      layout.daoDefault = true;
      break;
    case DM_EXTRA:
      layout.discType = "CD-Extra";
      break;
    default:
      break;
  }
  // Disc type and close option are already set here; the fields below need a track and otherwise
  // keep their defaults.
  if (!layout.hasTrack) return layout;
  layout.modeBlockSize =
      ModeAndBlockSizeText(track.bMode, static_cast<std::uint32_t>(track.eBlkSize));
  // Only speeds 1 and 2 are taken from the track. 0 stands for no preference, which DefaultChoices
  // turns into 2.
  layout.speed = track.bWriteSpeed >= 1 && track.bWriteSpeed <= 2 ? track.bWriteSpeed : 0;
  if (track.eSource == TS_TREE) {
    layout.treeFirst = true;
    layout.source = text::kIndexFilingSystem;
    // Disc-at-once writes no data tree built on the fly.
    layout.daoAllowed = false;
    // Has to come after the switch, where mixed and XA layouts turn this default on.
    layout.daoDefault = false;
  } else {
    layout.source = path;
  }
  return layout;
}

RecordingChoices DefaultChoices(const RecordingLayout& layout, int writeOption) {
  RecordingChoices choices;
  choices.writeOption = writeOption;
  choices.closeOption = layout.closeOption;
  choices.speed = layout.speed != 0 ? layout.speed : 2;
  choices.discAtOnce = layout.daoAllowed && layout.daoDefault;
  // Disc-at-once overrides the layout's close option and closes the disc.
  if (choices.discAtOnce) choices.closeOption = kCloseDisc;
  return choices;
}

// The text is written only when the answer is not ZEZ_OK, and the pointer must not be null.
int CheckMediumForRecording(std::string* text) {
  vcdrTestUnitReady();
  _cdrMedium_t medium{};
  if (cdrGetMedium(&medium) != CDR_OK) {
    *text = text::kGeneralError;
    return ZEZ_CD_UNREADABLE;
  }
  // The tests go from general to specific, and the first that applies decides the text: a medium
  // flagged here is reported as missing even if it is also not appendable.
  if (medium.bNotCdr != 0) {
    *text = text::kNoCdInserted;
    return kNoMedium;
  }
  if (medium.bAppendable == 0) {
    *text = text::kNotWritable;
    return ZEZ_REC_NOT_APPENDABLE;
  }
  return ZEZ_OK;
}

bool WriteTemporaryImage(int treeTrack, const std::string& path, CProgressCtrl* progress,
                         CEdit* status) {
  const int result = vfsWriteIso(treeTrack, path.c_str(), progress, status);
  if (result == ZEZ_OK) return true;
  std::string message;
  switch (result) {
    case ZEZ_NO_SUCH_ITEM:
      message = text::kInvalidParameter;
      break;
    case ZEZ_OUTPUT_NOT_OPENED:
      message = Substitute(text::kFailOpenFile, path);
      break;
    case ZEZ_DEST_NO_SPACE:
      // The working directory's drive: on this system the folder that holds the image.
      message = Substitute(text::kWorkingDirNoSpace,
                           std::filesystem::absolute(path).parent_path().string());
      break;
    case ZEZ_SOURCE_READ_FAILED:
    case ZEZ_SOURCE_NOT_OPENED:
    case ZEZ_NOT_REGULAR_FILE:
    case ZEZ_SOURCE_SIZE_CHANGED:
    case ZEZ_OUTPUT_IS_SOURCE:
      break;  // the engine has said why, naming the file
    default:
      message = Substitute(text::kIsoFailedOther, std::to_string(result));
      break;
  }
  // An empty message marks the failures the engine has already explained, so the user is not told
  // twice.
  if (!message.empty())
    dwhost::MessageBox(message, text::kWriteIsoCaption, MB_OK | MB_ICONEXCLAMATION);
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return false;
}

int RecordPasses(const RecordingChoices& choices, bool tempImageWritten, RecordingView& view) {
  switch (choices.writeOption) {
    case ZEZ_WRITE_QUICK_TEST:
      return OnePass(choices, ZEZ_TEST_QUICK, tempImageWritten, view);
    case ZEZ_WRITE_FULL_TEST:
      return OnePass(choices, ZEZ_TEST_FULL, tempImageWritten, view);
    case ZEZ_WRITE_ONLY:
      return OnePass(choices, ZEZ_TEST_OFF, tempImageWritten, view);
    // The remaining options test first and then write. Anything but ZEZ_WRITE_AFTER_FULL_TEST gets
    // the quick test.
    default: {
      const unsigned char test =
          choices.writeOption == ZEZ_WRITE_AFTER_FULL_TEST ? ZEZ_TEST_FULL : ZEZ_TEST_QUICK;
      const int result = OnePass(choices, test, tempImageWritten, view);
      // The real pass follows only a test that returned ZEZ_OK, so a failed test never leads to
      // writing. OnePass asks for the drive again before it burns.
      if (result != ZEZ_OK || !view.DriveReady()) return result;
      return OnePass(choices, ZEZ_TEST_OFF, tempImageWritten, view);
    }
  }
}

// Shows the two low bytes as decimal numbers, high byte first: 0x0521 gives 5 and 33. Higher bits
// are dropped.
std::string CodeDetail(std::uint32_t details) {
  return Substitute(text::kCodeDetail, std::to_string(details >> 8 & 0xFF),
                    std::to_string(details & 0xFF));
}

std::string RecordingResultText(int result, int writeOption, int speed, std::uint32_t details) {
  std::string out;
  switch (result) {
    case ZEZ_OK:
      // Success returns at once, so details are never appended to it. The write option tells a
      // finished test from a finished recording.
      if (writeOption == ZEZ_WRITE_FULL_TEST) return text::kFullTestCompleted;
      if (writeOption == ZEZ_WRITE_QUICK_TEST) return text::kQuickTestCompleted;
      return text::kCompleted;
    case ZEZ_REC_TRACK_NO_ROOM:
      out = text::kDiskSpaceNotEnough;
      break;
    case ZEZ_SOURCE_NOT_OPENED:
      out = text::kFailOpen;
      break;
    case ZEZ_REC_UNDERRUN:
    case kTooSlowForSpeed:
      // Any speed other than 1 gets the 2x text.
      out = speed == 1 ? text::kTooSlow1x : text::kTooSlow2x;
      break;
    case ZEZ_REC_NOT_BLANK:
      out = text::kDaoNeedsBlank;
      break;
    case ZEZ_REC_CLOSE_FAILED:
      out = text::kCloseFailed;
      break;
    case ZEZ_REC_WRITE_PARA_FAILED:
      out = text::kWriteParaFailed;
      break;
    case ZEZ_REC_NOT_APPENDABLE:
      out = text::kNotWritable;
      break;
    case ZEZ_REC_TRACK_LEFT_OPEN:
      out = text::kTrackLeftOpen;
      break;
    case ZEZ_CD_UNREADABLE:
      out = text::kGeneralError;
      break;
    case ZEZ_REC_AUDIO_MARKS_REFUSED:
      out = text::kAudioMarksRefused;
      break;
    case ZEZ_REC_MARK_PAST_TRACK:
      out = text::kMarkPastTrack;
      break;
    case ZEZ_REC_CDTEXT_TOO_LONG:
      out = text::kCdTextTooLongForDisc;
      break;
    case ZEZ_ANSWER_CANCEL:
      out = text::kCancelled;
      break;
    default:
      out = text::kApplicationError;
      break;
  }
  // The texts of these results say all there is.
  const bool plain = result == ZEZ_SOURCE_NOT_OPENED || result == ZEZ_REC_UNDERRUN ||
                     result == ZEZ_REC_NOT_BLANK || result == kTooSlowForSpeed ||
                     result == ZEZ_REC_NOT_APPENDABLE || result == ZEZ_ANSWER_CANCEL ||
                     result == ZEZ_REC_TRACK_LEFT_OPEN || result == ZEZ_REC_AUDIO_MARKS_REFUSED ||
                     result == ZEZ_REC_MARK_PAST_TRACK || result == ZEZ_REC_CDTEXT_TOO_LONG;
  if (details != 0 && !plain) out += CodeDetail(details);
  return out;
}

}  // namespace dwjobs
