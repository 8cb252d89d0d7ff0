// Helpers shared by the recording sequences, and zezBurnIt itself.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>

#include "common/strings.h"
#include "dwdrive.h"
#include "dwhost/controls.h"
#include "dwhost/profile.h"
#include "dwhost/ui.h"
#include "isofs/vfs_node.h"
#include "isofs/vfs_volume.h"
#include "recording/burn_request.h"
#include "layout/disc_layout.h"
#include "recording/dao_marks.h"

namespace dwengine {

// Replaces the whole text of the control: the selection from 0 to -1 covers everything, so
// ReplaceSel overwrites rather than inserts. A null control is skipped, so callers need not test
// for one.
void ShowLine(CEdit* edit, const std::string& text) {
  if (edit == nullptr) return;
  edit->SetSel(0, -1);
  edit->ReplaceSel(text);
}

// Modes 0 to 4 are looked up; a higher value falls back to 2048 bytes instead of reaching the
// lookup.
std::uint16_t BlockSizeOfMode(std::uint8_t mode) {
  return mode < 5 ? static_cast<std::uint16_t>(BlockSizeOfTrackMode(mode)) : 2048;
}

std::string TrackStatusText(std::uint8_t testMode, int track, std::uint32_t blocks, int speed) {
  const std::string number = std::to_string(track);
  if (testMode == ZEZ_TEST_QUICK) return FormatText(StringId::TrackQuickTest, {number});
  // Single speed passes 75 blocks a second, so 4500 a minute. A speed of zero or less counts as 1,
  // which also keeps the division below from dividing by zero.
  const std::uint32_t perMinute = static_cast<std::uint32_t>(speed > 0 ? speed : 1) * 4500u;
  // The division drops the remainder and 1 is added, so the text never promises 0 minutes. At
  // speed 4, 333000 blocks give 333000 / 18000 = 18, shown as 19.
  const std::string minutes = std::to_string(blocks / perMinute + 1);
  return FormatText(testMode == ZEZ_TEST_OFF ? StringId::TrackWriting : StringId::TrackTesting,
                    {number, minutes});
}

std::string ModeBoxText(std::uint8_t mode) {
  static constexpr StringId kLabels[5] = {StringId::ModeMode2, StringId::ModeMode1,
                                          StringId::ModeMode2Form1, StringId::ModeMode2Form2,
                                          StringId::ModeCdda};
  // A mode above 4 gets no label, which keeps the index inside the table; the block size is still
  // shown, as 2048.
  const std::string label = mode < 5 ? EngineString(kLabels[mode]) : "";
  return label + FormatText(StringId::ModeBlockSize,
                            {std::to_string(BlockSizeOfMode(mode)), EngineString(StringId::Bytes)});
}

std::string TempImagePath() {
  std::string dir;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) != nullptr) dir = cwd;
  const std::string setting = dwhost::AppProfile().GetString("Options", "WorkingDirectory", dir);
  struct stat facts {};
  // The front end makes the setting its current directory; one that cannot be (missing, not a
  // directory, not searchable) falls back to the current directory, as there.
  if (!setting.empty() && ::stat(setting.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode) &&
      ::access(setting.c_str(), X_OK) == 0)
    dir = setting;
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + "_TEMP$$$.ISO";
}

// Walks the tree level by level with a queue rather than by recursion, and stops at the first node
// whose bLocal is not set. An empty tree gives false.
bool ContinuesSession(CVfsVolume& tree) {
  std::deque<const CVfsNode*> pending{tree.Root()};
  while (!pending.empty()) {
    const CVfsNode* node = pending.front();
    pending.pop_front();
    if (node == nullptr) continue;
    if (!node->bLocal) return true;
    if (node->IsDirectory()) {
      for (const auto& child : static_cast<const CVfsDirNode*>(node)->Children())
        pending.push_back(child.get());
    }
  }
  return false;
}

