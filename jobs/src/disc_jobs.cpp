// Copying and playing tracks of the disc (see disc_jobs.h).
#include "dwjobs/disc_jobs.h"

#include <strings.h>

#include "dwdrive.h"
#include "dwjobs/drive_check.h"
#include "dwjobs/recording_plan.h"
#include "dwjobs/texts.h"
#include "dwlayout.h"

namespace dwjobs {
namespace {

// Copies a disc track to a file, plays one, closes a session and measures the target size, and
// turns the engine's result codes into messages. For a copy, the track's mode and the path's
// extension settle the form in CopyFormFor, CopyTrack passes it to the engine, and CopyResultText
// words the code that comes back. Closing has two separate steps: CloseSession does not repeat the
// test in CheckMediumForClosing, so a caller that wants it has to make it first.
bool HasExtension(const std::string& path, const char* extension) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder name: "/a.b/track" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return ::strcasecmp(path.c_str() + dot + 1, extension) == 0;
}

}  // namespace

// Only "wav" for audio and "iso" for data ask for the form with header. For audio, mode and block
// size keep their defaults, as CopyTrack does not pass them on.
CopyForm CopyFormFor(const DiscTrack& track, const std::string& path) {
  CopyForm form;
  form.audio = track.IsAudio();
  if (form.audio) {
    form.withHeader = HasExtension(path, "wav");
    return form;
  }
  // Modes 0 to 3 are kept; a higher one is copied as mode 1.
  form.mode = track.mode <= 3 ? track.mode : 1;
  form.withHeader = HasExtension(path, "iso");
  // An "iso" file gets the block size of the track's mode; under another extension the audio block
  // size is used.
  form.blockSize =
      form.withHeader ? BlockSizeOfTrackMode(form.mode) : BlockSizeOfTrackMode(TM_CDDA);
  return form;
}

int CopyTrack(const DiscTrack& track, const std::string& path, void* window,
              CProgressCtrl* progress, std::uint32_t* details) {
  const CopyForm form = CopyFormFor(track, path);
  if (form.audio)
    return vcdrCopyCDDA(details, track.start, track.length, path.c_str(), form.withHeader ? 1 : 0,
                        progress);
  return vcdrCopy(static_cast<HWND>(window), nullptr, details, track.start, track.length,
                  form.blockSize, form.mode, path.c_str(), form.withHeader ? 1 : 0, progress);
}

std::string CopyResultText(int result, std::uint32_t details) {
  std::string out;
  switch (result) {
    case ZEZ_OK:
      // Returned at once, so a detail code is never added to a success.
      return text::kCompleted;
    case ZEZ_COPY_NOT_CREATED:
      out = text::kFileCannotBeOpened;
      break;
    case ZEZ_COPY_NO_SPACE:
      out = text::kDiskSpaceNotEnough;
      break;
    case ZEZ_COPY_NO_MEMORY:
      out = text::kNoMemory;
      break;
    case ZEZ_COPY_READ_FORMAT_FAILED:
      out = text::kFailSetReadPara;
      break;
    case ZEZ_COPY_READ_FAILED:
      out = text::kFailReadCd;
      break;
    case ZEZ_CD_UNREADABLE:
      out = text::kGeneralError;
      break;
    case ZEZ_BKGROUND_CANCELLED:
      out = text::kCancelled;
      break;
    // A failed write of the output file (the C library's error number) is a failure too.
    default:
      out = text::kApplicationError;
      break;
  }
  if (details != 0) out += CodeDetail(details);
  return out;
}

// When the first play command fails, seeks to the track's start and tries once more; the second
// attempt decides the result.
std::uint32_t PlayTrack(const DiscTrack& track) {
  std::uint32_t result = cdrPlay(track.start, track.length);
  if (result != CDR_OK) {
    cdrSeek(track.start);
    result = cdrPlay(track.start, track.length);
  }
  return result;
}

}  // namespace dwjobs

