// The recorder's data buffer: it fills as the host writes and empties as the drive burns at the
// selected speed. With the instant speed model it empties at once, so it never runs dry and the
// free count stays at its maximum. Times come from the host clock, so a scaled clock speeds the
// model up along with everything else.
#pragma once

#include <cstdint>

#include "dwemu/device.h"

namespace dwemu::detail {

class BufferModel {
 public:
  BufferModel(std::uint32_t capacityBlocks, SpeedModel model, double factor);

  std::uint32_t Capacity() const { return capacity_; }
  // Speed value of mode page 0x20: v x 75 blocks a second.
  void SetSpeed(std::uint8_t speedValue);
  bool Instant() const { return model_ == SpeedModel::Instant; }

  // Brings the level up to now; returns true when the buffer has run dry while a stream was
  // running (and the under-run was not yet taken).
  bool Update();
  // The under-run seen so far, cleared by taking it.
  bool TakeUnderrun();
  std::uint32_t FreeBlocks();
  // Takes count blocks in, waiting (on the host clock) for room as a real drive holds the
  // command until its buffer has space.
  void Accept(std::uint32_t count);
  // Waits until everything in the buffer is burnt, then ends the stream.
  void Drain();
  // Starts or ends the burning of a stream (a track or a disc-at-once session).
  void BeginStream();
  void EndStream();
  void Clear();
  bool Streaming() const { return streaming_; }

 private:
  double RatePerMs() const;

  std::uint32_t capacity_;
  SpeedModel model_;
  double factor_;
  std::uint8_t speed_ = 2;
  double level_ = 0;
  std::uint32_t lastTick_ = 0;
  bool streaming_ = false;
  bool dry_ = false;
};

}  // namespace dwemu::detail
