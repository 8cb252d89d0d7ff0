// Disc-at-once recording: the cue sheet announces every track, then the pre-gap and all tracks
// follow in one uninterrupted asynchronous stream; the recorder writes lead-in and lead-out.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/strings.h"
#include "dwdrive.h"
#include "dwhost/platform.h"
#include "dwhost/ui.h"
#include "layout/disc_layout.h"
#include "recording/block_writer.h"
#include "recording/burn_request.h"
#include "recording/readiness.h"
#include "recording/cue_sheet.h"
#include "recording/dao_marks.h"

namespace dwengine {

namespace {

// The pre-gap of track 1: 150 zero blocks, written as 15 writes of one cleared 10-block buffer
// (a longer pre-gap takes as many more writes).
constexpr std::uint32_t kPreGapWriteBlocks = 10;

class DiscAtOnceRun {
 public:
  explicit DiscAtOnceRun(const BurnRequest& request) : m_request(request) {}
  ~DiscAtOnceRun();

  int Run();

 private:
  // Opens the source of one track; with ask set a failure is asked about (retry or not).
  // False when it stays unopened.
  bool OpenSource(std::size_t index, bool ask);
  void CloseSource(std::size_t index);
  int WritePreGap(std::uint16_t blockSize, std::uint32_t blocks);
  // Zero blocks of the current track's block size through the block writer (a later track's
  // inserted pre-gap or a data track's post-gap).
  int AppendZeroBlocks(std::uint32_t blocks);
  int RecordTracks(int firstTrack);
  // Ends the stream after a failure: the cache is flushed, the disc stays in the drive.
  void EndAfterFailure(int result);

  const BurnRequest& m_request;
  CDiscLayout& m_layout = CDiscLayout::Instance();
  std::unique_ptr<CBlockWriter> m_writer;
  std::vector<int> m_sources;  // one handle per track, -1 when not open
  std::unique_ptr<std::uint8_t[]> m_preGap;
  DaoPlan m_plan;
  bool m_win32s = false;
  int m_result = 0;
};

DiscAtOnceRun::~DiscAtOnceRun() {
  // The writer goes first: it waits for a write in flight before its buffers are freed.
  m_writer.reset();
  for (std::size_t i = 0; i < m_sources.size(); ++i) CloseSource(i);
}

bool DiscAtOnceRun::OpenSource(std::size_t index, bool ask) {
  const std::string& path = m_layout.Track(static_cast<int>(index))->m_source;
  // A host that always answers Yes (a script, a test) would retry for ever: after this many
  // retries the source counts as unopened, as after No.
  constexpr int kMostRetries = 10;
  for (int retries = 0;; ++retries) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      m_sources[index] = fd;
      return true;
    }
    if (!ask || retries == kMostRetries) return false;
    const int answer =
        dwhost::MessageBox(FormatText(StringId::SourceReadRetry, {path}),
                           EngineString(StringId::Caption), MB_YESNO | MB_ICONEXCLAMATION);
    // Without a UI host nobody can put the source right: the default Yes would retry for ever.
    if (dwhost::InstalledUiHost() == nullptr || answer != IDYES) return false;
  }
}

void DiscAtOnceRun::CloseSource(std::size_t index) {
  if (index < m_sources.size() && m_sources[index] >= 0) {
    ::close(m_sources[index]);
    m_sources[index] = -1;
  }
}

