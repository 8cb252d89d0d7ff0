// Helpers of the image tests: a temporary folder, outside programs run without a shell, and a
// medium written the way a recording writes one.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dwemu/medium.h"

// Gives the image tests a scratch folder, whole-file reads and writes, repeatable sample bytes and
// a way to record tracks or run outside programs. RunProgram sends a program's output to a file
// and reads it back through ReadAll once the program has ended. RecordTrack takes bytes such as
// those from Samples and drives a medium through begin, append and close in that order.
extern char** environ;

namespace image_test {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dwemu-image-XXXXXX").string();
    // mkdtemp fills in the X characters in place; on failure the path stays empty, which tests can
    // check through path().
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ScratchDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct Outcome {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline Outcome RunProgram(const std::vector<std::string>& argv, const std::string& outputFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // Must follow the open of descriptor 1, so that both streams share one file offset and do not
  // overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  Outcome outcome;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal gives 128 plus its number, so signal 9 gives 137; a failed spawn
    // leaves -1.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  outcome.output = ReadAll(outputFile);
  return outcome;
}

inline bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// Writes one track-at-once track of the given user blocks and closes it with its run-out.
inline bool RecordTrack(dwemu::Medium& medium, dwemu::TrackMode mode, const std::string& blocks) {
  dwemu::TrackRecord track;
  track.mode = mode;
  // The division below drops a partial last block, so callers pass whole blocks.
  const std::size_t size = dwemu::UserBlockSize(mode);
  return medium.BeginTrack(track) &&
         medium.AppendBlocks(reinterpret_cast<const std::uint8_t*>(blocks.data()),
                             blocks.size() / size) &&
         medium.CloseTrack(dwemu::kRunOutBlocks);
}

// Bytes of `blocks` blocks of `size` bytes, padded to a whole block.
inline std::string PadToBlocks(std::string bytes, std::size_t size) {
  // With 2352-byte blocks, 4 bytes gain 2348 zeros; whole blocks stay unchanged.
  if (bytes.size() % size) bytes.append(size - bytes.size() % size, '\0');
  return bytes;
}

inline std::string Samples(std::size_t bytes, unsigned seed) {
  std::string samples(bytes, '\0');
  unsigned state = seed;
  for (char& c : samples) {
    state = state * 1103515245u + 12345u;
    // Takes bits 16 to 23, since the low bits of such a generator repeat quickly.
    c = static_cast<char>(state >> 16);
  }
  return samples;
}

}  // namespace image_test
