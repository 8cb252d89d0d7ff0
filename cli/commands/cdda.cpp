// `dwcli cdda read` and `dwcli cdda record`: the audio libraries driven from a terminal.
//
//   cdda read --from LETTER|HOST:TARGET:LUN --track N -o OUT.wav
//   cdda record --to HOST:TARGET:LUN [--test 0|1|2]
//               (--wav FILE | --from LETTER|HOST:TARGET:LUN --track N [--mode 0|1|2] [--temp DIR])
//
// A CD-ROM drive letter source needs the track's length, which is taken from the disc's table of
// contents through dwrecsvc before the job starts.
#include "commands/cdda.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "app/layout_file.h"
#include "commands/cdda_box.h"
#include "terminal/interrupt.h"
#include "dwaudio.h"
#include "dwdrive.h"
#include "dwrecsvc.h"

namespace dwcli {
namespace {

constexpr int kUsage = 2;

struct Address {
  int adapter = 0, target = 0, lun = 0;
};

// "E", "E:" or "e:" as a letter index; -1 when it is none.
int LetterIndex(const std::string& text) {
  if (text.empty() || text.size() > 2 || (text.size() == 2 && text[1] != ':')) return -1;
  const int c = std::toupper(static_cast<unsigned char>(text[0]));
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

// HOST:TARGET:LUN (a host may be any of the machine's), or a device such as /dev/sr0.
bool ParseAddress(const std::string& text, Address* address) {
  if (!text.empty() && text[0] == '/') {
    std::uint32_t id = 0;
    const bool opened = ctrlInit() == 0;
    const bool found = opened && ctrlFindDrive(text.c_str(), &id) == 0;
    if (opened) ctrlClose();
    if (!found) return false;
    *address = {static_cast<int>(id >> 24 & 0xFF), static_cast<int>(id >> 16 & 0xFF),
                static_cast<int>(id >> 8 & 0xFF)};
    return true;
  }
  int a = 0, t = 0, l = 0;
  char end = 0;
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &a, &t, &l, &end) != 3) return false;
  if (a < 0 || a > 255 || t < 0 || t > 7 || l < 0 || l > 7) return false;
  *address = {a, t, l};
  return true;
}

bool ParseNumber(const std::string& text, int low, int high, int* value) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

int Usage(const char* why) {
  std::fprintf(stderr,
               "dwcli cdda: %s\n"
               "usage: dwcli cdda read --from LETTER|HOST:TARGET:LUN|DEVICE --track N -o OUT.wav\n"
               "       dwcli cdda record --to HOST:TARGET:LUN [--test 0|1|2]\n"
               "                 (--wav FILE | --from LETTER|HOST:TARGET:LUN --track N [--mode "
               "0|1|2] [--temp DIR])\n",
               why);
  return kUsage;
}

// The length of a track of the disc in a CD-ROM drive letter, as minutes, seconds, frames.
bool TrackLength(int letter, int track, int msf[3]) {
  if (rbInitialize() != 0) return false;
  rbTrackInfo info;
  const bool ok = rbDiscChkCD(static_cast<uint32_t>(letter)) == 0 &&
                  rbDiscGetTrk(static_cast<uint8_t>(track), &info) == 0;
  rbClose();
  if (!ok) return false;
  msf[0] = info.bLength[1];
  msf[1] = info.bLength[2];
  msf[2] = info.bLength[3];
  return true;
}

// The source position bytes of a job: a recorder's address or the track's length.
bool SourcePosition(int letter, const Address& recorder, int track, int pos[3]) {
  if (letter < 0) {
    pos[0] = recorder.adapter;
    pos[1] = recorder.target;
    pos[2] = recorder.lun;
    return true;
  }
  return TrackLength(letter, track, pos);
}

// Ctrl-C while a job runs: reading is stopped through the library's abort, as the box's owner
// would stop it; a recording goes on to its end, as `burn` refuses Ctrl-C while writing.
volatile std::sig_atomic_t g_recording = 0;

void OnInterrupt(int signal) {
  NoteSignal(signal);
  if (g_recording) {
    static const char kRefused[] =
        "\ndwcli: a recording cannot be cancelled; wait until it has ended\n";
    ssize_t ignored = ::write(STDERR_FILENO, kRefused, sizeof kRefused - 1);
    (void)ignored;
    return;
  }
  CDDAAbort();
}

void InstallInterrupt(bool recording) {
  g_recording = recording ? 1 : 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// A failure ends, as every dwcli command does, with the message and its code on stderr.
int Finish(int result, HWND box) {
  ReleaseTerminalBox(box);
  if (result == CDDA_OK) return 0;
  std::fprintf(stderr, "dwcli: %s (code %d)\n", CDDAResultText(result), result);
  return 1;
}

}  // namespace

int RunCdda(int argc, char** argv) {
  int first = 0;
  if (first < argc && std::strcmp(argv[first], "cdda") == 0) ++first;
  if (first >= argc) return Usage("read or record?");
  const std::string verb = argv[first];
  std::map<std::string, std::string> options;
  for (int i = first + 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (key.rfind("-", 0) != 0 || i + 1 >= argc) return Usage(("unexpected " + key).c_str());
    options[key] = argv[++i];
  }
  auto option = [&](const char* name) {
    return options.count(name) ? options[name] : std::string();
  };
  // The libraries take absolute paths only; a terminal user names files from the current folder.
  for (const char* name : {"--wav", "-o", "--output", "--temp"})
    if (options.count(name) && !options[name].empty()) options[name] = AbsolutePath(options[name]);

  int track = 0, testMode = 0, mode = 2;
  if (options.count("--track") && !ParseNumber(option("--track"), 1, 99, &track))
    return Usage("--track is 1 to 99");
  if (options.count("--test") && !ParseNumber(option("--test"), 0, 2, &testMode))
    return Usage("--test is 0, 1 or 2");
  if (options.count("--mode") && !ParseNumber(option("--mode"), 0, 2, &mode))
    return Usage("--mode is 0, 1 or 2");
  Address recorder;
  int letter = -1;
  if (options.count("--from")) {
    letter = LetterIndex(option("--from"));
    if (letter < 0 && !ParseAddress(option("--from"), &recorder))
      return Usage("--from is a letter, HOST:TARGET:LUN or a drive such as /dev/sr0");
    if (track == 0) return Usage("--track is needed with --from");
  }

  HWND box = MakeTerminalBox(verb == "read" ? "reading" : "recording");
  CDDAInit(box, 0, 0, 40, 1);
  CDDAWinMsg(nullptr);
  if (verb == "read") {
    const std::string out = options.count("-o") ? option("-o") : option("--output");
    if (!options.count("--from") || out.empty()) {
      ReleaseTerminalBox(box);
      return Usage("read needs --from, --track and -o");
    }
    std::error_code ec;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(out, ec));
    if (int refused = RefuseExistingOutput(out)) {
      ReleaseTerminalBox(box);
      return refused;
    }
    int pos[3];
    if (!SourcePosition(letter, recorder, track, pos)) return Finish(CDDA_CD_DRIVE, box);
    const int source = letter >= 0 ? letter : CDDA_SOURCE_RECORDER;
    InstallInterrupt(false);
    const int result = CDDAReadWav(0, source, track, pos[0], pos[1], pos[2], 0, 0, 0,
                                   CDDA_COMMAND_READ, out.c_str(), 0);
    // A stopped read leaves a file shorter than its header says: it is of no use. A file that
    // was there before keeps its bytes (the read writes beside it) and is not removed.
    if (result == CDDA_ABORT && !existed) std::filesystem::remove(out, ec);
    return Finish(result, box);
  }
  if (verb == "record") {
    Address to;
    if (!ParseAddress(option("--to"), &to)) {
      ReleaseTerminalBox(box);
      return Usage("record needs --to HOST:TARGET:LUN");
    }
    const bool wav = options.count("--wav") != 0;
    if (wav == (options.count("--from") != 0)) {
      ReleaseTerminalBox(box);
      return Usage("record takes either --wav or --from");
    }
    int pos[3] = {0, 0, 0};
    int source = CDDA_SOURCE_WAV;
    std::string path = option("--wav");
    if (!wav) {
      if (!SourcePosition(letter, recorder, track, pos)) return Finish(CDDA_CD_DRIVE, box);
      source = letter >= 0 ? letter : CDDA_SOURCE_RECORDER;
      path = option("--temp");
    }
    char text[64] = {};
    InstallInterrupt(wav || mode != 0);
    const int result = CDDAMasterTrk(testMode, source, track, pos[0], pos[1], pos[2], to.adapter,
                                     to.target, to.lun, CDDA_COMMAND_MASTER, path.c_str(), 0, text,
                                     static_cast<unsigned short>(mode));
    // Modes 0 and 1 draw nothing on success: say what happened.
    if (result == CDDA_OK && mode != 2 && !wav) {
      std::fprintf(stderr, "%s\n",
                   mode == 0 ? "Track read into the temporary file" : "Temporary file recorded");
    }
    return Finish(result, box);
  }
  ReleaseTerminalBox(box);
  return Usage(("unknown subcommand " + verb).c_str());
}

}  // namespace dwcli
