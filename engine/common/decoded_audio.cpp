// Decoding through libsndfile, rate and sample-format conversion through libsoxr (high
// quality), then TPDF dither to 16 bits. 16-bit PCM at 44100 Hz is taken sample for sample.
#include "common/decoded_audio.h"

#include <sndfile.h>
#include <soxr.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

namespace dwengine {

namespace {

constexpr std::size_t kChunkFrames = 4096;

std::string RateText(int rate) { return std::to_string(rate) + " Hz"; }

std::string FormatText(const SF_INFO& info) {
  SF_FORMAT_INFO major{};
  major.format = info.format & SF_FORMAT_TYPEMASK;
  std::string text = "audio";
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof major) == 0 && major.name)
    text = major.name;
  SF_FORMAT_INFO sub{};
  sub.format = info.format & SF_FORMAT_SUBMASK;
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &sub, sizeof sub) == 0 && sub.name)
    text += std::string(", ") + sub.name;
  text += ", " + RateText(info.samplerate);
  text += info.channels == 1   ? ", mono"
          : info.channels == 2 ? ", stereo"
                               : ", " + std::to_string(info.channels) + " channels";
  return text;
}

// Sources whose samples are 16 bits or fewer at the CD rate need no conversion but channels.
bool TakenSampleForSample(const SF_INFO& info) {
  const int sub = info.format & SF_FORMAT_SUBMASK;
  return info.samplerate == static_cast<int>(kCdRate) &&
         (sub == SF_FORMAT_PCM_16 || sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_U8);
}

std::string Tag(SNDFILE* file, int which) {
  const char* text = sf_get_string(file, which);
  return text != nullptr ? text : std::string();
}

// Stereo from any channel count: mono is doubled, more than two channels give their first two
// (front left and right in every common layout).
template <typename T>
void ToStereo(const T* in, std::size_t frames, int channels, T* out) {
  for (std::size_t f = 0; f < frames; ++f) {
    const T* frame = in + f * static_cast<std::size_t>(channels);
    out[2 * f] = frame[0];
    out[2 * f + 1] = channels == 1 ? frame[0] : frame[1];
  }
}

// TPDF dither to 16 bits from a generator that starts alike for every decoding, so the same
// file always gives the same samples: a disc can be compared with its sources, and the same
// layout records the same bytes. (The resampler's own dither is seeded from the clock.)
class Dither {
 public:
  std::int16_t Quantise(float sample) {
    const double noise = Uniform() - Uniform();  // triangular, +-1 LSB
    const double v = std::floor(static_cast<double>(sample) * 32768.0 + noise + 0.5);
    return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
  }

 private:
  double Uniform() {
    m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(m_state >> 11) * (1.0 / 9007199254740992.0);
  }
  std::uint64_t m_state = 0x2545F4914F6CDD1Dull;
};

void PutSamples(const std::int16_t* samples, std::size_t count, std::uint8_t* out) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto v = static_cast<std::uint16_t>(samples[i]);
    out[2 * i] = static_cast<std::uint8_t>(v);
    out[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
}

// The decoding library loops for ever on a RIFF file whose LIST chunk holds an entry longer
// than the LIST itself (89 bytes are enough), so such a file is refused before it sees it.
bool RiffListsAreWhole(int fd) {
  std::uint8_t head[12];
  if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return true;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return true;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  auto le32 = [](const std::uint8_t* p) {
    return static_cast<std::uint64_t>(p[0]) | (static_cast<std::uint64_t>(p[1]) << 8) |
           (static_cast<std::uint64_t>(p[2]) << 16) | (static_cast<std::uint64_t>(p[3]) << 24);
  };
  std::uint64_t pos = sizeof head;
  for (int chunks = 0; chunks < 4096 && pos + 8 <= size; ++chunks) {
    std::uint8_t chunk[8];
    if (::pread(fd, chunk, sizeof chunk, static_cast<off_t>(pos)) != 8) return false;
    const std::uint64_t length = le32(chunk + 4);
    if (std::memcmp(chunk, "LIST", 4) == 0) {
      const std::uint64_t end = std::min(pos + 8 + length, size);
      for (std::uint64_t entry = pos + 12; entry + 8 <= end;) {
        std::uint8_t sub[8];
        if (::pread(fd, sub, sizeof sub, static_cast<off_t>(entry)) != 8) return false;
        const std::uint64_t subLength = le32(sub + 4);
        if (entry + 8 + subLength > end) return false;
        entry += 8 + subLength + (subLength & 1);
      }
    }
    pos += 8 + length + (length & 1);
  }
  return true;
}

}  // namespace

