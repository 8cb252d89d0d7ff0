// The drive folder's state file and lock.
#include "device/drive_state.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "medium/medium_file.h"

namespace dwemu::detail {
namespace {
namespace fs = std::filesystem;
// Keeps a drive's record as key=value lines in one text file and holds the handle of a separate
// lock file. Load and Save are the two directions for the record, while Problem reads the same
// file again to say in words why it cannot be used. StoreMedium makes the form that is saved, and
// ResolveMedium turns it back into a path. Load and Save do not look at lock_, so a caller that
// needs the folder to itself calls TryLock first.
constexpr const char* kStateFile = "drive.txt";
constexpr const char* kLockFile = "drive.lock";
}  // namespace

DriveFolder::DriveFolder(std::string dir) : dir_(std::move(dir)) {}

DriveFolder::~DriveFolder() { Unlock(); }

bool DriveFolder::TryLock() {
  if (!lock_) lock_ = Files().TryLock(dir_ + "/" + kLockFile);
  return lock_ != nullptr;
}

void DriveFolder::Unlock() { lock_.reset(); }

bool DriveFolder::HasState() const { return Files().Exists(dir_ + "/" + kStateFile); }

bool DriveFolder::Load(DriveStateRecord* state) const {
  std::string text;
  if (!ReadWholeFile(dir_ + "/" + kStateFile, &text)) return false;
  // Parsing fills a local record that starts from the defaults: a missing key keeps its default,
  // and *state is untouched when the file cannot be read.
  DriveStateRecord result;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Only the first '=' splits the line, so "medium=a=b" gives the value "a=b".
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    if (key == "medium")
      result.medium = value;
    else if (key == "tray")
      result.trayOpen = value == "open";
    else if (key == "prevent")
      result.preventRemoval = value == "1";
    else if (key == "model")
      result.model = value;
    else if (key == "holder")
      result.holder = std::strtol(value.c_str(), nullptr, 10);
  }
  // Signal 0 is not delivered; it only tests whether the process exists. ESRCH alone proves it is
  // gone, since EPERM means it runs under another user. The change stays in the returned record
  // until the next Save.
  if (result.preventRemoval && result.holder > 0 && result.holder != ::getpid() &&
      ::kill(static_cast<pid_t>(result.holder), 0) != 0 && errno == ESRCH) {
    result.preventRemoval = false;
    result.holder = 0;
  }
  *state = result;
  return true;
}

// The holder written is the calling process, not state.holder, so whoever saves a prevented state
// becomes the one later loads check for.
bool DriveFolder::Save(const DriveStateRecord& state, std::string* error) const {
  std::ostringstream out;
  out << "medium=" << state.medium << "\n"
      << "tray=" << (state.trayOpen ? "open" : "closed") << "\n"
      << "prevent=" << (state.preventRemoval ? 1 : 0) << "\n";
  // Earlier readers skip the key they do not know.
  if (state.preventRemoval) out << "holder=" << ::getpid() << "\n";
  if (!state.model.empty()) out << "model=" << state.model << "\n";
  return ReplaceFileAtomically(dir_ + "/" + kStateFile, out.str(), error);
}

std::string DriveFolder::Problem() const {
  // The drive keeps its state and lock in the folder: one it cannot write to looks held by
  // another process.
  if (::access(dir_.c_str(), W_OK) != 0 || (Files().Exists(dir_ + "/" + kLockFile) &&
                                            ::access((dir_ + "/" + kLockFile).c_str(), W_OK) != 0))
    return dir_ + ": the drive folder is read-only";
  const std::string state = dir_ + "/" + kStateFile;
  std::string text;
  if (!ReadWholeFile(state, &text)) return state + ": the drive's state file cannot be read";
  // The state file always holds the medium and the tray; a file without them was damaged.
  std::istringstream lines(text);
  std::string line, medium;
  bool hasMedium = false, hasTray = false;
  while (std::getline(lines, line)) {
    if (line.rfind("medium=", 0) == 0) {
      hasMedium = true;
      medium = line.substr(7);
    }
    hasTray = hasTray || line.rfind("tray=", 0) == 0;
  }
  if (!hasMedium || !hasTray) return state + ": the drive's state file is damaged";
  if (!medium.empty() && medium != ".") {
    const std::string path = ResolveMedium(medium);
    if (!Files().Exists(path + "/medium.txt"))
      return path + ": the medium in the drive is missing or damaged";
  }
  return {};
}

// A failed load and a file without a model line both give the empty string.
std::string DriveFolder::Model() const {
  DriveStateRecord state;
  return Load(&state) ? state.model : std::string();
}

std::string DriveFolder::ResolveMedium(const std::string& medium) const {
  if (medium.empty()) return {};
  if (medium[0] == '/') return medium;
  if (medium == ".") return dir_;
  return dir_ + "/" + medium;
}

std::string DriveFolder::StoreMedium(const std::string& path) const {
  if (path.empty()) return {};
  const fs::path drive = Files().Canonical(dir_);
  const fs::path medium = Files().Canonical(path);
  if (medium == drive) return ".";
  const fs::path relative = medium.lexically_relative(drive);
  // With the drive at /d, /d/m1 is kept as "m1", while /e/m1 would need "../e/m1" and is kept
  // absolute. Both forms resolve back through ResolveMedium.
  if (!relative.empty() && *relative.begin() != "..") return relative.string();
  return medium.string();
}

}  // namespace dwemu::detail
