// Track-at-once recording: every track of the layout is opened, streamed through the block
// writer and flushed on its own; then the session or the disc is closed as the session asks.
#include <fcntl.h>
#include <unistd.h>

#include "common/strings.h"
#include "common/source_files.h"
#include "dwdrive.h"
#include "dwhost/ui.h"
#include "isofs/iso_block_writer_sink.h"
#include "isofs/vfs_volume.h"
#include "layout/disc_layout.h"
#include "recording/block_writer.h"
#include "recording/burn_request.h"
#include "recording/readiness.h"

namespace dwengine {

namespace {

// Where the primary volume descriptor of an image lies, and where in it the location of the
// type M path table (big-endian) is kept.
constexpr off_t kPrimaryDescriptorOffset = 0x8000;
constexpr std::size_t kPathTableMOffset = 148;
// An image recorded at A has its path tables a few blocks after A + 16.
constexpr std::uint32_t kPathTableWindow = 300;

// Write parameter bytes 9 and 10 by track mode.
constexpr std::uint8_t kEngineBytes[5][2] = {{2, 0}, {1, 1}, {1, 1}, {2, 0}, {0, 1}};

// False when the image's type M path table does not lie strictly between first and
// first + 300: the image was built for another start address. A file that cannot be opened, or
// is too short to hold a descriptor, passes.
bool ImageFitsAddress(const std::string& path, std::uint32_t first) {
  const int fd = dwengine::OpenRegularFd(path);
  if (fd < 0) return true;
  std::uint8_t descriptor[2048];
  const ssize_t got = ::pread(fd, descriptor, sizeof descriptor, kPrimaryDescriptorOffset);
  ::close(fd);
  if (got < static_cast<ssize_t>(kPathTableMOffset + 4)) return true;
  const std::uint32_t tableM = DriveAddress(descriptor + kPathTableMOffset);
  return tableM > first && std::uint64_t{tableM} < std::uint64_t{first} + kPathTableWindow;
}

void WarnStartAddress() {
  dwhost::MessageBox(EngineString(StringId::StartAddressWarning), EngineString(StringId::Caption),
                     MB_OK | MB_ICONQUESTION);
}

// How one track's turn ended.
enum class TrackEnd { Written, Failed, Cancelled };

class TrackAtOnceRun {
 public:
  explicit TrackAtOnceRun(const BurnRequest& request) : m_request(request) {}

  int Run();

 private:
  TrackEnd RecordTrack(int index);
  int SendData(CLayoutTrack& track);
  // Checks of a tree track before anything is written; false when the user or the check
  // stopped the recording (result 201).
  bool TreeMayBeRecorded(CLayoutTrack& track, std::uint32_t first);
  void Close();
  void Finish();

