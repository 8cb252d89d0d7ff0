// Writing to the terminal and asking questions on it.
#include "terminal/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace dwcli {

Console& Console::Get() {
  static Console console;
  return console;
}

Console::Console() {
  interactive_ = ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO);
  errTty_ = ::isatty(STDERR_FILENO);
}

void Console::Configure(Answer answer, bool quiet) {
  answer_ = answer;
  quiet_ = quiet;
}

void Console::ClearLive() {
  if (liveShown_ && errTty_) {
    std::fputs("\r\033[K", stderr);
    liveShown_ = false;
  }
}

namespace {

// The live line must stay on one row of the terminal: a wrapped line would leave its first rows
// behind when it is cleared and drawn again. Cut at the width (less one, so the cursor does not
// wrap either), counting UTF-8 characters, not bytes.
std::string FitToTerminal(const std::string& text) {
  const int columns = Console::Get().columns();
  if (columns < 2) return text;
  const std::size_t room = static_cast<std::size_t>(columns) - 1u;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars++ == room) return text.substr(0, i);
  }
  return text;
}

}  // namespace

int Console::columns() const {
  struct winsize size {};
  if (!errTty_ || ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void Console::DrawLive() {
  if (!live_.empty() && errTty_) {
    std::fputs(FitToTerminal(live_).c_str(), stderr);
    liveShown_ = true;
  }
  std::fflush(stderr);
}

void Console::Line(const std::string& text) {
  ClearLive();
  std::fputs(text.c_str(), stderr);
  std::fputc('\n', stderr);
  DrawLive();
}

void Console::Out(const std::string& text) {
  if (resultsOnStderr_) {
    Line(text);
    return;
  }
  Document(text);
}

void Console::Document(const std::string& text) {
  ClearLive();
  std::fflush(stderr);
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) NoteOutputFailed(errno);
  DrawLive();
}

void Console::SetLiveLine(const std::string& text) {
  ClearLive();
  live_ = text;
  DrawLive();
}

void Console::FinishLiveLine() {
  if (liveShown_ && errTty_) std::fputc('\n', stderr);
  liveShown_ = false;
  live_.clear();
  std::fflush(stderr);
}

std::string Console::Prompt(const std::string& question, bool* ok) {
  ClearLive();
  std::fputs(question.c_str(), stderr);
  std::fflush(stderr);
  std::string line;
  *ok = static_cast<bool>(std::getline(std::cin, line));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  DrawLive();
  return line;
}

std::string PlainText(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\t') {
      out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
  return out;
}

}  // namespace dwcli
