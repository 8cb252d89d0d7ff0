// What the dwcli integration tests share: a temporary folder with its own settings and data
// folders, an emulated recorder in it, and a runner for the built program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dwtesting/run_command.h"
#include "dwtesting/temp_dir.h"

namespace dwcli_test {

class CliTest : public ::testing::Test {
 protected:
  // Runs dwcli with the arguments (no terminal: standard input is empty).
  dwtesting::CommandResult Cli(const std::vector<std::string>& args,
                               const std::vector<std::string>& env = {});
  // Runs a bash script in the test's folder, with the program's environment and $DWCLI naming
  // the program (for pipes: dwcli ... | head -c 10).
  dwtesting::CommandResult Shell(const std::string& script,
                                 const std::vector<std::string>& env = {});
  // Runs dwcli with --virtual on the test's recorder.
  dwtesting::CommandResult Drive(const std::vector<std::string>& args);

  // Makes the emulated recorder with a blank disc (once per test).
  void MakeRecorder(const std::string& extra = {});
  std::string DrivePath() const { return dir_.Path("drive"); }
  std::string P(const std::string& rel) const { return dir_.Path(rel); }

  // A WAV file of 16-bit stereo PCM with the given sample rate and whole blocks of 2352 bytes.
  std::string MakeWav(const std::string& rel, std::uint32_t blocks,
                      std::uint32_t rate = 44100) const;
  // A small tree of sources with nested folders, long and UTF-8 names.
  std::string MakeSources(const std::string& rel) const;

  dwtesting::TempDir dir_;
};

// "exit 1, stderr: ..." for failure messages.
std::string Describe(const dwtesting::CommandResult& result);

}  // namespace dwcli_test