int DiscAtOnceRun::Run() {
  m_writer =
      std::make_unique<CBlockWriter>(0, m_request.testMode, m_request.progress, m_request.status);
  ShowLine(m_request.status, EngineString(StringId::WritingDaoInfo));
  m_win32s = dwhost::PlatformKind() == dwhost::kPlatformWin32s;

  // Only MMC writers take CD-TEXT; what the recorder cannot write is refused before the
  // medium is touched.
  const bool mmcWriter = cdrSetCdText(nullptr, 0) == CDR_OK;
  const int count = m_layout.TrackCount();
  if (const int planned = PlanDiscAtOnce(m_layout, mmcWriter, m_request.testMode == ZEZ_TEST_QUICK,
                                         m_request.copyPermitted == 1, 1, m_plan);
      planned != 0)
    return planned;

  if (const int medium = CheckMediumAppendable(); medium != 0) return medium;

  std::uint32_t targetSpace = 0;
  std::uint32_t end = 0;
  zezGetSpace(&targetSpace, &end);
  // The first track's pre-gap lies before block 0; later gaps take room.
  std::uint64_t total = 0;
  for (const CueTrack& track : m_plan.tracks) total += track.StreamBlocks();
  if (!m_plan.tracks.empty()) total -= m_plan.tracks.front().insertedGap;
  if (total > targetSpace) return ZEZ_MEDIUM_NO_SPACE;

  int firstTrack = 0;
  if (const int next = NextTrackNumber(&firstTrack); next != 0) return next;

  cdrSetTestMode(m_request.testMode != ZEZ_TEST_OFF ? 1 : 0);

  vcdrTestUnitReady();
  std::uint32_t address = 0;
  // A medium whose first writable address cannot be read is taken as unreadable.
  if (!FirstWritableAddress(&address)) return ZEZ_CD_UNREADABLE;
  if (address != 0) return ZEZ_REC_NOT_BLANK;

  cdrLockUnit();
  m_sources.assign(static_cast<std::size_t>(count), -1);
  // Every source is opened before the cue sheet: once it is sent, no prompt may stop the stream.
  if (!m_win32s) {
    for (int i = 0; i < count; ++i) {
      if (!OpenSource(static_cast<std::size_t>(i), true)) {
        m_result = ZEZ_ANSWER_CANCEL;
        cdrUnlockUnit();
        return m_result;
      }
    }
  }

  const std::vector<CueTrack>& cueTracks = m_plan.tracks;
  const std::vector<std::uint8_t> cue =
      BuildCueSheet(cueTracks, firstTrack, m_request.testMode == ZEZ_TEST_QUICK, m_plan.catalog);
  const DaoModeCodes firstCodes = DaoCodesOf(cueTracks.empty() ? 1 : cueTracks.front().mode);

  vcdrTestUnitReady();
  dwlayout::PauseUntilReady(5);
  if (mmcWriter && cdrSetCdText(m_plan.cdTextPacks.data(),
                                static_cast<std::uint32_t>(m_plan.cdTextPacks.size())) != CDR_OK) {
    m_result = ZEZ_REC_WRITE_PARA_FAILED;
    cdrUnlockUnit();
    return m_result;
  }
  if (cdrWriteDAO(firstCodes.discFormat, static_cast<std::uint32_t>(cue.size()), cue.data()) !=
      CDR_OK) {
    m_result = ZEZ_REC_WRITE_PARA_FAILED;
    cdrUnlockUnit();
    return m_result;
  }

  const std::uint32_t firstGap = cueTracks.empty() ? 0 : cueTracks.front().insertedGap;
  if (const int preGap = WritePreGap(firstCodes.blockSize, firstGap); preGap != 0) {
    EndAfterFailure(preGap);
    cdrUnlockUnit();
    return m_result;
  }

  m_result = RecordTracks(firstTrack);
  cdrUnlockUnit();
  if (m_result != 0) return m_result;  // the disc stays in the drive

  ResetOrEject(m_request, m_result);
  return m_result;
}

