// Drawing progress and status on a terminal.
#include "terminal/progress.h"

#include <algorithm>
#include <cstdio>

#include "terminal/console.h"

namespace dwcli {
TerminalProgress::TerminalProgress(std::string label) : ProgressModel(std::move(label)) {}

TerminalProgress::~TerminalProgress() { Finish(); }

void TerminalProgress::Finish() {
  if (finished_) return;
  // A log ends with the last state, so that it shows how far the work came.
  if (shown_ && !Console::Get().drawsInPlace() && lastPercent_ != Percent()) Show(true);
  finished_ = true;
  if (shown_ && !Console::Get().quiet() && Console::Get().drawsInPlace())
    Console::Get().FinishLiveLine();
}

int TerminalProgress::Percent() const { return static_cast<int>(State().fraction * 100.0); }

void TerminalProgress::Show(bool force) {
  Console& console = Console::Get();
  if (console.quiet() || finished_) return;
  const std::int64_t now = dwjobs::ProgressClockMs();
  if (!shown_) {
    shown_ = true;
    lastLineMs_ = now;
  }
  const dwjobs::ProgressState state = State();
  const int percent = Percent();

  std::string line = state.phase.empty() ? "" : state.phase + " ";
  char pct[16];
  std::snprintf(pct, sizeof pct, " %3d%%", percent);
  std::string figures = pct;
  if (state.bytesPerSecond > 0.0) figures += "  " + dwjobs::RateText(state.bytesPerSecond);
  if (state.secondsLeft >= 0.0) figures += "  " + dwjobs::DurationText(state.secondsLeft) + " left";
  if (console.drawsInPlace()) {
    // The bar gives way on a narrow terminal, so that the figures stay on the row.
    int width = 30;
    if (const int columns = console.columns(); columns > 0)
      width = std::min(width, columns - 1 - static_cast<int>(line.size() + 2 + figures.size()));
    if (width >= 5) {
      const int filled = static_cast<int>(state.fraction * width);
      line += "[" + std::string(filled, '#') + std::string(width - filled, '-') + "]";
    }
  }
  line += figures;

  if (console.drawsInPlace()) {
    if (percent != lastPercent_ || force || now - lastLineMs_ >= 250) {
      console.SetLiveLine(line);
      lastPercent_ = percent;
      lastLineMs_ = now;
    }
  } else if (force || lastPercent_ < 0 ||
             percent / kLogStepPercent != lastPercent_ / kLogStepPercent ||
             (now - lastLineMs_ >= kLogIntervalMs && percent != lastPercent_)) {
    // A log gets the first state, a line at every 5 % and one every few seconds between.
    console.Line(line);
    lastPercent_ = percent;
    lastLineMs_ = now;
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
