// The CDDAMasterTrk job: open the drive access layer, lock the trays, check and prepare the
// source (WAV file, MIDI file, recorder track, CD-ROM drive track), record it onto the
// destination recorder, delete the temporary file, unlock and close.
#include <cstdio>
#include <cstring>

#include "dwdrive.h"
#include "dwhost/fs.h"
#include "job_frame.h"
#include "job_support.h"
#include "track_reading.h"
#include "track_writing.h"
#include "wav_source.h"

namespace dwaudio {
namespace {

constexpr std::uint8_t kAudioDataMode = 4;
constexpr std::size_t kMaxSourcePath = 4095;

void DeleteTemp() { std::remove(Lib().tempPath.c_str()); }

// The WAV source: prepare, then record (and delete the temporary file).
int RecordWav(const WavPlan& plan) {
  const std::string& source = Lib().sourcePath;
  if (!plan.needsTemp) return WriteAudioTrack(source, 0);
  Lib().tempPath = plan.tempPath;
  int result = CDDA_OK;
  if (plan.decoded) {
    result = DecodeToTemp(plan.tempPath, source, plan.facts);
    if (result == CDDA_OK) result = WriteAudioTrack(plan.tempPath, 0);
    DeleteTemp();
    return result;
  }
  switch (plan.code) {
    case 0:
    case kNetworkSource + 0:
      result = ExpandSampleRate(4, plan.tempPath, source, plan.facts);
      break;
    case 1:
    case kNetworkSource + 1:
      result = ExpandSampleRate(2, plan.tempPath, source, plan.facts);
      break;
    default:
      // 44.1 kHz: copied as it is when it holds CD audio, else converted to 16-bit stereo.
      result = plan.facts.CdLayout() ? CopyWavToTemp(source, plan.tempPath)
                                     : ExpandSampleRate(1, plan.tempPath, source, plan.facts);
      break;
  }
  if (result != CDDA_OK) return result;
  result = WriteAudioTrack(plan.tempPath, 0);
  DeleteTemp();
  return result;
}

int RecordFromRecorder(int mode, const _cdrTrackInfo_t& track, bool sameRecorder) {
  State& s = Lib();
  const std::uint32_t identity = sameRecorder ? DiscIdentity() : 0;
  if (mode == CDDA_MODE_READ_ONLY || mode == CDDA_MODE_READ_AND_RECORD) {
    const int read = ReadTrackFromCdr(s.sourcePath, track, false);
    if (read != CDDA_OK) {
      DeleteTemp();
      return read;
    }
    if (mode == CDDA_MODE_READ_ONLY) return CDDA_OK;
    const int result = WriteAudioTrack(s.tempPath, identity);
    DeleteTemp();
    return result;
  }
  if (mode == CDDA_MODE_RECORD_ONLY) {
    const int result = WriteAudioTrack(s.tempPath, 0);
    DeleteTemp();
    return result;
  }
  return CDDA_OK;
}

// Everything between opening and closing the drive access layer.
int MasterWithLayer(int mode) {
  State& s = Lib();
  const JobParameters& job = s.job;
  std::uint8_t count = 0;
  _cdrDriveEntry_t list[56];
  if (ctrlGetCdrID(&count, list) != CDR_OK) return CDDA_CDR_DRIVE;

  if (job.source == CDDA_SOURCE_RECORDER) SetMediumLock(1, 0);
  SetMediumLock(0, 0);

  WavPlan plan;
  _cdrTrackInfo_t track;
  std::memset(&track, 0, sizeof track);
  std::uint32_t cdromDevice = 0, cdromStart = 0;
  const bool sameRecorder = std::memcmp(job.pos, job.dest, 3) == 0;
  switch (job.source) {
    case CDDA_SOURCE_WAV:
      if (s.sourcePath.size() > kMaxSourcePath) return CDDA_NO_WAV;
      if (int r = PrepareWavSource(s.sourcePath, &plan)) return r;
      break;
    case CDDA_SOURCE_MIDI: {
      auto facts = dwhost::FindFile(s.sourcePath);
      if (s.sourcePath.empty() || !facts || facts->isDirectory) return CDDA_NO_MIDI;
      break;
    }
    case CDDA_SOURCE_RECORDER:
      if (mode != CDDA_MODE_RECORD_ONLY) {
        if (ctrlSelDrive(DriveId(job.pos), nullptr) != CDR_OK) return CDDA_CDR_DRIVE;
        if (int r = WaitUnitReady()) return r;
        track.bTrack = job.track;
        if (cdrGetTrackInformation(&track) != CDR_OK || track.bDataMode != kAudioDataMode) {
          return CDDA_NO_AUDIO_TRACK;
        }
      }
      break;
    default:
      if (int r = CheckCdromSource(job.source, job.track, &cdromDevice, &cdromStart)) return r;
      break;
  }

  if (ctrlSelDrive(DriveId(job.dest), nullptr) != CDR_OK) return CDDA_CDR_DRIVE;

  switch (job.source) {
    case CDDA_SOURCE_WAV:
      return RecordWav(plan);
    case CDDA_SOURCE_MIDI:
      return CDDA_OK;  // no conversion of MIDI files is made
    case CDDA_SOURCE_RECORDER:
      return RecordFromRecorder(mode, track, sameRecorder);
    default: {
      const std::uint32_t length =
          (std::uint32_t{job.pos[0]} * 60u + job.pos[1]) * 75u + job.pos[2];
      int result = ReadTrackFromCdrom(s.sourcePath, cdromDevice, cdromStart, length, false);
      if (result != CDDA_OK) return result;
      result = WriteAudioTrack(s.tempPath, 0);
      DeleteTemp();
      return result;
    }
  }
}

}  // namespace

int MasterTrackJob(int mode) {
  if (ctrlInit() != CDR_OK) return CDDA_ASPI;
  const int result = MasterWithLayer(mode);
  // The trays are unlocked after every job, also after a failure.
  if (Lib().job.source == CDDA_SOURCE_RECORDER) SetMediumLock(1, 1);
  SetMediumLock(0, 1);
  ctrlClose();
  return result;
}

}  // namespace dwaudio
