// The drive buffer and burn speed model.
#include "device/buffer_model.h"

#include <cmath>

#include "dwhost/clock.h"

namespace dwemu::detail {

BufferModel::BufferModel(std::uint32_t capacityBlocks, SpeedModel model, double factor)
    : capacity_(capacityBlocks == 0 ? 1 : capacityBlocks),
      model_(model),
      factor_(factor > 0 ? factor : 1.0),
      lastTick_(dwhost::TickCount()) {}

void BufferModel::SetSpeed(std::uint8_t speedValue) {
  // Settles the time elapsed so far at the old rate before the speed changes.
  Update();
  // Zero is raised to 1 so that the divisions by RatePerMs() in Accept and Drain stay finite.
  speed_ = speedValue == 0 ? 1 : speedValue;
}

double BufferModel::RatePerMs() const {
  const double factor = model_ == SpeedModel::Factor ? factor_ : 1.0;
  return speed_ * 75.0 * factor / 1000.0;
}

bool BufferModel::Update() {
  const std::uint32_t now = dwhost::TickCount();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives
  // 32.
  const std::uint32_t elapsed = now - lastTick_;
  lastTick_ = now;
  if (Instant()) {
    level_ = 0;
    return false;
  }
  const double drained = elapsed * RatePerMs();
  // Half a block of slack: a host that hands over the next batch just as the last block of the
  // previous one is burnt keeps the stream going.
  if (streaming_ && level_ > 0 && drained > level_ + 0.5) dry_ = true;
  level_ = drained >= level_ ? 0 : level_ - drained;
  return dry_;
}

bool BufferModel::TakeUnderrun() {
  Update();
  const bool dry = dry_;
  dry_ = false;
  return dry;
}

std::uint32_t BufferModel::FreeBlocks() {
  Update();
  // A partly burnt block still takes a whole slot, so a level of 3.2 counts as 4 used.
  const auto used = static_cast<std::uint32_t>(std::ceil(level_));
  return used >= capacity_ ? 0 : capacity_ - used;
}

void BufferModel::Accept(std::uint32_t count) {
  if (Instant()) return;
  Update();
  const double room = capacity_;
  // With capacity 100, level 90 and count 25, the excess is 15 blocks; at speed 2 and factor 1
  // (0.15 blocks per ms) that waits about 100 ms.
  if (level_ + count > room) {
    const double excess = level_ + count - room;
    const auto wait = static_cast<std::uint32_t>(std::ceil(excess / RatePerMs()));
    dwhost::Sleep(wait);
    Update();
  }
  level_ += count;
}

void BufferModel::Drain() {
  if (!Instant()) {
    Update();
    if (level_ > 0) {
      dwhost::Sleep(static_cast<std::uint32_t>(std::ceil(level_ / RatePerMs())));
      Update();
    }
  }
  level_ = 0;
  streaming_ = false;
  // The rounded-up sleep can overshoot the level by more than half a block and set this flag;
  // clearing it also discards an under-run not yet taken.
  dry_ = false;
}

void BufferModel::BeginStream() {
  // Runs before streaming_ is set, so idle time before the stream cannot count as an under-run.
  Update();
  streaming_ = true;
  dry_ = false;
}

void BufferModel::EndStream() {
  Update();
  streaming_ = false;
  dry_ = false;
}

void BufferModel::Clear() {
  level_ = 0;
  streaming_ = false;
  dry_ = false;
  lastTick_ = dwhost::TickCount();
}

}  // namespace dwemu::detail