struct DecodedAudio::Impl {
  SNDFILE* file = nullptr;
  SF_INFO info{};
  soxr_t resampler = nullptr;
  std::uint64_t total = 0;
  std::uint64_t delivered = 0;
  bool inputEnded = false;
  bool outputEnded = false;
  std::vector<std::int16_t> shorts;  // the source's frames, as read
  std::vector<float> floats;         // the source's frames, as read
  std::vector<float> stereo;         // input to the resampler
  std::vector<float> resampled;      // its output, before the dither
  Dither dither;
  std::size_t pendingFrames = 0;  // stereo frames not yet taken by the resampler
  std::size_t pendingStart = 0;
  std::vector<std::int16_t> output;

  ~Impl() {
    if (resampler != nullptr) soxr_delete(resampler);
    if (file != nullptr) sf_close(file);
  }

  // Fills frames of output (stereo int16); returns the count, -1 on a read error.
  long Produce(std::int16_t* out, std::size_t frames) {
    if (resampler == nullptr) {
      shorts.resize(frames * static_cast<std::size_t>(info.channels));
      const sf_count_t got = sf_readf_short(file, shorts.data(), static_cast<sf_count_t>(frames));
      if (got < 0 || sf_error(file) != SF_ERR_NO_ERROR) return -1;
      ToStereo(shorts.data(), static_cast<std::size_t>(got), info.channels, out);
      return static_cast<long>(got);
    }
    std::size_t produced = 0;
    while (produced < frames && !outputEnded) {
      if (pendingFrames == 0 && !inputEnded) {
        floats.resize(kChunkFrames * static_cast<std::size_t>(info.channels));
        const sf_count_t got = sf_readf_float(file, floats.data(), kChunkFrames);
        if (got < 0 || sf_error(file) != SF_ERR_NO_ERROR) return -1;
        if (got == 0) {
          inputEnded = true;
        } else {
          stereo.resize(2 * kChunkFrames);
          ToStereo(floats.data(), static_cast<std::size_t>(got), info.channels, stereo.data());
          pendingFrames = static_cast<std::size_t>(got);
          pendingStart = 0;
        }
      }
      std::size_t used = 0, made = 0;
      // At the end of the input a null input asks the resampler for what it still holds.
      const float* in = inputEnded ? nullptr : stereo.data() + 2 * pendingStart;
      resampled.resize(2 * (frames - produced));
      if (soxr_process(resampler, in, inputEnded ? 0 : pendingFrames, &used, resampled.data(),
                       frames - produced, &made) != nullptr)
        return -1;
      for (std::size_t i = 0; i < 2 * made; ++i)
        out[2 * produced + i] = dither.Quantise(resampled[i]);
      pendingStart += used;
      pendingFrames -= used;
      produced += made;
      if (inputEnded && made == 0) outputEnded = true;
    }
    return static_cast<long>(produced);
  }
};

DecodedAudio::DecodedAudio(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {
  m_facts.format = FormatText(m_impl->info);
  m_facts.cdFrames = m_impl->total;
  m_facts.title = Tag(m_impl->file, SF_STR_TITLE);
  m_facts.artist = Tag(m_impl->file, SF_STR_ARTIST);
  m_facts.album = Tag(m_impl->file, SF_STR_ALBUM);
}
DecodedAudio::~DecodedAudio() = default;

static std::unique_ptr<DecodedAudio::Impl> Prepare(SNDFILE* file, const SF_INFO& info,
                                                   std::string* error) {
  auto impl = std::make_unique<DecodedAudio::Impl>();
  impl->file = file;
  impl->info = info;
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return std::unique_ptr<DecodedAudio::Impl>();  // closes the file
  };
  if (info.channels < 1 || info.samplerate < 1) return fail("no sound in the file");
  // Without a frame count the track's length could not be laid out before it is recorded.
  if (info.frames <= 0 || info.frames == SF_COUNT_MAX) return fail("the file's length is unknown");
  const auto frames = static_cast<std::uint64_t>(info.frames);
  // A header may claim any count; more than a day of sound is no track (and would overflow).
  constexpr std::uint64_t kMaxFrames = std::uint64_t{24} * 3600 * 384000;
  if (frames > kMaxFrames) return fail("the file is too long for a track");
  const auto rate = static_cast<std::uint64_t>(info.samplerate);
  if (TakenSampleForSample(info)) {
    impl->total = frames;
  } else {
    // The resampler yields round(frames × 44100 / rate) frames in all.
    impl->total = (frames * kCdRate + rate / 2) / rate;
    soxr_error_t soxrError = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    impl->resampler = soxr_create(static_cast<double>(info.samplerate), kCdRate, 2, &soxrError, &io,
                                  &quality, nullptr);
    if (impl->resampler == nullptr) return fail(soxrError != nullptr ? soxrError : "resampler");
  }
  return impl;
}

