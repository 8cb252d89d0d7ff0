// Audio track reading: the CDDAReadWav job, the recorder and CD-ROM readers with their
// overlapping runs, the overlap matching and the checks of a CD-ROM drive source.
#include "track_reading.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "direct_scsi.h"
#include "dwhost/fs.h"
#include "job_frame.h"
#include "job_support.h"
#include "letter_map.h"
#include "progress_box.h"
#include "big_endian.h"

namespace dwaudio {
namespace {

namespace common = dwaudio_common;

constexpr std::uint8_t kAudioDataMode = 4;
constexpr int kMaxFailedReads = 6;

using dwaudio::Be32;

void PutLe32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutLe16(std::uint8_t* out, std::uint16_t v) {
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
}

struct RunBuffers {
  std::unique_ptr<std::uint8_t[]> merge;
  std::unique_ptr<std::uint8_t[]> read;
  std::unique_ptr<std::uint8_t[]> tail;
  bool Allocate() {
    merge.reset(new (std::nothrow) std::uint8_t[kRunBytes]());
    // A tail read takes up to one block more than a run: the block before it.
    read.reset(new (std::nothrow) std::uint8_t[kRunBytes + kAudioBlock]());
    tail.reset(new (std::nothrow) std::uint8_t[kRunBytes]());
    return merge && read && tail;
  }
};

// Closes the output file on every way out.
struct OutputFile {
  std::FILE* file = nullptr;
  ~OutputFile() {
    if (file) std::fclose(file);
  }
  // Created, or emptied when it exists: an older, longer file must not keep its tail.
  bool Open(const std::string& path) {
    file = std::fopen(path.c_str(), "w+b");
    return file != nullptr;
  }
  bool Write(const void* data, std::size_t bytes) {
    return std::fwrite(data, 1, bytes, file) == bytes;
  }
  bool Close() {
    const bool ok = std::fclose(file) == 0;
    file = nullptr;
    return ok;
  }
};

bool WriteHeader(OutputFile& out, std::uint32_t blocks) {
  std::uint8_t header[kWavHeaderBytes];
  MakeWavHeader(header, static_cast<std::uint32_t>(blocks * kAudioBlock));
  return out.Write(header, sizeof header);
}

// The recorder-source part of the CDDAReadWav job, with the drive access layer open.
int ReadFromRecorder() {
  const JobParameters& job = Lib().job;
  std::uint8_t count = 0;
  _cdrDriveEntry_t list[56];
  if (ctrlGetCdrID(&count, list) != CDR_OK) return CDDA_CDR_DRIVE;
  if (ctrlSelDrive(DriveId(job.pos), nullptr) != CDR_OK) return CDDA_CDR_DRIVE;
  if (int r = WaitUnitReady()) return r;
  _cdrTrackInfo_t info;
  std::memset(&info, 0, sizeof info);
  info.bTrack = job.track;
  if (cdrGetTrackInformation(&info) != CDR_OK || info.bDataMode != kAudioDataMode) {
    return CDDA_NO_AUDIO_TRACK;
  }
  SetMediumLock(1, 0);
  const int result = ReadTrackFromCdr(Lib().sourcePath, info, true);
  SetMediumLock(1, 1);
  return result;
}

}  // namespace

void MakeWavHeader(std::uint8_t* h, std::uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  PutLe32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVE", 4);
  std::memcpy(h + 12, "fmt ", 4);
  PutLe32(h + 16, 16);
  PutLe16(h + 20, 1);       // PCM
  PutLe16(h + 22, 2);       // channels
  PutLe32(h + 24, 44100);   // samples a second
  PutLe32(h + 28, 176400);  // bytes a second
  PutLe16(h + 32, 4);       // block alignment
  PutLe16(h + 34, 16);      // bits a sample
  std::memcpy(h + 36, "data", 4);
  PutLe32(h + 40, dataBytes);
}

long FindRun(const std::uint8_t* merge, const std::uint8_t* read, std::size_t expected) {
  const long last = static_cast<long>(kRunBytes - kMatchBytes);
  const auto at = [&](long p) {
    return p >= 0 && p <= last && std::memcmp(merge + p, read, kMatchBytes) == 0;
  };
  const auto centre = static_cast<long>(expected);
  for (long d = 0; d <= static_cast<long>(kAudioBlock); ++d) {
    if (at(centre + d)) return centre + d;
    if (d != 0 && at(centre - d)) return centre - d;
  }
  return -1;
}

void PlaceRun(std::uint8_t* merge, const std::uint8_t* read, std::size_t found) {
  const std::size_t keep = found - kStrideBytes;  // bytes held before the read's first
  std::memmove(merge, merge + kStrideBytes, keep);
  std::memcpy(merge + keep, read, kRunBytes - keep);
}

namespace {

// Runs start one block into the overlap, so that a read early or late by up to a block still
// begins inside the bytes already held. A retried read moves on by one block more each time,
// at most this far.
constexpr std::uint32_t kRunLead = 1;
constexpr std::uint32_t kMaxShift = kOverlapBlocks - 2;

// The tail of a track (fewer blocks left than a run takes) is read from one block before it,
// through the track's last block, and placed against the bytes held. Returns the bytes of the
// tail in out, or false when the read cannot be placed (or started early, so that its end is
// missing).
bool PlaceTail(const std::uint8_t* merge, const std::uint8_t* read, std::uint32_t remaining,
               std::uint8_t* out) {
  const std::size_t expected = kStrideBytes - kAudioBlock;
  const long found = FindRun(merge, read, expected);
  if (found < static_cast<long>(expected)) return false;
  const std::size_t from = kStrideBytes - static_cast<std::size_t>(found);
  std::memcpy(out, read + from, std::size_t{remaining} * kAudioBlock);
  return true;
}

}  // namespace

int ReadTrackFromCdr(const std::string& path, const _cdrTrackInfo_t& track, bool wavFile) {
  State& s = Lib();
  if (ctrlSelDrive(DriveId(s.job.pos), nullptr) != CDR_OK) return CDDA_CDR_DRIVE;
  if (WaitUnitReady() != 0) return CDDA_CDR_DRIVE;
  RunBuffers buffers;
  if (!buffers.Allocate()) return CDDA_MEMORY;
  const std::uint32_t length = track.dwLength;

  std::string file = path;
  if (!wavFile) {
    // The folder is used as it is; the process's current directory stays the application's.
    const std::string dir = path.empty() ? dwhost::CurrentDirectory() : path;
    auto facts = dwhost::FindFile(dir);
    auto free = dwhost::FreeSpace(dir);
    if (!facts || !facts->isDirectory || !free) return CDDA_SOURCE_DRIVE;
    if (*free < std::uint64_t{length} * kAudioBlock) return CDDA_DISK_SPACE;
    file = dwhost::JoinPath(dir, kTempFileName);
    s.tempPath = file;
  }
  OutputFile out;
  if (!out.Open(file)) return CDDA_DISK_SPACE;

  cdrSetReadPara(2, 4, kAudioBlock);
  const std::uint32_t start = Be32(track.bStart);
  const std::uint32_t end = start + length - 1;
  if (wavFile && !WriteHeader(out, length)) return CDDA_DISK_SPACE;

  if (cdrReadCDDA(start, kRunBlocks, buffers.merge.get()) != CDR_OK) return CDDA_SOURCE_DISC;
  if (!out.Write(buffers.merge.get(), kStrideBytes)) return CDDA_DISK_SPACE;
  ReportProgress(kStrideBlocks, length);
  s.abortFlag.store(0);

  // The next block to write and the shift of a retried read are kept apart, so a retry never
  // loses or repeats blocks.
  std::uint32_t next = start + kStrideBlocks;
  std::uint32_t shift = 0;
  std::uint64_t done = kStrideBlocks;
  int failures = 0;
  while (next <= end) {
    const std::uint32_t remaining = end - next + 1;
    if (CheckAbort(0) == CDDA_ABORT) return CDDA_ABORT;
    bool placed = false;
    if (remaining < kRunBlocks + kRunLead) {
      // The tail: from one block before it through the track's last block.
      if (cdrReadCDDA(next - 1, remaining + 1, buffers.read.get()) == CDR_OK &&
          PlaceTail(buffers.merge.get(), buffers.read.get(), remaining, buffers.tail.get())) {
        if (!out.Write(buffers.tail.get(), std::size_t{remaining} * kAudioBlock))
          return CDDA_DISK_SPACE;
        next += remaining;
        done += remaining;
        placed = true;
      }
    } else {
      const std::uint32_t lead =
          kRunLead + std::min<std::uint32_t>(shift, remaining - kRunBlocks - kRunLead);
      if (cdrReadCDDA(next + lead, kRunBlocks, buffers.read.get()) == CDR_OK) {
        const long found = FindRun(buffers.merge.get(), buffers.read.get(),
                                   kStrideBytes + std::size_t{lead} * kAudioBlock);
        if (found >= static_cast<long>(kStrideBytes)) {
          PlaceRun(buffers.merge.get(), buffers.read.get(), static_cast<std::size_t>(found));
          if (!out.Write(buffers.merge.get(), kStrideBytes)) return CDDA_DISK_SPACE;
          next += kStrideBlocks;
          done += kStrideBlocks;
          shift = 0;
          placed = true;
        }
      }
    }
    // A read that failed or agrees nowhere with the bytes held is tried again, a block on; a
    // run that cannot be placed fails the reading instead of leaving wrong samples.
    if (!placed) {
      if (++failures >= kMaxFailedReads) return CDDA_SOURCE_DISC;
      shift = std::min(shift + 1, kMaxShift);
      continue;
    }
    ReportProgress(done, length);
  }
  return out.Close() ? CDDA_OK : CDDA_DISK_SPACE;
}

int ReadTrackFromCdrom(const std::string& path, std::uint32_t letterAddress, std::uint32_t start,
                       std::uint32_t length, bool wavFile) {
  State& s = Lib();
  const common::ScsiAddress address = common::AddressFromId(letterAddress);
  RunBuffers buffers;
  if (!buffers.Allocate()) return CDDA_MEMORY;
  OutputFile out;
  if (wavFile) {
    if (!out.Open(path)) return CDDA_DISK_SPACE;
    if (!WriteHeader(out, length)) return CDDA_DISK_SPACE;
  } else {
    const int disk = FindTempDisk(length);
    if (disk == 255) return CDDA_DISK_SPACE;
    const std::string file = common::FileOnLetter(disk, kTempFileName);
    if (!out.Open(file)) return CDDA_DISK_SPACE;
    s.tempPath = file;
  }
  if (length == 0) return out.Close() ? CDDA_OK : CDDA_DISK_SPACE;
  const std::uint32_t end = start + length - 1;
  ReportProgress(0, length);
  if (!common::ReadAudioBlocks(address, start, kRunBlocks, buffers.merge.get()).Good())
    return CDDA_SOURCE_DISC;
  if (!out.Write(buffers.merge.get(), kStrideBytes)) return CDDA_DISK_SPACE;
  std::uint64_t done = kStrideBlocks;
  ReportProgress(done, length);
  s.abortFlag.store(0);

  std::uint32_t next = start + kStrideBlocks;
  int failures = 0;
  while (next <= end) {
    if (CheckAbort(0) == CDDA_ABORT) return CDDA_ABORT;
    const std::uint32_t remaining = end - next + 1;
    // Runs start one block into the overlap (a 24-block stride); a full run is read only
    // while its last block stays inside the track, the tail from one block before it.
    if (remaining >= kRunBlocks + kRunLead) {
      if (!common::ReadAudioBlocks(address, next + kRunLead, kRunBlocks, buffers.read.get())
               .Good()) {
        return CDDA_SOURCE_DISC;
      }
      const long found =
          FindRun(buffers.merge.get(), buffers.read.get(), kStrideBytes + kRunLead * kAudioBlock);
      if (found < static_cast<long>(kStrideBytes)) {
        if (++failures >= kMaxFailedReads) return CDDA_SOURCE_DISC;
        continue;
      }
      PlaceRun(buffers.merge.get(), buffers.read.get(), static_cast<std::size_t>(found));
      if (!out.Write(buffers.merge.get(), kStrideBytes)) return CDDA_DISK_SPACE;
      done += kStrideBlocks;
      next += kStrideBlocks;
    } else {
      if (!common::ReadAudioBlocks(address, next - 1, static_cast<std::uint16_t>(remaining + 1),
                                   buffers.read.get())
               .Good()) {
        return CDDA_SOURCE_DISC;
      }
      if (!PlaceTail(buffers.merge.get(), buffers.read.get(), remaining, buffers.tail.get())) {
        if (++failures >= kMaxFailedReads) return CDDA_SOURCE_DISC;
        continue;
      }
      if (!out.Write(buffers.tail.get(), std::size_t{remaining} * kAudioBlock))
        return CDDA_DISK_SPACE;
      done += remaining;
      next += remaining;
    }
    ReportProgress(done, length);
  }
  return out.Close() ? CDDA_OK : CDDA_DISK_SPACE;
}

int CheckCdromSource(int letter, int track, std::uint32_t* deviceId, std::uint32_t* start) {
  if (common::LetterKind(letter) != dwhost::DriveType::CdRom) return CDDA_CD_DRIVE;
  if (common::CdromAddressOfLetter(letter, deviceId) != 0) return CDDA_CD_DRIVE;
  const common::ScsiAddress address = common::AddressFromId(*deviceId);
  std::vector<std::uint8_t> answer;
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kAudioBlock]);
  std::unique_ptr<std::uint8_t[]> toc(new (std::nothrow) std::uint8_t[common::kTocAnswerBytes]);
  if (!block || !toc) return CDDA_CD_DRIVE;
  common::TocView view;
  if (!common::ReadToc(address, toc.get()).Good() || !common::ParseToc(toc.get(), &view))
    return CDDA_CD_DRIVE;
  // Only the tracks the table of contents lists have a start address.
  if (track < view.first || track > view.last) return CDDA_CD_DRIVE;
  *start = view.Start(track);
  if (!common::ReadAudioBlocks(address, *start, 1, block.get()).Good()) return CDDA_SOURCE_DRIVE;
  return CDDA_OK;
}

int ReadWavJob() {
  State& s = Lib();
  const JobParameters& job = s.job;
  if (job.source >= 26) {
    if (ctrlInit() != CDR_OK) return CDDA_ASPI;
    const int result = ReadFromRecorder();
    ctrlClose();
    return result;
  }
  std::uint32_t deviceId = 0, start = 0;
  if (int r = CheckCdromSource(job.source, job.track, &deviceId, &start)) return r;
  const std::uint32_t length = (std::uint32_t{job.pos[0]} * 60u + job.pos[1]) * 75u + job.pos[2];
  return ReadTrackFromCdrom(s.sourcePath, deviceId, start, length, true);
}

}  // namespace dwaudio
