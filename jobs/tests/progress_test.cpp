// The progress model keeps the old control's rules and tells the front ends how far the work is.
#include <gtest/gtest.h>

#include "dwjobs/progress.h"

namespace {

class Counting : public dwjobs::ProgressModel {
 public:
  using ProgressModel::ProgressModel;
  int changes = 0;

 protected:
  void Changed() override { ++changes; }
};

TEST(ProgressModel, PositionsAreClampedAndAStepPastTheEndWraps) {
  Counting model("writing");
  model.SetRange(0, 10);
  model.SetStep(4);
  EXPECT_EQ(model.SetPos(25), 0);
  EXPECT_EQ(model.GetPos(), 10);
  model.SetPos(8);
  model.StepIt();  // 12 wraps to 2
  EXPECT_EQ(model.GetPos(), 2);
  model.OffsetPos(-5);
  EXPECT_EQ(model.GetPos(), 0);
  EXPECT_EQ(model.changes, 5);
}

TEST(ProgressModel, TheStateGivesFractionBytesAndPhase) {
  Counting model("testing");
  model.SetWorkBytes(1000);
  model.SetRange(100, 300);
  model.SetPos(150);
  const dwjobs::ProgressState state = model.State();
  EXPECT_DOUBLE_EQ(state.fraction, 0.25);
  EXPECT_EQ(state.bytes, 250u);
  EXPECT_EQ(state.phase, "testing");
  EXPECT_LT(state.secondsLeft, 0.0);  // too early to tell
  EXPECT_EQ(dwjobs::RateText(1.5 * 1024 * 1024), "1.5 MB/s");
  EXPECT_EQ(dwjobs::DurationText(125), "2:05");
}

// A clock the test moves by hand.
class Clocked : public dwjobs::ProgressModel {
 public:
  using ProgressModel::ProgressModel;
  std::int64_t now = 0;

 protected:
  std::int64_t NowMs() const override { return now; }
};

// A burn of about ten seconds after a lead-in of thirty: the first figures speak of the ten
// seconds, not of hours (the average since the start gave "48:59 left" for a short burn).
TEST(ProgressModel, RateAndTimeLeftComeFromWhatWasReallyMoved) {
  Clocked model("writing");
  model.SetWorkBytes(100 * 2048);
  model.SetRange(0, 100);
  model.now = 30000;  // the lead-in: nothing moves
  model.SetPos(1);
  EXPECT_LT(model.State().secondsLeft, 0.0);  // one movement tells no rate
  for (int pos = 2; pos <= 10; ++pos) {
    model.now += 100;
    model.SetPos(pos);
  }
  dwjobs::ProgressState state = model.State();
  EXPECT_NEAR(state.secondsLeft, 9.0, 0.5);
  EXPECT_NEAR(state.bytesPerSecond, 10 * 2048, 500);

  // The work stalls: the rate falls as the time goes by, the time left grows.
  model.now += 9000;
  state = model.State();
  EXPECT_GT(state.secondsLeft, 60.0);
  // It picks up again: once the stall is out of the window, the speed of now counts alone.
  for (int pos = 11; pos <= 95; ++pos) {
    model.now += 100;
    model.SetPos(pos);
  }
  EXPECT_NEAR(model.State().secondsLeft, 0.5, 0.1);
  model.SetPos(100);
  EXPECT_LT(model.State().secondsLeft, 0.0);  // done: nothing left to tell
}

// A second pass over the same range measures afresh.
TEST(ProgressModel, APassThatStartsAgainMeasuresAfresh) {
  Clocked model("testing");
  model.SetRange(0, 100);
  for (int pos = 1; pos <= 50; ++pos) {
    model.now += 1000;
    model.SetPos(pos);
  }
  EXPECT_NEAR(model.State().secondsLeft, 50.0, 1.0);
  model.SetPos(0);
  for (int pos = 1; pos <= 50; ++pos) {
    model.now += 20;
    model.SetPos(pos);
  }
  EXPECT_NEAR(model.State().secondsLeft, 1.0, 0.05);
}

TEST(ProgressModel, SpeedIsToldAgainstASingleSpeedDrive) {
  EXPECT_EQ(dwjobs::SpeedText(4 * 75 * 2048.0), "4.0x");
  EXPECT_EQ(dwjobs::SpeedText(75 * 2352.0, 2352), "1.0x");
  EXPECT_EQ(dwjobs::SpeedText(100 * 2048.0), "1.3x");
}

}  // namespace
