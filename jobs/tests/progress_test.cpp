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

}  // namespace