int DiscAtOnceRun::WritePreGap(std::uint16_t blockSize, std::uint32_t blocks) {
  cdrSetDAOPara(blockSize, 1);
  const std::size_t bytes = std::size_t{kPreGapWriteBlocks} * blockSize;
  m_preGap = std::make_unique<std::uint8_t[]>(bytes);  // value-initialised: all zero
  for (std::uint32_t done = 0; done < blocks;) {
    const std::uint32_t now = std::min(kPreGapWriteBlocks, blocks - done);
    // A failure of a pre-gap write is reported by the next write, which is then not sent:
    // going on would leave the announced pre-gap short. The stream ends there.
    if (const std::uint32_t result = cdrWrite(0, now, 0, m_preGap.get()); result != CDR_OK)
      return static_cast<int>(result);
    done += now;
  }
  return 0;
}

int DiscAtOnceRun::AppendZeroBlocks(std::uint32_t blocks) {
  static const std::uint8_t kZeros[CBlockWriter::kMaxBlockSize] = {};
  for (std::uint32_t i = 0; i < blocks; ++i)
    if (const int rc = m_writer->Append(kZeros, m_writer->BlockSize(), true)) return rc;
  return 0;
}

void DiscAtOnceRun::EndAfterFailure(int result) {
  m_result = result;
  m_request.SetErrorDetails(GetCDRError());
  if (m_writer->Destination() == CBlockWriter::kToRecorder)
    m_writer->EndContinuation(1);
  else
    cdrSyncCache();  // also waits for the write in flight
  dwlayout::PauseUntilReady(2);
  vcdrTestUnitReady();
}

int DiscAtOnceRun::RecordTracks(int firstTrack) {
  int number = firstTrack;
  const int count = m_layout.TrackCount();
  for (int i = 0; i < count; ++i, ++number) {
    const CLayoutTrack& track = *m_layout.Track(i);
    const _zezTrackProp_t& prop = track.m_prop;
    const std::size_t slot = static_cast<std::size_t>(i);
    const DaoModeCodes codes = DaoCodesOf(prop.bMode);
    // Idle flag 0: the next write still waits for the one in flight.
    const CueTrack& cue = m_plan.tracks[slot];
    cdrSetDAOPara(codes.blockSize, 0);
    m_writer->SelectTrack(static_cast<std::uint8_t>(number));
    m_writer->BeginContinuation(prop.dwLength + (i > 0 ? cue.insertedGap : 0) + cue.postGap, i);
    ShowLine(m_request.status,
             TrackStatusText(m_request.testMode, number, prop.dwLength, m_request.writeSpeed));
    m_writer->SetTrackFormat(codes.blockSize, 0, 0, 0);

    int result = 0;
    // Once the stream runs no prompt may stop it: a source that cannot be opened fails
    // its track.
    if (m_win32s && !OpenSource(slot, false)) result = ZEZ_SOURCE_NOT_OPENED;
    if (result == 0 && i > 0) result = AppendZeroBlocks(cue.insertedGap);
    if (result == 0) result = m_writer->AppendFromHandle(m_sources[slot], prop.eSource);
    // The source's last block is whole before a post-gap follows it.
    if (result == 0 && cue.postGap > 0 && m_writer->BytesInBlock() > 0)
      result = m_writer->CloseBlock(false);
    if (result == 0) result = AppendZeroBlocks(cue.postGap);
    if (result == ZEZ_REC_QUICK_TEST_PASSED) result = 0;
    if (m_win32s) CloseSource(slot);
    // The last partial batch; a failure of the write before it shows here too.
    const int ended = m_writer->EndContinuation(0);
    if (result == 0) result = ended;
    if (result != 0) {
      EndAfterFailure(result);
      return m_result;
    }
  }
  // The cache flush ends the recording; it also reports a failure of the last write.
  if (const int ended = m_writer->EndContinuation(1); ended != 0) {
    m_result = ended;
    m_request.SetErrorDetails(GetCDRError());
    dwlayout::PauseUntilReady(2);
    vcdrTestUnitReady();
    return m_result;
  }
  return 0;
}

}  // namespace

int RecordDiscAtOnce(const BurnRequest& request) {
  DiscAtOnceRun run(request);
  return run.Run();
}

}  // namespace dwengine
