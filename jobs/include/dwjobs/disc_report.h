// What is on the disc in the recorder: its kind and size, its sessions and tracks with their
// modes and control bits, used and free space, and whether another session can follow. One
// model, read once, shown by Read CD-R and by `dwcli info`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dwjobs/export.h"

class CProgressCtrl;

namespace dwjobs {

// Disc kinds, in the order of their names.
enum DiscKind {
  kBlankDisc = 0,
  kAudioDisc = 1,
  kCdromDisc = 2,
  kMixedDisc = 3,
  kXaDisc = 4,
  kCdiDisc = 5,
  kHybridDisc = 6,
  kExtraDisc = 7
};

// The control nibble of a track (as in the table of contents).
inline constexpr std::uint8_t kControlPreEmphasis = 0x01;
inline constexpr std::uint8_t kControlCopyPermitted = 0x02;
inline constexpr std::uint8_t kControlData = 0x04;
inline constexpr std::uint8_t kControlFourChannel = 0x08;

struct DiscTrack {
  int number = 0;
  std::uint8_t mode = 0;     // 0 Mode 2, 1 Mode 1, 2 Mode 2 Form 1, 3 Mode 2 Form 2, 4 audio
  std::uint8_t control = 0;  // control nibble
  std::uint32_t start = 0;
  std::uint32_t length = 0;

  bool IsAudio() const { return mode == 4; }
  bool CopyPermitted() const { return (control & kControlCopyPermitted) != 0; }
  bool PreEmphasis() const { return (control & kControlPreEmphasis) != 0; }
  bool FourChannel() const { return (control & kControlFourChannel) != 0; }
  std::uint32_t End() const { return start + length; }
};

struct DiscSession {
  int number = 0;
  int firstTrack = 0;
  int count = 0;
  std::uint32_t start = 0;
  std::uint32_t length = 0;
};

struct DWJOBS_API DiscReport {
  bool readError = false;
  int kind = kBlankDisc;
  int size = 0;  // index into the disc size names
  int sessions = 0;
  bool lastSessionClosed = false;
  bool appendable = false;
  bool multiSession = false;
  int firstTrack = 1;
  int tracks = 0;  // the number of the last track (0 on a blank disc)
  std::uint32_t used = 0;
  std::uint32_t freeBlocks = 0;
  std::vector<DiscSession> sessionList;
  std::vector<DiscTrack> trackList;

  const DiscTrack* Track(int number) const;
  const DiscSession* Session(int number) const;
  int TrackCount() const;
};

// Reads the disc (the drive must be selected and ready). Background mode is on while it reads;
// `progress`, when given, takes one step per track.
DWJOBS_API DiscReport ReadDiscReport(CProgressCtrl* progress = nullptr);

// The information texts of the report, with "\r\n" line ends, positions in `positionForm`.
DWJOBS_API std::string DiscText(const DiscReport& report, int positionForm);
DWJOBS_API std::string SessionText(const DiscSession& session, int positionForm);
DWJOBS_API std::string TrackText(const DiscTrack& track, int positionForm);
DWJOBS_API const char* TrackModeName(int mode);
DWJOBS_API const char* DiscKindName(int kind);
DWJOBS_API const char* DiscSizeName(int size);

}  // namespace dwjobs
