// WAV sources: the header checks, the choice of preparation, the sample-rate expansion and the
// plain copy into the temporary file.
//
// The expansion works per sample frame and channel: between a frame and the next one each
// channel steps linearly (b, b + d, b + 2d, b + 3d with d = (n - b) / 4 for fourfold), and mono
// or 8-bit sources become 16-bit stereo, so the temporary file holds the same audio at
// 44.1 kHz. Stepping through the bytes of a 16-bit stereo file instead would mix the low and
// high bytes of neighbouring samples and record noise.
#include "wav_source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "dwformats/decoded_audio.h"
#include "dwhost/fs.h"
#include "job_support.h"
#include "letter_map.h"
#include "mastering_state.h"
#include "progress_box.h"
#include "track_reading.h"

namespace dwaudio {
namespace {

constexpr std::size_t kHeaderScan = 4096;         // where the fmt and data chunks must begin
// Output bytes for one full round. At 4 bytes per output frame this is 10240 frames, which divides
// evenly by the factors 4, 2 and 1.
constexpr std::size_t kOutputRoundBytes = 40960;  // one write of the expansion
// 16 blocks of 2352 bytes.
constexpr std::size_t kCopyChunk = 37632;

// Assembling the value byte by byte keeps it independent of the host's byte order and of the
// alignment of p.
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Closes its handle on scope exit, so the many early returns below need no cleanup. Successful
// paths take the handle out first, because they have to see the result of fclose.
struct File {
  std::FILE* f = nullptr;
  ~File() {
    if (f) std::fclose(f);
  }
};

// The class doubles as an index into kFactor and as the base of WavPlan::code, so the order of the
// values matters. The -1 makes ReadWavFacts answer CDDA_BAD_FORMAT, after which PrepareWavSource
// tries the decoder.
int RateClass(std::uint32_t rate) {
  switch (rate) {
    case 11025:
      return 0;
    case 22050:
      return 1;
    case 44100:
      return 2;
    default:
      return -1;
  }
}

// One channel value of a frame as a signed 16-bit sample.
int SampleAt(const std::uint8_t* frame, const WavFacts& facts, int channel) {
  // A mono frame holds one sample, which serves both output channels.
  const int c = facts.channels == 1 ? 0 : channel;
  // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
  // 32512.
  if (facts.bits == 8) return (static_cast<int>(frame[c]) - 128) * 256;
  return static_cast<std::int16_t>(Le16(frame + 2 * c));
}

// Appends the value low byte first. It must fit 16 bits, which interpolated values do because they
// lie between two 16-bit samples.
void PutSample(std::vector<std::uint8_t>& out, int value) {
  const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

// A failure can leave facts partly filled. Callers that go on after CDDA_BAD_FORMAT must set the
// fields they use, as DecodedFacts and WriteAudioTrack do.
int ReadWavFacts(const std::string& path, WavFacts* facts) {
  File file;
  file.f = std::fopen(path.c_str(), "rb");
  if (!file.f) return CDDA_NO_WAV;
  auto found = dwhost::FindFile(path);
  if (!found || found->isDirectory) return CDDA_NO_WAV;
  facts->fileSize = found->size;
  std::uint8_t head[kHeaderScan];
  const std::size_t got = std::fread(head, 1, sizeof head, file.f);
  // The RIFF tag, its size field and the WAVE tag take 12 bytes. The size field is not looked at,
  // since the real file size bounds the data below.
  if (got < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    return CDDA_BAD_FORMAT;
  }
  bool haveFormat = false;
  std::uint16_t format = 0;
  std::uint32_t rate = 0;
  // Chunks follow each other (padded to even sizes); only whole chunk headers inside what was
  // read are looked at.
  for (std::size_t at = 12; at + 8 <= got;) {
    const std::uint32_t size = Le32(head + at + 4);
    // The fields used end 16 bytes into the chunk body, so that much must be declared as well as
    // present in the buffer. Longer fmt bodies are accepted and their extra bytes skipped.
    if (std::memcmp(head + at, "fmt ", 4) == 0 && size >= 16 && at + 8 + 16 <= got) {
      format = Le16(head + at + 8);
      facts->channels = Le16(head + at + 10);
      rate = Le32(head + at + 12);
      facts->bits = Le16(head + at + 22);
      haveFormat = true;
    } else if (std::memcmp(head + at, "data", 4) == 0) {
      // The data chunk ends the walk, so a fmt chunk placed behind it would not be seen.
      if (!haveFormat) return CDDA_BAD_FORMAT;
      facts->dataOffset = at + 8;
      const std::uint64_t available =
          facts->fileSize > facts->dataOffset ? facts->fileSize - facts->dataOffset : 0;
      // A declared size larger than the file is cut to what is there: with data at 44 in a file of
      // 1000 bytes, a declared 5000 becomes 956.
      facts->dataBytes = std::min<std::uint64_t>(size, available);
      facts->rateClass = RateClass(rate);
      // Only format tag 1, plain PCM, is taken here. Other tags end as CDDA_BAD_FORMAT even when
      // their samples are 16-bit stereo.
      const bool pcm = format == 1 && (facts->channels == 1 || facts->channels == 2) &&
                       (facts->bits == 8 || facts->bits == 16);
      return pcm && facts->rateClass >= 0 ? CDDA_OK : CDDA_BAD_FORMAT;
    }
    // The pad byte is not part of the declared size: a chunk of 5 bytes advances by 8 + 5 + 1 =
    // 14.
    at += 8 + std::uint64_t{size} + (size & 1u);
  }
  return CDDA_BAD_FORMAT;
}

// The facts of a file the decoder takes, as the CD audio it becomes.
static bool DecodedFacts(const std::string& path, WavFacts* facts) {
  dwformats::DecodedAudioFacts decoded;
  if (!dwformats::ReadDecodedAudioFacts(path, decoded, nullptr)) return false;
  // These values describe the file DecodeToTemp will write, not the source, so dataOffset and
  // dataBytes must not be used to read the source itself.
  facts->rateClass = 2;
  facts->channels = 2;
  facts->bits = 16;
  facts->dataOffset = kWavHeaderBytes;
  facts->dataBytes = decoded.cdFrames * dwformats::kCdFrameBytes;
  return true;
}

// Decides how the source is prepared without writing anything. The plan tells the caller whether a
// temporary file is needed, where it goes and which kind of source fills it.
int PrepareWavSource(const std::string& path, WavPlan* plan) {
  // Sources are named by absolute paths; a relative one names no drive, whatever it holds.
  if (path.empty() || !dwhost::IsAbsolutePath(path) || !dwhost::FindFile(path)) return CDDA_NO_WAV;
  if (int r = ReadWavFacts(path, &plan->facts)) {
    // Only a format the WAV check rejects goes to the decoder. If the decoder refuses it too, the
    // WAV check's result is returned.
    if (r != CDDA_BAD_FORMAT || !DecodedFacts(path, &plan->facts)) return r;
    plan->decoded = true;
    // The code stays 2 even for a source on a network drive, so plan->decoded is what tells this
    // case from a plain 44.1 kHz WAV.
    plan->code = 2;
    plan->needsTemp = true;
    // The added block covers the remainder the division drops.
    const int disk = FindTempDisk((kWavHeaderBytes + plan->facts.dataBytes) / kAudioBlock + 1);
    if (disk == 255) return CDDA_DISK_SPACE;
    plan->tempPath = dwaudio_common::FileOnLetter(disk, kTempFileName);
    return CDDA_OK;
  }
  const bool network = dwaudio_common::PathDriveType(path) == dwhost::DriveType::Remote;
  plan->code = plan->facts.rateClass + (network ? kNetworkSource : 0);
  // A local 44.1 kHz file in 16-bit stereo is recorded straight from its own path; every other
  // case goes through a temporary file.
  plan->needsTemp = network || plan->facts.rateClass != 2 || !plan->facts.CdLayout();
  if (!plan->needsTemp) return CDDA_OK;
  static constexpr int kFactor[] = {4, 2, 1};
  // Size after expansion to 4-byte frames. For 1000000 frames at 22050 Hz that is 44 + 1000000 * 2
  // * 4 = 8000044 bytes.
  const std::uint64_t bytes =
      kWavHeaderBytes + plan->facts.Frames() * kFactor[plan->facts.rateClass] * 4u;
  // The larger size is asked for because a plain copy keeps the whole source file, including
  // chunks that are not sound.
  const int disk =
      FindTempDisk(std::max<std::uint64_t>(plan->facts.fileSize, bytes) / kAudioBlock + 1);
  if (disk == 255) return CDDA_DISK_SPACE;
  plan->tempPath = dwaudio_common::FileOnLetter(disk, kTempFileName);
  return CDDA_OK;
}

// Each source frame yields factor output frames, but only once the following frame is known, so
// one frame is held back until then. The factor must not be zero and should match facts.rateClass.
// Results other than CDDA_OK leave the temporary file on disk as far as it was written.
int ExpandSampleRate(int factor, const std::string& tempPath, const std::string& sourcePath,
                     const WavFacts& facts) {
  const std::uint32_t frameBytes = facts.FrameBytes();
  // Source frames per round, chosen to fill one output write: 2560 at factor 4, 10240 at factor 1.
  const std::size_t roundFrames = kOutputRoundBytes / 4 / static_cast<std::size_t>(factor);
  std::unique_ptr<std::uint8_t[]> input(new (std::nothrow)
                                            std::uint8_t[roundFrames * frameBytes]());
  std::vector<std::uint8_t> output;
  try {
    output.reserve(kOutputRoundBytes + 8);
  } catch (const std::bad_alloc&) {
    return CDDA_MEMORY;
  }
  if (!input) return CDDA_MEMORY;
  File source, temp;
  source.f = std::fopen(sourcePath.c_str(), "rb");
  temp.f = std::fopen(tempPath.c_str(), "w+b");
  if (!source.f || !temp.f) return CDDA_BAD_FORMAT;
  FillBoxWhite();

  const std::uint64_t frames = facts.Frames();
  std::uint8_t header[kWavHeaderBytes];
  // The header can be written ahead of the samples because the output size follows from the frame
  // count.
  MakeWavHeader(header,
                static_cast<std::uint32_t>(frames * static_cast<std::uint64_t>(factor) * 4u));
  if (std::fwrite(header, 1, sizeof header, temp.f) != sizeof header) return CDDA_DISK_SPACE;
  if (std::fseek(source.f, static_cast<long>(facts.dataOffset), SEEK_SET) != 0)
    return CDDA_BAD_FORMAT;

  // Progress is counted in blocks of the source, not of the larger output, to match framesDone
  // below.
  const std::uint64_t totalBlocks = (facts.dataBytes + kAudioBlock - 1) / kAudioBlock;
  std::uint64_t framesDone = 0;
  // Kept outside the loop so that interpolation runs on across the border between two rounds.
  int previous[2] = {0, 0};
  bool havePrevious = false;
  // Emits the frames from the previous frame towards the next one (the last frame repeats).
  auto emit = [&](const int* next) {
    for (int step = 0; step < factor; ++step) {
      for (int channel = 0; channel < 2; ++channel) {
        // Step 0 gives the source sample unchanged. From 100 to 200 at factor 4, d is 25 and the
        // output is 100, 125, 150, 175; the 200 comes from the next call.
        const int d = (next[channel] - previous[channel]) / factor;
        PutSample(output, previous[channel] + step * d);
      }
    }
  };
  while (framesDone < frames) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(roundFrames, frames - framesDone));
    // Reading in units of whole frames keeps an incomplete frame at the end of the file out of the
    // count.
    const std::size_t got = std::fread(input.get(), frameBytes, want, source.f);
    output.clear();
    for (std::size_t i = 0; i < got; ++i) {
      if (CheckAbort(0) == CDDA_ABORT) return CDDA_ABORT;
      const std::uint8_t* frame = input.get() + i * frameBytes;
      const int current[2] = {SampleAt(frame, facts, 0), SampleAt(frame, facts, 1)};
      // The very first frame emits nothing, as it has no predecessor.
      if (havePrevious) emit(current);
      previous[0] = current[0];
      previous[1] = current[1];
      havePrevious = true;
    }
    framesDone += got;
    if (got < want) framesDone = frames;  // the file ended early
    // The held-back frame has no successor, so it is stepped towards itself with d = 0. This
    // brings the output to factor frames for each source frame.
    if (framesDone >= frames && havePrevious) emit(previous);
    if (!output.empty() && std::fwrite(output.data(), 1, output.size(), temp.f) != output.size()) {
      return CDDA_DISK_SPACE;
    }
    ReportProgress(framesDone * frameBytes / kAudioBlock + 1, totalBlocks);
  }
  // Buffered bytes may reach the disk only at fclose, so its failure counts as a full disk.
  // Clearing temp.f first keeps the destructor from closing the handle again.
  return std::fclose(std::exchange(temp.f, nullptr)) == 0 ? CDDA_OK : CDDA_DISK_SPACE;
}

int DecodeToTemp(const std::string& tempPath, const std::string& sourcePath,
                 const WavFacts& facts) {
  auto audio = dwformats::DecodedAudio::Open(sourcePath, nullptr);
  if (!audio) return CDDA_BAD_FORMAT;
  File temp;
  temp.f = std::fopen(tempPath.c_str(), "w+b");
  if (!temp.f) return CDDA_DISK_SPACE;
  FillBoxWhite();
  std::uint8_t header[kWavHeaderBytes];
  MakeWavHeader(header, static_cast<std::uint32_t>(facts.dataBytes));
  if (std::fwrite(header, 1, sizeof header, temp.f) != sizeof header) return CDDA_DISK_SPACE;
  constexpr std::size_t kFrames = kOutputRoundBytes / dwformats::kCdFrameBytes;
  std::vector<std::uint8_t> pcm(kFrames * dwformats::kCdFrameBytes);
  const std::uint64_t totalBlocks = (facts.dataBytes + kAudioBlock - 1) / kAudioBlock;
  std::uint64_t bytes = 0;
  for (;;) {
    if (CheckAbort(0) == CDDA_ABORT) return CDDA_ABORT;
    // A negative result is a decoding failure and zero is the end; otherwise it is a number of
    // frames, which may be fewer than asked for.
    const long got = audio->Read(pcm.data(), kFrames);
    if (got < 0) return CDDA_BAD_FORMAT;
    if (got == 0) break;
    const std::size_t size = static_cast<std::size_t>(got) * dwformats::kCdFrameBytes;
    if (std::fwrite(pcm.data(), 1, size, temp.f) != size) return CDDA_DISK_SPACE;
    bytes += size;
    ReportProgress(bytes / kAudioBlock + 1, totalBlocks);
  }
  return std::fclose(std::exchange(temp.f, nullptr)) == 0 ? CDDA_OK : CDDA_DISK_SPACE;
}

// Copies byte for byte, so the source's header and other chunks arrive too. The samples then still
// start at the source's own data offset.
int CopyWavToTemp(const std::string& sourcePath, const std::string& tempPath) {
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kCopyChunk]());
  if (!buffer) return CDDA_MEMORY;
  File source, temp;
  source.f = std::fopen(sourcePath.c_str(), "rb");
  if (!source.f) return CDDA_NO_WAV;
  temp.f = std::fopen(tempPath.c_str(), "w+b");
  if (!temp.f) return CDDA_DISK_SPACE;
  // The size feeds the progress display only; the copy itself runs until a short read.
  const std::uint64_t size = dwhost::FindFile(sourcePath) ? dwhost::FindFile(sourcePath)->size : 0;
  const std::uint64_t total = (size + kAudioBlock - 1) / kAudioBlock;
  FillBoxWhite();
  std::uint64_t done = 0;
  for (;;) {
    const std::size_t got = std::fread(buffer.get(), 1, kCopyChunk, source.f);
    if (got != 0 && std::fwrite(buffer.get(), 1, got, temp.f) != got) return CDDA_DISK_SPACE;
    done += got / kAudioBlock + 1;
    ReportProgress(done, total);
    // A source of an exact multiple of kCopyChunk takes one more round, which reads nothing and
    // writes nothing.
    if (got < kCopyChunk) break;
  }
  return std::fclose(std::exchange(temp.f, nullptr)) == 0 ? CDDA_OK : CDDA_DISK_SPACE;
}

}  // namespace dwaudio
