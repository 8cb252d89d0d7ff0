// Drawing progress and status on a terminal.
#include "terminal/progress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "terminal/console.h"

namespace dwcli {
namespace {

// Real time, not the suite clock: a rate and a time left are for the person watching.
std::uint32_t NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string Rate(double bytesPerSecond) {
  char text[32];
  if (bytesPerSecond >= 1024.0 * 1024.0)
    std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / (1024.0 * 1024.0));
  else
    std::snprintf(text, sizeof text, "%.0f KB/s", bytesPerSecond / 1024.0);
  return text;
}

std::string Duration(double seconds) {
  long s = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

}  // namespace

TerminalProgress::TerminalProgress(std::string label) : label_(std::move(label)) {}

TerminalProgress::~TerminalProgress() { Finish(); }

void TerminalProgress::Finish() {
  if (finished_) return;
  finished_ = true;
  if (started_ && !Console::Get().quiet() && Console::Get().drawsInPlace())
    Console::Get().FinishLiveLine();
}

int TerminalProgress::Clamp(int pos) const {
  return std::clamp(pos, std::min(lower_, upper_), std::max(lower_, upper_));
}

void TerminalProgress::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  pos_ = Clamp(pos_);
  Show(false);
}

int TerminalProgress::SetPos(int pos) {
  int old = pos_;
  pos_ = Clamp(pos);
  Show(false);
  return old;
}

int TerminalProgress::SetStep(int step) {
  int old = step_;
  step_ = step;
  return old;
}

int TerminalProgress::StepIt() {
  int old = pos_;
  pos_ += step_;
  // The old control wrapped to the start when stepping past the end.
  if (pos_ > upper_) pos_ = lower_ + (pos_ - upper_);
  pos_ = Clamp(pos_);
  Show(false);
  return old;
}

int TerminalProgress::OffsetPos(int offset) {
  int old = pos_;
  pos_ = Clamp(pos_ + offset);
  Show(false);
  return old;
}

void TerminalProgress::Show(bool force) {
  Console& console = Console::Get();
  if (console.quiet() || finished_) return;
  const std::uint32_t now = NowMs();
  if (!started_) {
    started_ = true;
    startTick_ = now;
    lastLineTick_ = now;
  }
  const int span = upper_ - lower_;
  const double fraction = span > 0 ? static_cast<double>(pos_ - lower_) / span : 0.0;
  const int percent = static_cast<int>(fraction * 100.0);
  const double elapsed = (now - startTick_) / 1000.0;

  std::string line = label_.empty() ? "" : label_ + " ";
  char pct[16];
  std::snprintf(pct, sizeof pct, " %3d%%", percent);
  std::string figures = pct;
  if (elapsed > 0.2 && fraction > 0.0) {
    if (workBytes_) figures += "  " + Rate(fraction * static_cast<double>(workBytes_) / elapsed);
    if (fraction < 1.0) figures += "  " + Duration(elapsed * (1.0 - fraction) / fraction) + " left";
  }
  if (console.drawsInPlace()) {
    // The bar gives way on a narrow terminal, so that the figures stay on the row.
    int width = 30;
    if (const int columns = console.columns(); columns > 0)
      width = std::min(width, columns - 1 - static_cast<int>(line.size() + 2 + figures.size()));
    if (width >= 5) {
      const int filled = static_cast<int>(fraction * width);
      line += "[" + std::string(filled, '#') + std::string(width - filled, '-') + "]";
    }
  }
  line += figures;

  if (console.drawsInPlace()) {
    if (percent != lastPercent_ || force || now - lastLineTick_ >= 250) {
      console.SetLiveLine(line);
      lastPercent_ = percent;
      lastLineTick_ = now;
    }
  } else if (force || (now - lastLineTick_ >= 1000 && percent != lastPercent_)) {
    console.Line(line);
    lastPercent_ = percent;
    lastLineTick_ = now;
  }
}

void TerminalStatus::SetWindowText(const std::string& text) {
  MemoryEdit::SetWindowText(text);
  ShowIfChanged();
}

void TerminalStatus::ReplaceSel(const std::string& text) {
  MemoryEdit::ReplaceSel(text);
  ShowIfChanged();
}

void TerminalStatus::ShowIfChanged() {
  const std::string text = GetWindowText();
  if (text == shown_ || text.empty()) return;
  shown_ = text;
  if (!Console::Get().quiet()) Console::Get().Line(prefix_ + PlainText(text));
}

}  // namespace dwcli
