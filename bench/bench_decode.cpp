// Decoding and rate conversion of audio tracks against sox doing the same conversion: a
// minute of 96 kHz 24-bit FLAC and of 44.1 kHz MP3 turned into CD audio (raw 16-bit stereo
// at 44100 Hz), each side in its own process writing a new output file; CPU seconds from the
// processes. Goals: at least 9.2 MB/s of CD audio per core (52x recording) and at most 1.2x
// sox's time; each printed as a ratio line that says "goal missed" when it is.
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dwformats/decoded_audio.h"

namespace {

double CpuSeconds(const rusage& u) {
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec +
         u.ru_stime.tv_usec / 1e6;
}

// Runs work in a child process; its CPU seconds, or -1 when it failed.
template <typename Work>
double InChild(Work work) {
  const pid_t pid = fork();
  if (pid == 0) _exit(work() ? 0 : 1);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return CpuSeconds(usage);
}

bool Decode(const std::string& from, const std::string& to) {
  std::string error;
  auto audio = dwformats::DecodedAudio::Open(from, &error);
  if (!audio) return false;
  FILE* out = std::fopen(to.c_str(), "wb");
  if (out == nullptr) return false;
  std::vector<std::uint8_t> pcm(4096 * dwformats::kCdFrameBytes);
  long got = 0;
  while ((got = audio->Read(pcm.data(), 4096)) > 0)
    std::fwrite(pcm.data(), dwformats::kCdFrameBytes, static_cast<std::size_t>(got), out);
  return std::fclose(out) == 0 && got == 0;
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

bool ToMp3(const std::string& from, const std::string& to) {
  SF_INFO in{};
  SNDFILE* source = sf_open(from.c_str(), SFM_READ, &in);
  if (source == nullptr) return false;
  SF_INFO out = in;
  out.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* target = sf_open(to.c_str(), SFM_WRITE, &out);
  if (target == nullptr) return false;
  std::vector<float> buffer(8192 * static_cast<std::size_t>(in.channels));
  sf_count_t got = 0;
  while ((got = sf_readf_float(source, buffer.data(), 8192)) > 0)
    sf_writef_float(target, buffer.data(), got);
  sf_close(target);
  sf_close(source);
  return true;
}

}  // namespace

int main() {
  char dirTemplate[] = "/tmp/bench_decode.XXXXXX";
  const std::string dir = mkdtemp(dirTemplate);
  const std::string flac = dir + "/in.flac", wav = dir + "/in.wav", mp3 = dir + "/in.mp3";
  const std::string synth = " synth 60 sine 440 sine 1250 vol 0.5";
  if (!Run("sox -n -r 96000 -c 2 -b 24 " + flac + synth) ||
      !Run("sox -n -r 44100 -c 2 -b 16 " + wav + synth) || !ToMp3(wav, mp3)) {
    std::printf("bench_decode: fixtures could not be made\n");
    return 1;
  }
  bool missed = false;
  // One line per goal for make bench's table: "ratio NAME VALUE <= GOAL ok|goal missed".
  auto ratio = [&](const std::string& name, double value, const char* relation, double goal) {
    const bool ok = relation[0] == '>' ? value >= goal : value <= goal;
    std::printf("ratio %s %.2f %s %.1f %s\n", name.c_str(), value, relation, goal,
                ok ? "ok" : "goal missed");
    missed = missed || !ok;
  };
  for (const std::string& source : {flac, mp3}) {
    const std::string ours = dir + "/ours.raw", theirs = dir + "/sox.raw";
    const std::string name = source == flac ? "decode_flac_96k24" : "decode_mp3";
    const double oursCpu = InChild([&] { return Decode(source, ours); });
    // sox reads MP3 through its MP3 format library (libsox-fmt-mp3, in scripts/install-deps).
    const std::string soxInput = source;
    const double soxCpu = InChild([&] {
      return Run("sox -q " + soxInput + " -t raw -e signed -b 16 -L -r 44100 -c 2 " + theirs +
                 " 2>/dev/null");
    });
    const double cdBytes = 60.0 * 44100 * 4;
    if (oursCpu <= 0) {
      std::printf("%s: decoding failed: goal missed\n", name.c_str());
      missed = true;
      continue;
    }
    ratio(name + "_mb_per_s_per_core", cdBytes / oursCpu / 1e6, ">=", 9.2);
    if (soxCpu > 0) {
      ratio(name + "_cpu_vs_sox", oursCpu / soxCpu, "<=", 1.2);
    } else {
      std::printf("%s: sox could not convert it: goal missed\n", name.c_str());
      missed = true;
    }
    std::remove(ours.c_str());
    std::remove(theirs.c_str());
  }
  Run("rm -rf " + dir);
  return missed ? 1 : 0;
}
