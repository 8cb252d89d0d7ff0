// Track source typing: what kind of track a file would make in the current layout, from the
// disc mode, the tracks already present, the file's extension and a look into the file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "dwformats/decoded_audio.h"
#include "common/file_reads.h"
#include "common/source_files.h"
#include "dwhost/fs.h"
#include "dwlayout/layout.h"
#include "layout/disc_layout.h"
#include "layout/wav_file.h"

namespace {

constexpr std::uint32_t kNoImage = 255;
constexpr std::uint32_t kM2Form1 = 0;
constexpr std::uint32_t kM2Form2 = 1;
constexpr std::uint32_t kMode2 = 2;

// Subheader submode copies at offsets 2 and 6; bit 5 marks Form 2.
constexpr std::uint8_t kForm2Bit = 0x20;
// The first 20 blocks are examined, in five reads of four blocks.
constexpr std::uint64_t kExaminedBlocks = 20;
constexpr std::uint64_t kBlocksPerRead = 4;

std::optional<std::uint64_t> FileSize(const char* path) {
  if (path == nullptr) return std::nullopt;
  const std::optional<dwhost::FileFacts> facts = dwhost::FindFile(path);
  if (!facts || facts->isDirectory) return std::nullopt;
  return facts->size;
}

// The extension of the file name, dot included, in upper case; empty when there is none.
std::string UpperExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return ext;
}

// True when every examined block of the image has the Form 2 bit set in both submode copies
// (wantForm2) or clear in both (!wantForm2). A file that cannot be read fails.
bool SubheadersAre(const char* path, std::uint64_t size, std::size_t blockSize, bool wantForm2) {
  const int fd = dwengine::OpenRegularFd(path);
  if (fd < 0) return false;
  const std::uint64_t blocks = std::min<std::uint64_t>(size / blockSize, kExaminedBlocks);
  std::string chunk(kBlocksPerRead * blockSize, '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(chunk.data());
  bool ok = true;
  for (std::uint64_t first = 0; ok && first < blocks; first += kBlocksPerRead) {
    const std::uint64_t count = std::min(kBlocksPerRead, blocks - first);
    if (!dwengine::ReadExactly(fd, first * blockSize, bytes,
                               static_cast<std::size_t>(count * blockSize))) {
      ok = false;
      break;
    }
    for (std::uint64_t b = 0; b < count && ok; ++b) {
      const unsigned char* block = bytes + b * blockSize;
      const bool first2 = (block[2] & kForm2Bit) != 0;
      const bool second2 = (block[6] & kForm2Bit) != 0;
      ok = wantForm2 ? (first2 && second2) : (!first2 && !second2);
    }
  }
  ::close(fd);
  return ok;
}

// Only 16-bit stereo PCM at 44100 Hz is CD audio; anything else would play as noise or at the
// wrong pitch, so it is refused like a wrong sample rate.
bool IsCdAudioWav(const char* path) {
  const std::optional<dwengine::WavInfo> info = dwengine::ReadWavInfo(path);
  return info && info->riff && info->pcm16Stereo44k;
}

// Audio files that are decoded to CD audio when recorded.
bool IsDecodedAudioExtension(const std::string& ext) {
  static const char* const kExtensions[] = {".FLAC", ".OGG",  ".OGA",  ".OPUS", ".MP3",
                                            ".AIF",  ".AIFF", ".AIFC", ".AU",   ".W64"};
  for (const char* known : kExtensions)
    if (ext == known) return true;
  return false;
}

// The length in blocks of a file the decoder takes; nullopt when it does not take it.
std::optional<std::uint64_t> DecodedBlocks(const char* path) {
  dwformats::DecodedAudioFacts facts;
  if (!dwformats::CachedDecodedAudioFacts(path, facts)) return std::nullopt;
  return (facts.cdFrames * dwformats::kCdFrameBytes + BS_2352 - 1) / BS_2352;
}

struct TrackKind {
  eTrackSource source;
  unsigned char mode;
  eBlockSize blockSize;
};

constexpr TrackKind kWavKind{TS_WAV, TM_CDDA, BS_2352};
constexpr TrackKind kDecodedKind{TS_DECODED, TM_CDDA, BS_2352};
constexpr TrackKind kMode1Kind{TS_ISO_M1, TM_MODE1, BS_2048};
constexpr TrackKind kForm1Kind{TS_IMG_M2F1, TM_M2F1, BS_2056};
constexpr TrackKind kForm2Kind{TS_IMG_M2F2, TM_M2F2, BS_2332};
constexpr TrackKind kMode2Kind{TS_IMG_M2, TM_MODE2, BS_2336};

}  // namespace

