// Recording a file as the next audio track of the disc in the destination recorder: the disc
// exchange wait, test mode and write parameters, the synchronous first chunk with its header
// cleared, then chunks of 16 blocks with one asynchronous write in flight, the quick test, and
// the recovery after a buffer under-run.
#include "track_writing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "dwdrive.h"
#include "dwhost/fs.h"
#include "job_support.h"
#include "mastering_state.h"
#include "progress_box.h"
#include "big_endian.h"
#include "wav_source.h"

namespace dwaudio {
namespace {

constexpr std::size_t kChunkBlocks = 16;
constexpr std::size_t kChunkBytes = kChunkBlocks * kAudioBlock;  // 37632
constexpr std::uint64_t kMinimumTrackBlocks = 300;
constexpr int kQuickTestChunks = 1000;
constexpr std::size_t kLastTagIndex = 126;

using dwaudio::Be32;

// The write parameters of every audio track this library records.
_cdrWritePara_t AudioWriteParameters() {
  _cdrWritePara_t para;
  std::memset(&para, 0, sizeof para);
  para.bFormat = 0;
  para.bTrack = 0;  // the next track of the disc
  para.bType = 4;   // audio
  para.dwBlockLength = kAudioBlock;
  para.bCopyProhibited = 0;  // copy permitted
  para.bPreEmphasis = 0;     // a WAV carries no emphasis
  para.bEngine[0] = 1;
  para.bEngine[1] = 1;
  return para;
}

// A failed write's drive result as the job's result.
int WriteFailure(std::uint32_t driveResult) {
  switch (driveResult) {
    case CDR_TRACK_FOLLOWING:
      return CDDA_SERVO;
    case CDR_VENDOR_MEDIUM_FAULT:
      return CDDA_UNDERRUN;
    case CDR_OUT_OF_MEMORY:
      return CDDA_DRIVE_MEMORY;
    default:
      return CDDA_RECORDING;
  }
}

std::size_t BlocksIn(std::size_t bytes) { return (bytes + kAudioBlock - 1) / kAudioBlock; }

// Waits, without pumping, until a different disc is in the destination recorder. An abort ends
// the wait (the exchange would otherwise wait without end).
int WaitForDiscExchange(std::uint32_t identity) {
  DrawBoxText(kInsertTargetText);
  WaitCursor cursor(true);
  for (;;) {
    if (cdrTestUnitReady() == CDR_OK && DiscIdentity() != identity) return CDDA_OK;
    if (Lib().abortFlag.exchange(0) != 0) return CDDA_ABORT;
    WaitForNextSecond();
  }
}

struct Chunks {
  std::unique_ptr<std::uint8_t[]> buffer[2];
  bool Allocate() {
    buffer[0].reset(new (std::nothrow) std::uint8_t[kChunkBytes]());
    buffer[1].reset(new (std::nothrow) std::uint8_t[kChunkBytes]());
    return buffer[0] && buffer[1];
  }
};

// Reads up to one chunk of the sound left, zero-filling the rest of its last block; the bytes
// read.
std::size_t ReadChunk(std::FILE* file, std::uint8_t* buffer, std::uint64_t& left) {
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, left));
  const std::size_t got = std::fread(buffer, 1, want, file);
  left -= got;
  const std::size_t padded = BlocksIn(got) * kAudioBlock;
  if (padded > got) std::memset(buffer + got, 0, padded - got);
  return got;
}

// The writing itself, from the opened file on, as track number `track` from `address`.
// The file stands at the first sample; `sound` bytes of samples are recorded.
int WriteChunks(std::FILE* file, std::uint64_t sound, std::uint64_t length, bool quickTest,
                std::uint32_t track, std::uint32_t address, Chunks& chunks) {
  std::uint64_t left = sound;
  std::size_t got = ReadChunk(file, chunks.buffer[0].get(), left);
  std::uint32_t blocks = static_cast<std::uint32_t>(BlocksIn(got));
  if (std::uint32_t r = cdrWriteTrack(4, 1, track, blocks, chunks.buffer[0].get()))
    return WriteFailure(r);
  address += blocks;
  std::uint64_t done = blocks;
  std::uint64_t total = length;
  ReportProgress(done, total);

  int countdown = kQuickTestChunks;
  if (quickTest) {
    std::uint16_t freeBlocks = 0;
    cdrChkEmptyBuf(&freeBlocks);
    if (std::uint64_t{blocks} * kQuickTestChunks < length)
      total = std::uint64_t{blocks} * kQuickTestChunks;
  }
  int which = 0;  // the first round takes the first buffer again, then they alternate
  for (;;) {
    if (CheckAbort(0) == CDDA_ABORT) {
      return cdrSyncCache() == CDR_OK ? CDDA_ABORT : CDDA_RECORDING;
    }
    std::uint8_t* buffer = chunks.buffer[which].get();
    which ^= 1;
    got = ReadChunk(file, buffer, left);
    blocks = static_cast<std::uint32_t>(BlocksIn(got));
    const std::uint32_t result = cdrWrite(0, blocks, address, buffer);
    if (quickTest) {
      --countdown;
      if (countdown % 10 == 0) {
        std::uint16_t freeBlocks = 0;
        cdrChkEmptyBuf(&freeBlocks);
      }
      if (countdown == 0) {
        return cdrSyncCache() == CDR_OK ? CDDA_OK : CDDA_RECORDING;
      }
    }
    if (result != CDR_OK) {
      return WriteFailure(result);
    }
    address += blocks;
    done += blocks;
    ReportProgress(done, total);
    if (got < kChunkBytes) {
      WaitCursor cursor;
      return cdrSyncCache() == CDR_OK ? CDDA_OK : CDDA_RECORDING;
    }
  }
}

}  // namespace