namespace dwjobs {

// Writes the text only on failure; on ZEZ_OK it is left as the caller set it.
int CheckMediumForClosing(std::string* text) {
  vcdrTestUnitReady();
  _cdrMedium_t medium{};
  if (cdrGetMedium(&medium) != CDR_OK) {
    *text = text::kGeneralError;
    return ZEZ_CD_UNREADABLE;
  }
  // Tested before appendability, so a disc of the wrong kind gets the more specific message.
  if (medium.bNotCdr == 1) {
    *text = text::kNoCdrMedium;
    return kNoMedium;
  }
  if (medium.bAppendable == 0) {
    *text = text::kNotWritable;
    return ZEZ_REC_NOT_APPENDABLE;
  }
  return ZEZ_OK;
}

// Returns the drive's own code. The disc is unloaded only after a successful close; on failure the
// text carries the drive's error.
std::uint32_t CloseSession(bool disc, std::string* text) {
  vcdrTestUnitReady();
  cdrSetTestMode(0);
  vcdrTestUnitReady();
  const std::uint32_t result = cdrCloseSession(disc ? 0 : 1, 1);
  if (result == CDR_OK) {
    cdrUnloadDisc(0);
    *text = text::kCompleted;
  } else {
    *text = std::string(text::kCloseFailed) + CodeDetail(GetCDRError());
  }
  return result;
}

}  // namespace dwjobs

namespace dwjobs {

// Meant for failures only: ZEZ_OK would fall into the default and be worded as one.
std::string LoadSessionFailureText(int result) {
  switch (result) {
    case ZEZ_NOT_ISO_VOLUME:
      return text::kNotIsoTrack;
    case ZEZ_COPY_READ_FORMAT_FAILED:
      return text::kFailSetReadPara;
    case ZEZ_COPY_READ_FAILED:
      return text::kFailReadCd;
    case ZEZ_CD_UNREADABLE:
      return text::kGeneralError;
    default:
      return Substitute(text::kLoadFailedOther, std::to_string(result));
  }
}

// An empty string means there is nothing more to tell the user, so callers need to test for it
// before showing the text.
std::string WriteIsoResultText(int result, const std::string& path) {
  switch (result) {
    case ZEZ_OK:
      return Substitute(text::kIsoCreated, path);
    case ZEZ_SOURCE_NOT_OPENED:   // cancelled
    case ZEZ_SOURCE_READ_FAILED:  // the engine named the source it could not read
      return {};
    case ZEZ_NO_SUCH_ITEM:
      return text::kInvalidParameter;
    case ZEZ_OUTPUT_NOT_OPENED:
      return Substitute(text::kFailOpenFile, path);
    case ZEZ_DEST_NO_SPACE:
      return text::kDiskSpaceNotEnough;
    case ZEZ_NOT_REGULAR_FILE:  // the engine has said why, naming the file
    case ZEZ_SOURCE_SIZE_CHANGED:
    case ZEZ_OUTPUT_IS_SOURCE:
      return {};
    default:
      return Substitute(text::kIsoFailedOther, std::to_string(result));
  }
}

}  // namespace dwjobs

namespace dwjobs {

// Asks twice: track 1's record gives the track count, then the track behind the last one is
// queried. With 3 tracks, track 4's start plus its second address is the size.
std::uint32_t MeasureTargetSize() {
  _cdrTrackInfo_t info{};
  info.bTrack = 1;
  cdrGetTrackInformation(&info);
  info.bTrack = static_cast<std::uint8_t>(info.bTrackCount + 1);
  cdrGetTrackInformation(&info);
  const std::uint32_t measured = vcdrConvertAddress(info.bStart) + info.dwSecondAddress;
  // A figure over the limit is replaced by the 74-minute size, not cut down to the limit.
  return measured > kLargestTargetBlocks ? k74MinuteBlocks : measured;
}

}  // namespace dwjobs
