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

std::string SpeedText(double bytesPerSecond, unsigned blockBytes) {
  constexpr double kBlocksPerSecond = 75.0;
  char text[32];
  std::snprintf(text, sizeof text, "%.1fx", bytesPerSecond / (kBlocksPerSecond * blockBytes));
  return text;
}

ProgressModel::ProgressModel(std::string phase) : phase_(std::move(phase)) {}

ProgressState ProgressModel::State() const {
  ProgressState state;
  state.phase = phase_;
  const int span = upper_ - lower_;
  state.fraction = span > 0 ? static_cast<double>(pos_ - lower_) / span : 0.0;
  state.bytes = static_cast<std::uint64_t>(state.fraction * static_cast<double>(workBytes_));
  if (samples_.size() < 2 || span <= 0) return state;
  // Up to now, not to the last movement: work that stalls shows a falling rate.
  const std::int64_t watched = NowMs() - samples_.front().ms;
  const int moved = samples_.back().pos - samples_.front().pos;
  if (watched < kRateMinimumMs || moved <= 0) return state;
  const double fractionPerSecond = static_cast<double>(moved) / span / (watched / 1000.0);
  if (workBytes_ != 0) state.bytesPerSecond = fractionPerSecond * static_cast<double>(workBytes_);
  if (state.fraction < 1.0) state.secondsLeft = (1.0 - state.fraction) / fractionPerSecond;
  return state;
}

std::int64_t ProgressModel::NowMs() const { return ProgressClockMs(); }

int ProgressModel::Clamp(int pos) const {
  return std::clamp(pos, std::min(lower_, upper_), std::max(lower_, upper_));
}

void ProgressModel::Moved() {
  const std::int64_t now = NowMs();
  if (!anchored_ || (!samples_.empty() && pos_ < samples_.back().pos)) {
    // The position the work starts from (again, when a new pass goes back over the range).
    anchored_ = true;
    anchorPos_ = pos_;
    samples_.clear();
  } else if (samples_.empty() ? pos_ != anchorPos_ : pos_ != samples_.back().pos) {
    // Measured from the first movement on: the time before it (a lead-in, a drive that
    // spins up) says nothing about the rate.
    samples_.push_back({now, pos_});
    while (samples_.size() > 2 && samples_[1].ms <= now - kRateWindowMs) samples_.pop_front();
  }
  Changed();
}

void ProgressModel::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  pos_ = Clamp(pos_);
  anchored_ = false;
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