void BlankWavHeader(std::uint8_t* chunk) {
  if (std::memcmp(chunk, "RIFF", 4) != 0) return;
  static constexpr char kTag[] = "data";
  std::size_t matched = 0;
  for (std::size_t i = 0; i <= kLastTagIndex; ++i) {
    if (chunk[i] == static_cast<std::uint8_t>(kTag[matched])) {
      if (++matched == 4) {
        // Bytes 0 to k + 3, k just behind the tag: the header and the data size field.
        std::memset(chunk, 0, i + 1 + 4);
        return;
      }
    } else {
      matched = 0;
    }
  }
}

int WriteAudioTrack(const std::string& path, std::uint32_t identity) {
  State& s = Lib();
  if (ctrlSelDrive(DriveId(s.job.dest), nullptr) != CDR_OK) return CDDA_CDR_DRIVE;
  if (identity != 0) {
    if (int r = WaitForDiscExchange(identity)) return r;
  }
  if (WaitUnitReady() != 0) return CDDA_CDR_DRIVE;
  Chunks chunks;
  if (!chunks.Allocate()) return CDDA_MEMORY;
  if (WaitUnitReady() != 0) return CDDA_CDR_DRIVE;

  const bool testWrite = s.job.testMode != 0;
  std::unique_ptr<WaitCursor> cursor;
  if (!testWrite) cursor = std::make_unique<WaitCursor>();
  if (cdrSetTestMode(testWrite ? 1 : 0) != CDR_OK) return CDDA_MEDIUM;
  const _cdrWritePara_t para = AudioWriteParameters();
  if (cdrSetWritePara(&para) != CDR_OK) return CDDA_MEDIUM;
  if (WaitUnitReady() != 0) return CDDA_CDR_DRIVE;
  cdrTestUnitReady();

  auto facts = dwhost::FindFile(path);
  if (!facts || facts->isDirectory) return CDDA_NO_WAV;
  // Only the samples of the data chunk are sound: the header and any other chunk are not.
  // A file without a RIFF header (a track read from a disc) is sound from its first byte.
  WavFacts wav;
  if (ReadWavFacts(path, &wav) != 0) {
    wav.dataOffset = 0;
    wav.dataBytes = facts->size;
  }
  const std::uint64_t length = (wav.dataBytes + kAudioBlock - 1) / kAudioBlock;
  if (length < kMinimumTrackBlocks) return CDDA_TOO_SHORT;

  _cdrTrackInfo_t info;
  std::memset(&info, 0, sizeof info);
  info.bTrack = 1;
  if (cdrGetTrackInformation(&info) != CDR_OK) return CDDA_CDR_DRIVE;
  const std::uint32_t track = info.bTrackCount + 1u;
  std::uint8_t next[4] = {};
  cdrGetFirstWritableAddr(0, 1, 4, next);
  if (WaitUnitReady() != 0) return CDDA_CDR_DRIVE;
  cdrTestUnitReady();
  FillBoxWhite();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return CDDA_NO_WAV;
  if (std::fseek(file, static_cast<long>(wav.dataOffset), SEEK_SET) != 0) {
    std::fclose(file);
    return CDDA_NO_WAV;
  }

  const int result =
      WriteChunks(file, wav.dataBytes, length, s.job.testMode == 2, track, Be32(next), chunks);
  std::fclose(file);
  if (result == CDDA_RECORDING) {
    s.lastSenseKey = 0;
    s.lastAsc = 0;
    cdrGetLastError(&s.lastSenseKey, &s.lastAsc);
  }
  if (result == CDDA_UNDERRUN && !testWrite) {
    if (WaitUnitReady() == 0) cdrRecover(track);
  }
  return result;
}

}  // namespace dwaudio
