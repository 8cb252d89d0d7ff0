// What Read CD-R and the disc commands do with a track of the disc: copy it to a file in the
// form its name asks for, play it, and the texts of their results.
#pragma once

#include <cstdint>
#include <string>

#include "dwjobs/disc_report.h"
#include "dwjobs/export.h"

class CProgressCtrl;

namespace dwjobs {

// The file form of a copy: an audio track as WAV (by the ".wav" extension) or raw 2352-byte
// audio; a data track as an image in its mode's block size (".iso") or in raw 2352-byte form.
struct CopyForm {
  bool audio = false;
  bool withHeader = false;  // WAV header, or the image form of a data track
  std::uint32_t blockSize = 2352;
  std::uint8_t mode = 1;
};

DWJOBS_API CopyForm CopyFormFor(const DiscTrack& track, const std::string& path);

// Copies the track to `path`; `window` is the handle the data copy reports to (may be null).
DWJOBS_API int CopyTrack(const DiscTrack& track, const std::string& path, void* window,
                         CProgressCtrl* progress, std::uint32_t* details);

// The status text of a copy's result, with " [Code  %1: %2]" after a failure with details.
DWJOBS_API std::string CopyResultText(int result, std::uint32_t details);

// Plays the track, seeking to its start and trying once more when the first play fails.
DWJOBS_API std::uint32_t PlayTrack(const DiscTrack& track);

}  // namespace dwjobs

namespace dwjobs {

// Close CD-R, before anything is sent: 0 when the medium is a CD-R that takes another session,
// else the result and its text.
DWJOBS_API int CheckMediumForClosing(std::string* text);

// Closes the open session, or the session and the disc, and ejects the disc after it; the
// result and the status text ("Completed Successfully", or the failure with its code).
DWJOBS_API std::uint32_t CloseSession(bool disc, std::string* text);

}  // namespace dwjobs

namespace dwjobs {

// The message of a failed load of the disc's last session (vfsLoadTrack's result).
DWJOBS_API std::string LoadSessionFailureText(int result);

// Write ISO Image's message for vfsWriteIso's result; empty when there is none to show (the user
// cancelled, or the engine has named the source it could not read). The engine puts an image in
// place only when it is whole: after a failure the file keeps what it held.
DWJOBS_API std::string WriteIsoResultText(int result, const std::string& path);

}  // namespace dwjobs

namespace dwjobs {

// Target CD-R Size's capacities.
inline constexpr std::uint32_t k74MinuteBlocks = 333000;
inline constexpr std::uint32_t k63MinuteBlocks = 283500;
inline constexpr std::uint32_t k80MinuteBlocks = 360000;
// The largest capacity a measurement is taken at (a 99-minute disc); above it the drive's
// answer is no disc's.
inline constexpr std::uint32_t kLargestTargetBlocks = 445500;

// "Calculate from Disc": the start of the next, unrecorded track plus the free blocks behind
// it (the drive must be ready); 80-minute and longer discs keep their size, an answer beyond
// the largest disc gives a 74-minute disc.
DWJOBS_API std::uint32_t MeasureTargetSize();

}  // namespace dwjobs
