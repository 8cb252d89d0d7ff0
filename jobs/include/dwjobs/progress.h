// One progress model for long work: the engine's callbacks move it as they move the old
// progress control, and each front end shows its state (fraction, bytes, rate, time left and
// the phase) in its own way: the terminal's bar line, the program's progress bars.
//
// The rate and the time left come from what was really moved in the last few seconds, never
// from the time since the range was set: a recording spends seconds on its lead-in before the
// first block moves, and an average over that time promised hours for a burn of seconds.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "dwhost/controls.h"
#include "dwjobs/export.h"

namespace dwjobs {

struct ProgressState {
  double fraction = 0.0;        // 0 to 1
  std::uint64_t bytes = 0;      // of the work's bytes, done so far (0 when not known)
  double bytesPerSecond = 0.0;  // 0 until it can be told (or when the work has no bytes)
  double secondsLeft = -1.0;    // negative until it can be told
  std::string phase;            // "writing", "testing", ...
};

class DWJOBS_API ProgressModel : public CProgressCtrl {
 public:
  explicit ProgressModel(std::string phase = {});

  // The amount of data the whole range stands for, so that a rate can be told (0: none).
  void SetWorkBytes(std::uint64_t bytes) { workBytes_ = bytes; }
  void SetPhase(std::string phase) { phase_ = std::move(phase); }
  ProgressState State() const;
  int Lower() const { return lower_; }
  int Upper() const { return upper_; }

  // The old control's rules: positions clamped to the range, a step past the end wraps.
  void SetRange(int lower, int upper) override;
  int SetPos(int pos) override;
  int GetPos() const override { return pos_; }
  int SetStep(int step) override;
  int StepIt() override;
  int OffsetPos(int offset) override;

  // How far back the rate looks, and how long it must have watched before it tells anything.
  static constexpr std::int64_t kRateWindowMs = 8000;
  static constexpr std::int64_t kRateMinimumMs = 500;

 protected:
  // Called after every change of the range or the position.
  virtual void Changed() {}
  // The clock the rate is measured with (milliseconds); tests give their own.
  virtual std::int64_t NowMs() const;

 private:
  struct Sample {
    std::int64_t ms;
    int pos;
  };
  int Clamp(int pos) const;
  void Moved();

  std::string phase_;
  int lower_ = 0;
  int upper_ = 100;
  int pos_ = 0;
  int step_ = 10;
  std::uint64_t workBytes_ = 0;
  // The positions as they changed, from the first movement away from the anchor on; the oldest
  // one just before the window, so that the window is always spanned.
  bool anchored_ = false;
  int anchorPos_ = 0;
  std::deque<Sample> samples_;
};

// Real time, not the suite clock: a rate and a time left are for the person watching.
DWJOBS_API std::int64_t ProgressClockMs();

// "1.5 MB/s", "300 KB/s"; "2:05" (minutes:seconds).
DWJOBS_API std::string RateText(double bytesPerSecond);
DWJOBS_API std::string DurationText(double seconds);
// "4.0x": a rate against a single-speed CD drive, 75 blocks of `blockBytes` a second.
DWJOBS_API std::string SpeedText(double bytesPerSecond, unsigned blockBytes = 2048);

}  // namespace dwjobs
