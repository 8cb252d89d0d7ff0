// The progress model (see progress.h).
#include "dwjobs/progress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace dwjobs {

std::int64_t ProgressClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string RateText(double bytesPerSecond) {
  char text[32];
  if (bytesPerSecond >= 1024.0 * 1024.0)
    std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / (1024.0 * 1024.0));
  else
    std::snprintf(text, sizeof text, "%.0f KB/s", bytesPerSecond / 1024.0);
  return text;
}

std::string DurationText(double seconds) {
  const long s = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

ProgressModel::ProgressModel(std::string phase) : phase_(std::move(phase)) {}

ProgressState ProgressModel::State() const {
  ProgressState state;
  state.phase = phase_;
  const int span = upper_ - lower_;
  state.fraction = span > 0 ? static_cast<double>(pos_ - lower_) / span : 0.0;
  state.bytes = static_cast<std::uint64_t>(state.fraction * static_cast<double>(workBytes_));
  const double elapsed = started_ ? (ProgressClockMs() - startMs_) / 1000.0 : 0.0;
  // Too early a rate says nothing.
  if (elapsed > 0.2 && state.fraction > 0.0) {
    if (workBytes_ != 0) state.bytesPerSecond = state.bytes / elapsed;
    if (state.fraction < 1.0) state.secondsLeft = elapsed * (1.0 - state.fraction) / state.fraction;
  }
  return state;
}

int ProgressModel::Clamp(int pos) const {
  return std::clamp(pos, std::min(lower_, upper_), std::max(lower_, upper_));
}

void ProgressModel::Moved() {
  if (!started_) {
    started_ = true;
    startMs_ = ProgressClockMs();
  }
  Changed();
}

void ProgressModel::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  pos_ = Clamp(pos_);
  Moved();
}

int ProgressModel::SetPos(int pos) {
  const int old = pos_;
  pos_ = Clamp(pos);
  Moved();
  return old;
}

int ProgressModel::SetStep(int step) {
  const int old = step_;
  step_ = step;
  return old;
}

int ProgressModel::StepIt() {
  const int old = pos_;
  pos_ += step_;
  // The old control wrapped to the start when stepping past the end.
  if (pos_ > upper_) pos_ = lower_ + (pos_ - upper_);
  pos_ = Clamp(pos_);
  Moved();
  return old;
}

int ProgressModel::OffsetPos(int offset) { return SetPos(pos_ + offset); }

}  // namespace dwjobs