std::unique_ptr<DecodedAudio> DecodedAudio::Adopt(void* handle, std::string* error) {
  auto* file = static_cast<SNDFILE*>(handle);
  if (file == nullptr) {
    if (error != nullptr) *error = sf_strerror(nullptr);
    return nullptr;
  }
  SF_INFO info{};
  sf_command(file, SFC_GET_CURRENT_SF_INFO, &info, sizeof info);
  std::unique_ptr<Impl> impl = Prepare(file, info, error);  // owns the file from here on
  if (!impl) return nullptr;
  return std::unique_ptr<DecodedAudio>(new DecodedAudio(std::move(impl)));
}

std::unique_ptr<DecodedAudio> DecodedAudio::OpenFd(int fd, std::string* error) {
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    if (error != nullptr) *error = "the file cannot be read from its start";
    return nullptr;
  }
  if (!RiffListsAreWhole(fd)) {
    if (error != nullptr) *error = "the file's LIST chunk is damaged";
    return nullptr;
  }
  SF_INFO info{};
  return Adopt(sf_open_fd(fd, SFM_READ, &info, 0), error);
}

std::unique_ptr<DecodedAudio> DecodedAudio::Open(const std::string& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (error != nullptr) *error = std::strerror(errno);
    return nullptr;
  }
  const bool whole = RiffListsAreWhole(fd);
  ::close(fd);
  if (!whole) {
    if (error != nullptr) *error = "the file's LIST chunk is damaged";
    return nullptr;
  }
  SF_INFO info{};
  return Adopt(sf_open(path.c_str(), SFM_READ, &info), error);
}

long DecodedAudio::Read(std::uint8_t* out, std::size_t frames) {
  Impl& d = *m_impl;
  const std::size_t wanted = static_cast<std::size_t>(
      std::min<std::uint64_t>({frames, d.total - d.delivered, kChunkFrames}));
  if (wanted == 0) return 0;
  d.output.resize(2 * wanted);
  long got = d.Produce(d.output.data(), wanted);
  if (got < 0) return -1;
  // A decoder that stops short of its frame count is padded to it with silence.
  if (got == 0) {
    std::fill(d.output.begin(), d.output.end(), 0);
    got = static_cast<long>(wanted);
  }
  PutSamples(d.output.data(), 2 * static_cast<std::size_t>(got), out);
  d.delivered += static_cast<std::uint64_t>(got);
  return got;
}

bool ReadDecodedAudioFacts(const std::string& path, DecodedAudioFacts& facts, std::string* error) {
  const std::unique_ptr<DecodedAudio> audio = DecodedAudio::Open(path, error);
  if (!audio) return false;
  facts = audio->Facts();
  return true;
}

}  // namespace dwengine

namespace dwengine {

bool CachedDecodedAudioFacts(const std::string& path, DecodedAudioFacts& facts) {
  struct Entry {
    off_t size;
    struct timespec modified;
    bool taken;
    DecodedAudioFacts facts;
  };
  static std::map<std::string, Entry> cache;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  auto it = cache.find(path);
  if (it == cache.end() || it->second.size != st.st_size ||
      it->second.modified.tv_sec != st.st_mtim.tv_sec ||
      it->second.modified.tv_nsec != st.st_mtim.tv_nsec) {
    Entry entry{st.st_size, st.st_mtim, false, {}};
    entry.taken = ReadDecodedAudioFacts(path, entry.facts, nullptr);
    it = cache.insert_or_assign(path, std::move(entry)).first;
  }
  if (it->second.taken) facts = it->second.facts;
  return it->second.taken;
}

}  // namespace dwengine
