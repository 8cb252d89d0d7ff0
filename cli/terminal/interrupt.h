// Ctrl-C, and SIGTERM and SIGHUP alike. During a copy or a verification it cancels the work the way
// the GUI's Cancel button does: the engine's background pump is switched off and the engine ends
// with "cancelled". During a recording it is refused until the drive is safe, as the GUI disables
// its Cancel button. At any other time it ends the program as usual.
#pragma once

#include <string>

namespace dwcli {

enum class InterruptMode { Default, CancelsWork, Refused };

// Installs the signal handler (SIGINT, SIGTERM, SIGHUP) and the message pump the engine calls
// between steps.
void InstallInterruptHandling();

// Remembers a SIGTERM or SIGHUP that arrived while it was refused or cancelled work (safe in a
// signal handler); the command then ends with 128 + its number once the work has stopped.
void NoteSignal(int signal);
// That signal, 0 when none came.
int TerminatingSignal();

// Sets the mode for the life of the object.
class ScopedInterruptMode {
 public:
  explicit ScopedInterruptMode(InterruptMode mode);
  ~ScopedInterruptMode();
  ScopedInterruptMode(const ScopedInterruptMode&) = delete;
  ScopedInterruptMode& operator=(const ScopedInterruptMode&) = delete;

 private:
  InterruptMode previous_;
};

// True once Ctrl-C asked to cancel the running work.
bool CancelRequested();

// A file that Ctrl-C removes before it ends the program: an image being written, which half
// written is of no use and would pass for a whole one. One file at a time, for the life of the
// object; with a folder, the folder too once the file is gone (a private temporary folder).
class FileRemovedOnInterrupt {
 public:
  explicit FileRemovedOnInterrupt(const std::string& path, const std::string& folder = {});
  ~FileRemovedOnInterrupt();
  FileRemovedOnInterrupt(const FileRemovedOnInterrupt&) = delete;
  FileRemovedOnInterrupt& operator=(const FileRemovedOnInterrupt&) = delete;
};

}  // namespace dwcli