std::uint32_t zezChkM1Format(char* path) {
  const std::optional<std::uint64_t> size = FileSize(path);
  return size && *size % BS_2048 == 0 ? 0 : kNoImage;
}

std::uint32_t zezChkM2Format(char* path) {
  const std::optional<std::uint64_t> size = FileSize(path);
  if (!size) return kNoImage;
  if (*size % BS_2056 == 0 && SubheadersAre(path, *size, BS_2056, false)) return kM2Form1;
  if (*size % BS_2332 == 0 && SubheadersAre(path, *size, BS_2332, true)) return kM2Form2;
  return *size % BS_2336 == 0 ? kMode2 : kNoImage;
}

int zezGetTrackType(char* path, eTrackSource* source, unsigned char* mode, eBlockSize* blockSize) {
  if (path != nullptr && dwengine::IsSpecialFile(path)) return ZEZ_NOT_REGULAR_FILE;
  const std::optional<std::uint64_t> size = FileSize(path);
  if (!size) return ZEZ_NOT_FOUND;
  const std::string ext = UpperExtension(path);

  CDiscLayout& layout = CDiscLayout::Instance();
  const CLayoutSession* session = layout.Session();
  const int discMode = session != nullptr ? session->m_prop.eMode : 0;
  const int tracks = layout.TrackCount();

  std::uint32_t chosenBlockSize = 0;
  auto take = [&](const TrackKind& kind) {
    if (source != nullptr) *source = kind.source;
    if (mode != nullptr) *mode = kind.mode;
    if (blockSize != nullptr) *blockSize = kind.blockSize;
    chosenBlockSize = static_cast<std::uint32_t>(kind.blockSize);
  };

  int result = ZEZ_OK;
  std::optional<std::uint64_t> decodedBlocks;
  if (discMode == DM_AUDIO || (discMode == DM_MIXED && tracks >= 1)) {
    // CD audio WAVs are recorded as they are; every other audio file is decoded.
    if (ext == ".WAV" && IsCdAudioWav(path)) {
      take(kWavKind);
    } else if (ext == ".WAV" || IsDecodedAudioExtension(ext)) {
      decodedBlocks = DecodedBlocks(path);
      if (decodedBlocks) {
        take(kDecodedKind);
      } else if (ext == ".WAV") {
        take(kWavKind);
        result = ZEZ_WAV_NOT_CD_AUDIO;
      } else {
        return ZEZ_EXT_WAV_ONLY;
      }
    } else {
      return ZEZ_EXT_WAV_ONLY;
    }
  } else if (discMode == DM_CDROM || discMode == DM_MIXED) {
    if (ext != ".ISO") return ZEZ_EXT_ISO_ONLY;
    if (zezChkM1Format(path) == 0) {
      if (tracks >= 1) return ZEZ_SECOND_IMAGE;
      take(kMode1Kind);
    } else if (discMode == DM_CDROM) {
      return ZEZ_IMAGE_NOT_MODE1;
    } else if (zezChkM2Format(path) == kM2Form1) {
      take(kForm1Kind);
    } else {
      return ZEZ_IMAGE_NOT_MODE1_M2F1;
    }
  } else if (discMode == DM_XA) {
    if (ext == ".ISO") {
      switch (zezChkM2Format(path)) {
        case kM2Form1:
          take(kForm1Kind);
          break;
        case kM2Form2:
          take(kForm2Kind);
          break;
        case kMode2:
          take(kMode2Kind);
          break;
        default:
          return ZEZ_IMAGE_NOT_MODE2;
      }
    } else if (ext == ".WAV") {
      take(kWavKind);  // taken unexamined in this mode
    } else if (IsDecodedAudioExtension(ext) && (decodedBlocks = DecodedBlocks(path))) {
      take(kDecodedKind);
    } else {
      return ZEZ_EXT_ISO_OR_WAV;
    }
  } else if (discMode == DM_EXTRA) {
    take(kForm1Kind);
  } else {
    return ZEZ_EXT_ISO_OR_WAV;
  }

  const std::uint64_t blocks = decodedBlocks ? *decodedBlocks : *size / chosenBlockSize;
  if (result == ZEZ_OK && blocks < kMinTrackBlocks) return ZEZ_TRACK_TOO_SHORT;
  return result;
}
