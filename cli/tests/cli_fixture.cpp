// The dwcli test fixture.
#include "cli_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace dwcli_test {

namespace {

// Runs the dwcli program as a child process in the test's temporary folder and makes the files it
// works on. Cli and Shell take their environment from Options, which keeps settings and data
// inside that folder; Drive adds the virtual recorder and goes through Cli. A test calls
// MakeRecorder before commands that need the recorder.
dwtesting::CommandOptions Options(const dwtesting::TempDir& dir,
                                  const std::vector<std::string>& env) {
  dwtesting::CommandOptions options;
  options.workdir = dir.path();
  options.env = {"DWRIGHT_CONFIG_DIR=" + dir.Path("config"),
                 "XDG_CONFIG_HOME=" + dir.Path("config"), "XDG_DATA_HOME=" + dir.Path("data"),
                 "DWRIGHT_SG=off", "DWRIGHT_CLOCK_SCALE=1000"};
  // A setting the test gives replaces the default one (the first of two would win).
  for (const std::string& mine : env) {
    // The '=' stays in the name so that a longer variable name with the same beginning is not
    // matched. Entries must have the form NAME=value: without '=', npos + 1 wraps to 0, and the
    // empty name would match and remove all defaults.
    const std::string name = mine.substr(0, mine.find('=') + 1);
    std::erase_if(options.env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    options.env.push_back(mine);
  }
  return options;
}

}  // namespace

dwtesting::CommandResult CliTest::Cli(const std::vector<std::string>& args,
                                      const std::vector<std::string>& env) {
  std::vector<std::string> argv = {DWCLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return dwtesting::RunCommand(argv, Options(dir_, env));
}

dwtesting::CommandResult CliTest::Shell(const std::string& script,
                                        const std::vector<std::string>& env) {
  std::vector<std::string> all = env;
  // Added last, so it also replaces a DWCLI given by the test. Scripts start the program through
  // this variable.
  all.push_back(std::string("DWCLI=") + DWCLI_PATH);
  return dwtesting::RunCommand({"bash", "-c", script}, Options(dir_, all));
}

dwtesting::CommandResult CliTest::Drive(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"--virtual", DrivePath()};
  all.insert(all.end(), args.begin(), args.end());
  return Cli(all);
}

void CliTest::MakeRecorder(const std::string& extra) {
  std::vector<std::string> args = {"virtual", "create", DrivePath()};
  if (!extra.empty()) {
    args.push_back("--blocks");
    args.push_back(extra);
  }
  auto result = Cli(args);
  ASSERT_EQ(result.exitCode, 0) << Describe(result);
}

std::string CliTest::MakeWav(const std::string& rel, std::uint32_t blocks,
                             std::uint32_t rate) const {
  // A CD audio block holds 2352 bytes, 588 stereo samples of 16 bits. 400 blocks give 940800
  // bytes.
  const std::uint32_t data = blocks * 2352;
  std::string wav(44 + data, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    // WAV numbers are little-endian: 2352, or 0x930, is stored as 30 09 00 00.
    for (int i = 0; i < 4; ++i) wav[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
  };
  auto put16 = [&](std::size_t at, std::uint16_t v) {
    wav[at] = static_cast<char>(v & 0xFF);
    wav[at + 1] = static_cast<char>(v >> 8);
  };
  std::memcpy(&wav[0], "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 + data - 8.
  put32(4, data + 36);
  std::memcpy(&wav[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, 2);
  put32(24, rate);
  // Bytes per second: two channels of two bytes make 4 bytes a sample frame, the value of the next
  // field.
  put32(28, rate * 4);
  put16(32, 4);
  put16(34, 16);
  std::memcpy(&wav[36], "data", 4);
  put32(40, data);
  // Samples that never repeat, so the engine's alignment of overlapping audio reads finds one
  // place only.
  std::uint32_t state = 12345;
  for (std::uint32_t i = 0; i < data; ++i) {
    state = state * 1664525u + 1013904223u;
    // The top byte is taken because the low byte of such a generator repeats after at most 256
    // steps. The fixed start value gives the same samples on each run.
    wav[44 + i] = static_cast<char>(state >> 24);
  }
  return dir_.WriteFile(rel, wav);
}

// Returns the folder, not a file. The tree mixes long names, spaces, non-ASCII letters and nested
// folders.
std::string CliTest::MakeSources(const std::string& rel) const {
  dir_.WriteFile(rel + "/readme.txt", "hello from the test\n");
  dir_.MakeFile(rel + "/Documents and Settings/Quarterly Report of the Year 1996.doc", 70000, 1);
  dir_.MakeFile(rel + "/Documents and Settings/Zürich Übersicht.txt", 5000, 2);
  dir_.MakeFile(rel + "/Documents and Settings/level2/level3/deep.bin", 300000, 3);
  return dir_.Path(rel);
}

std::string Describe(const dwtesting::CommandResult& result) {
  return "exit " + std::to_string(result.exitCode) + "\nstdout:\n" + result.out + "\nstderr:\n" +
         result.err;
}

}  // namespace dwcli_test
