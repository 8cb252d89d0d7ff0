// What the GUI's Read CD-R dialog reads from the disc in the recorder: its kind and size, its
// sessions and tracks, used and free space, and the information texts it shows for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dwcli {

struct DiscTrack {
  int number = 0;
  std::uint8_t mode = 0;  // data mode (track information byte 13)
  std::uint8_t kind = 0;  // track kind byte (byte 11)
  std::uint32_t start = 0;
  std::uint32_t length = 0;
  bool IsAudio() const { return mode == 4; }
};

struct DiscSession {
  int number = 0;
  int firstTrack = 0;
  int count = 0;
  std::uint32_t length = 0;
  std::uint32_t start = 0;
};

struct DiscReport {
  bool readError = false;
  int kind = 0;  // 0 Blank Disc ... 7 CD-Extra
  int size = 0;  // index into the disc size names
  int sessions = 0;
  int sessionCount = 0;
  bool openSession = false;
  bool appendable = false;
  bool multiSession = false;
  int firstTrack = 1;
  int tracks = 0;
  std::uint32_t used = 0;
  std::uint32_t freeBlocks = 0;
  std::vector<DiscSession> sessionList;
  std::vector<DiscTrack> trackList;

  const DiscTrack* Track(int number) const;
};

// Reads the disc as the dialog's Refresh does (the drive must be selected and ready).
DiscReport ReadDisc();

// The information texts of the dialog for the root, a session and a track.
std::string DiscText(const DiscReport& report);
std::string SessionText(const DiscSession& session);
std::string TrackText(const DiscTrack& track);

// The drive check of the dialog: 0 ready; otherwise the status text is given in *status.
int CheckDrive(std::string* status);

}  // namespace dwcli