  const BurnRequest& m_request;
  CDiscLayout& m_layout = CDiscLayout::Instance();
  std::unique_ptr<CBlockWriter> m_writer;
  int m_result = 0;
  int m_track = 0;  // N, the number of the track being written
};

int TrackAtOnceRun::Run() {
  ShowLine(m_request.status, EngineString(StringId::PreparingToWrite));
  m_layout.RefreshPositions();

  if (const int medium = CheckMediumAppendable(); medium != 0) return medium;
  if (const int next = NextTrackNumber(&m_track); next != 0) return next;
  if (const int open = CheckLastTrackClosed(m_track - 1); open != 0) return open;

  cdrLockUnit();
  vcdrTestUnitReady();
  m_writer =
      std::make_unique<CBlockWriter>(0, m_request.testMode, m_request.progress, m_request.status);

  for (int index = 0; index < m_layout.TrackCount(); ++index) {
    const TrackEnd end = RecordTrack(index);
    if (end == TrackEnd::Cancelled) {
      // The user (or the start-address check) stopped before the track began: the
      // recorder is unlocked, nothing is closed or ejected.
      Finish();
      return m_result;
    }
    if (end == TrackEnd::Failed) break;
    ++m_track;
  }

  Close();
  cdrUnlockUnit();
  ResetOrEject(m_request, m_result);
  Finish();
  return m_result;
}

bool TrackAtOnceRun::TreeMayBeRecorded(CLayoutTrack& track, std::uint32_t first) {
  CVfsVolume* tree = track.m_tree.get();
  if (tree == nullptr) return true;
  const bool continues = ContinuesSession(*tree);
  // A tree that continues a session is only right at the address it was laid out for (the
  // old disc's next address), and an image in the temporary file only at the address it was
  // built for: recorded anywhere else every extent in it would be wrong.
  const bool misplaced = m_request.tempImageWritten == 1 ? !ImageFitsAddress(TempImagePath(), first)
                                                         : continues && tree->ImageStart() != first;
  if (misplaced) {
    WarnStartAddress();
    return false;
  }
  if (first != 0) {
    if (m_layout.m_previousSession && tree->ImageStart() == 0) m_layout.m_previousSession = false;
    if (!m_layout.m_previousSession && !continues && !m_request.IsWritePassAfterTest()) {
      const int answer =
          dwhost::MessageBox(EngineString(StringId::LastSessionWarning),
                             EngineString(StringId::WriteCdrCaption), MB_YESNO | MB_ICONQUESTION);
      if (answer != IDYES) return false;
    }
  }
  return true;
}

TrackEnd TrackAtOnceRun::RecordTrack(int index) {
  CLayoutTrack& track = *m_layout.Track(index);
  const _zezTrackProp_t& prop = track.m_prop;
  const std::uint16_t blockSize = BlockSizeOfMode(prop.bMode);
  if (m_request.sourceBox != nullptr) {
    ShowLine(m_request.modeBox, ModeBoxText(prop.bMode));
    ShowLine(m_request.sourceBox,
             track.IsTree() ? EngineString(StringId::IndexFilingSystem) : track.m_source);
  }

  vcdrTestUnitReady();
  std::uint32_t first = 0;
  if (!FirstWritableAddress(&first)) {
    m_result = ZEZ_CD_UNREADABLE;
    return TrackEnd::Failed;
  }
  if (track.IsTree() && !TreeMayBeRecorded(track, first)) {
    cdrUnlockUnit();
    m_result = ZEZ_ANSWER_CANCEL;
    return TrackEnd::Cancelled;
  }
  if (prop.eSource == TS_ISO_M1 && !ImageFitsAddress(track.m_source, first)) {
    WarnStartAddress();
    cdrUnlockUnit();
    m_result = ZEZ_ANSWER_CANCEL;
    return TrackEnd::Cancelled;
  }

  m_writer->SelectTrack(static_cast<std::uint8_t>(m_track));
  cdrSetTestMode(m_request.testMode != ZEZ_TEST_OFF ? 1 : 0);
  dwlayout::PauseUntilReady(1);
  vcdrTestUnitReady();

  _cdrWritePara_t para{};
  para.bTrack = static_cast<std::uint8_t>(m_track);
  para.bType = prop.bMode;
  para.dwBlockLength = blockSize;
  para.bCopyProhibited = m_request.copyPermitted == 1 || track.m_copyPermitted ? 0 : 1;
  para.bPreEmphasis = prop.dwEmphasis != 0 ? 1 : 0;
  if (prop.bMode < 5) {
    para.bEngine[0] = kEngineBytes[prop.bMode][0];
    para.bEngine[1] = kEngineBytes[prop.bMode][1];
  }
  if (cdrSetWritePara(&para) != CDR_OK) {
    m_result = ZEZ_REC_WRITE_PARA_FAILED;
    return TrackEnd::Failed;
  }

  dwlayout::PauseUntilReady(1);
  vcdrTestUnitReady();
  const std::uint32_t length = prop.dwLength;
  if (m_writer->BeginTrack(length) == 0) {
    m_result = ZEZ_REC_TRACK_NO_ROOM;
    return TrackEnd::Failed;
  }
  std::uint32_t start = 0;
  if (!FirstWritableAddress(&start)) {
    m_writer->EndTrack(0);
    m_result = ZEZ_CD_UNREADABLE;
    return TrackEnd::Failed;
  }
  track.m_prop.dwStartAddr = start;
  // A new tree streamed on the fly is laid out where it is recorded, so that its extents are
  // those of the disc. (A tree that must keep its positions was checked against this
  // address above.)
  if (track.IsTree() && track.m_tree != nullptr && track.m_tree->ImageStart() != start &&
      m_request.tempImageWritten != 1 && !ContinuesSession(*track.m_tree))
    track.m_tree->LayOut(start);
  m_writer->SetTrackFormat(blockSize, prop.bMode, para.bPreEmphasis, start);

  ShowLine(m_request.status,
           TrackStatusText(m_request.testMode, m_track, length, m_request.writeSpeed));
  dwlayout::PauseUntilReady(1);
  vcdrTestUnitReady();

  int result = SendData(track);
  if (result == ZEZ_REC_QUICK_TEST_PASSED) result = 0;
  // The last partial batch goes to the recorder now: held back over the pause below, the
  // recorder's buffer would run dry before the end of the track.
  if (result == 0) result = m_writer->Flush();
  if (result == 0) {
    dwlayout::PauseUntilReady(2);
    // The flush also reports a failure of the last asynchronous write or of the cache
    // flush itself; such a track has failed like any other.
    result = m_writer->EndTrack(1);
    if (result == 0) return TrackEnd::Written;
    m_request.SetErrorDetails(GetCDRError());
    m_result = result;
    return TrackEnd::Failed;
  }
  m_request.SetErrorDetails(GetCDRError());
  m_writer->EndTrack(0);
  m_result = result;
  return TrackEnd::Failed;
}

int TrackAtOnceRun::SendData(CLayoutTrack& track) {
  if (track.IsTree()) {
    if (m_request.tempImageWritten == 1) return m_writer->AppendFile(TempImagePath(), TS_ISO_M1);
    if (track.m_tree == nullptr) return ZEZ_NO_SUCH_ITEM;
    CBlockWriterSink sink(*m_writer);
    // The volume ends where the image ends (the same figure as the image file's), not at the
    // end block of the recording.
    CVfsVolume& tree = *track.m_tree;
    const std::uint32_t volumeSpace = tree.ImageStart() + tree.Length();
    return tree.Write(volumeSpace, sink, true);
  }
  return m_writer->AppendFile(track.m_source, track.m_prop.eSource);
}

void TrackAtOnceRun::Close() {
  if (m_result != 0 || m_request.IsTestPassBeforeWrite()) return;
  const CLayoutSession* session = m_layout.Session();
  const std::uint32_t closeMode = session != nullptr ? session->m_prop.dwCloseMode : 0;
  if (closeMode == 0) return;
  ShowLine(m_request.status, EngineString(StringId::ClosingSession));
  if (cdrCloseSession(closeMode == 1 ? 1 : 0, 0) != CDR_OK) {
    m_result = ZEZ_REC_CLOSE_FAILED;
    m_request.SetErrorDetails(GetCDRError());
  }
}

void TrackAtOnceRun::Finish() {
  vcdrTestUnitReady();
  // The recorder stopped a real recording with error 21: it is told to recover the track.
  if (m_result == ZEZ_REC_UNDERRUN && m_request.testMode == ZEZ_TEST_OFF) {
    cdrRecover(static_cast<std::uint32_t>(m_track));
    vcdrTestUnitReady();
  }
  m_writer.reset();
}

}  // namespace

int RecordTrackAtOnce(const BurnRequest& request) {
  TrackAtOnceRun run(request);
  return run.Run();
}

}  // namespace dwengine