// Joins four bytes, most significant first: 00 01 02 03 gives 0x00010203, or 66051. Each byte is
// widened before the shift, because a plain byte would be promoted to a signed int and 0x80 << 24
// would not fit.
std::uint32_t DriveAddress(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

int CheckMediumAppendable() {
  vcdrTestUnitReady();
  _cdrMedium_t medium{};
  if (cdrGetMedium(&medium) != CDR_OK) return ZEZ_CD_UNREADABLE;
  if (medium.bAppendable == 0) return ZEZ_REC_NOT_APPENDABLE;
  return 0;
}

// Asks about track 1 merely to learn the track count: a count of 3 gives 4. On failure *nextTrack
// is left as it was.
int NextTrackNumber(int* nextTrack) {
  vcdrTestUnitReady();
  _cdrTrackInfo_t first{};
  first.bTrack = 1;
  if (cdrGetTrackInformation(&first) != CDR_OK) return ZEZ_CD_UNREADABLE;
  *nextTrack = first.bTrackCount + 1;
  return 0;
}

int CheckLastTrackClosed(int recordedTracks) {
  if (recordedTracks < 1) return 0;
  _cdrTrackInfo_t last{};
  last.bTrack = static_cast<std::uint8_t>(recordedTracks);
  // The braces above set the status to 0, the very value that is refused below, so a drive that
  // reports no status would otherwise look like one with an open track.
  last.bTrackStatus = 0xFF;  // left alone unless the drive states one
  // A failed query does not block the recording; only a stated status of 0 does.
  if (cdrGetTrackInformation(&last) != CDR_OK) return 0;
  // Track status 0: the track was never closed. Appending to its session would give readers a
  // session whose track is broken.
  if (last.bTrackStatus != 0) return 0;
  dwhost::MessageBox(EngineString(StringId::RecordingLeftOpen),
                     EngineString(StringId::WriteCdrCaption), MB_OK | MB_ICONEXCLAMATION);
  return ZEZ_REC_TRACK_LEFT_OPEN;
}

// On failure the caller's address is not touched, so it may be used only after true.
bool FirstWritableAddress(std::uint32_t* address) {
  std::uint8_t bytes[4] = {};
  if (cdrGetFirstWritableAddr(0, 0, 1, bytes) != CDR_OK) return false;
  *address = vcdrConvertAddress(bytes);
  return true;
}

// Only a passed test that precedes the real write keeps the disc in the drive, ready for that
// write. A failure at any stage, or a finished recording, unloads it.
void ResetOrEject(const BurnRequest& request, int result) {
  if (result == 0 && request.IsTestPassBeforeWrite()) {
    ShowLine(request.status,
             EngineString(request.testMode == ZEZ_TEST_FULL ? StringId::FullTestPassed
                                                            : StringId::QuickTestPassed));
    cdrResetMedium();
  } else {
    cdrUnloadDisc(0);
  }
}

}  // namespace dwengine

int zezBurnIt(CDC* dc, std::uint32_t* errorDetails, std::uint32_t endBlock, int writeSpeed,
              unsigned char testMode, unsigned char discAtOnce, int tempImageWritten,
              int writeOption, int copyPermitted, CProgressCtrl* progress, CEdit* status,
              CEdit* sourceBox, CEdit* modeBox) {
  dwengine::BurnRequest request;
  request.dc = dc;
  request.errorDetails = errorDetails;
  request.endBlock = endBlock;
  request.writeSpeed = writeSpeed;
  request.testMode = testMode;
  request.tempImageWritten = tempImageWritten;
  request.writeOption = writeOption;
  request.copyPermitted = copyPermitted;
  request.progress = progress;
  request.status = status;
  request.sourceBox = sourceBox;
  request.modeBox = modeBox;
  // Cleared ahead of the check below, since that one can return before any recording starts.
  request.SetErrorDetails(0);
  // Track-at-once writes no CD-TEXT, pre-gaps of its own choosing or marks: refused before
  // anything is written rather than left out.
  if (discAtOnce == 0 && dwengine::LayoutHasAudioMarks(CDiscLayout::Instance(), true))
    return ZEZ_REC_AUDIO_MARKS_REFUSED;
  return discAtOnce != 0 ? dwengine::RecordDiscAtOnce(request)
                         : dwengine::RecordTrackAtOnce(request);
}

// Returns the length without the terminating zero, or 0 with the buffer untouched when it is null
// or too small. A path of 20 characters needs a size of 21.
int zezGetTempImagePath(char* buffer, int size) {
  const std::string path = dwengine::TempImagePath();
  // The sign is tested before the cast, because a negative size would turn into a huge unsigned
  // one and pass the length check.
  if (buffer == nullptr || size <= 0 || path.size() + 1 > static_cast<std::size_t>(size)) return 0;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<int>(path.size());
}
