// A program run on a pseudo-terminal, as a user would run it: the slave side is its controlling
// terminal and its standard input, output and error; the test reads what it draws from the
// master side, types answers into it, and presses Ctrl-C by writing the interrupt character, so
// that the terminal's line discipline raises SIGINT exactly as for a keypress.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace dwcli_test {

class PtySession {
 public:
  PtySession() = default;
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  ~PtySession() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  // Starts argv[0] (a full path) in workdir with the test's environment and the given entries
  // ("NAME=value") added or replaced, on a terminal 24 rows high and columns wide. False when the
  // terminal or the process cannot be made.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& workdir, unsigned short columns = 100) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return false;
    char slaveName[128];
    if (::ptsname_r(master_, slaveName, sizeof slaveName) != 0) return false;
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = columns;

    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const std::string& mine : env)
        if (entry.substr(0, entry.find('=') + 1) == mine.substr(0, mine.find('=') + 1))
          replaced = true;
      if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      // A new session whose controlling terminal is the slave; signals as a shell leaves them.
      ::setsid();
      const int slave = ::open(slaveName, O_RDWR);
      if (slave < 0) ::_exit(126);
      ::ioctl(slave, TIOCSCTTY, 0);
      ::ioctl(slave, TIOCSWINSZ, &size);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      ::dup2(slave, 2);
      if (slave > 2) ::close(slave);
      ::signal(SIGINT, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      if (::chdir(workdir.c_str()) != 0) ::_exit(126);
      ::execve(args[0], args.data(), envp.data());
      ::_exit(127);
    }
    return true;
  }

  // Reads until the output after the last match holds text; false at the end of the output or
  // after the timeout. The search goes on behind the match next time.
  bool WaitFor(const std::string& text, int timeoutMs = 30000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const std::size_t at = output_.find(text, cursor_);
      if (at != std::string::npos) {
        cursor_ = at + text.size();
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0 || !ReadSome(static_cast<int>(left))) return false;
    }
  }

  // A signal sent to the program, as a service manager or a closed terminal sends it.
  void Signal(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
  }

  // Keys typed by the user: "y\r" is y and Enter, "\x03" is Ctrl-C.
  void Type(const std::string& keys) {
    std::size_t done = 0;
    while (done < keys.size()) {
      const ssize_t n = ::write(master_, keys.data() + done, keys.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }

  // Reads the rest of the output and waits for the program to end: its exit status, 128 + the
  // signal when one ended it, -1 when it did not end in time (it is killed then).
  int Finish(int timeoutMs = 60000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0 || !ReadSome(static_cast<int>(left))) break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
  }

  // Everything the program drew on the terminal so far (with the terminal's echo of the keys).
  const std::string& output() const { return output_; }

 private:
  // One read; false at the end of the output (the slave closed) or when nothing came in time.
  bool ReadSome(int timeoutMs) {
    pollfd fd{master_, POLLIN, 0};
    const int ready = ::poll(&fd, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) return true;
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;  // EIO once every process has closed the slave
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  std::size_t cursor_ = 0;
};

}  // namespace dwcli_test
