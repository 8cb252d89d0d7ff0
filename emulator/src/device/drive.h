// The emulated drive: the model-1 recorder and the plain CD-ROM reader share this class; the
// reader answers only its smaller command set. Execute decodes the raw CDB bytes, checks the
// drive's readiness and injected faults, and hands the command to one handler per operation
// code. Handlers live in files by command group (unit, mode, info, read, write).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/buffer_model.h"
#include "device/drive_state.h"
#include "device/drive_bay.h"
#include "device/request.h"
#include "device/sense_codes.h"
#include "dwemu/device.h"
#include "dwemu/faults.h"
#include "dwemu/medium.h"

namespace dwemu::detail {

inline constexpr std::uint32_t kResetDelayMs = 2000;  // medium reset after a test recording

// Mode parameters the drive keeps (pages 0x01, 0x0E, 0x20, 0x22, 0x23, 0x24 and the block
// descriptor). They are not saved: a drive starts with its defaults when it is opened.
struct ModeState {
  std::uint8_t recoveryFlags = 0x00;
  std::uint8_t readRetries = 0x05;
  std::uint8_t audioControl[16] = {0x0E, 0x0E, 0x04, 0,    0, 0, 0, 0,
                                   0x01, 0xFF, 0x02, 0xFF, 0, 0, 0, 0};
  std::uint8_t speed = 2;
  std::uint8_t speedByte3 = 0;
  bool testWrite = false;
  std::uint8_t writeModeByte2 = 0;
  std::uint8_t discFormat = 0x00;
  std::uint8_t vendor22[20] = {0x22, 0x12};
  std::uint8_t density = 0x00;
  std::uint32_t blockLength = 2048;
};

// The track announced by the track set-up command (E2) and not yet opened by a write.
struct TrackSetup {
  bool valid = false;
  int number = 0;
  TrackMode mode = TrackMode::Mode1;
  std::uint8_t control = 0x4;
};

// A track reservation (E7): the next track is held for a given length.
struct Reservation {
  bool valid = false;
  int number = 0;
  std::uint32_t length = 0;
  std::uint8_t control = 0;
};

// A disc-at-once recording announced by a cue sheet (E6).
struct CueTrack {
  int number = 0;
  TrackMode mode = TrackMode::Mode1;
  std::uint8_t control = 0x4;
  std::int32_t pregapStart = 0;  // first block of the track's part of the stream
  std::int32_t start = 0;        // index 1
  std::int32_t end = 0;          // first block after the track
};

struct DiscAtOncePlan {
  bool active = false;
  std::uint8_t discFormat = 0;
  std::vector<CueTrack> tracks;
  std::int32_t position = 0;  // next block of the stream
  std::int32_t leadOut = 0;
  std::size_t current = 0;  // index of the track being written, tracks.size() before the first
};

enum AudioStatusCode : std::uint8_t {
  kAudioPlaying = 0x11,
  kAudioPaused = 0x12,
  kAudioCompleted = 0x13,
  kAudioError = 0x14,
  kAudioNone = 0x15,
};

class EmulatedDrive final : public DriveBay {
 public:
  explicit EmulatedDrive(const DeviceSpec& spec, std::string canonicalDir);
  ~EmulatedDrive() override;

  ScsiResult Execute(const ScsiCommand& command) override;
  DeviceKind Kind() const override { return spec_.kind; }
  std::uint8_t PeripheralType() const override { return spec_.deviceType; }

  // ---- management (dwemu/media.h) ----
  bool AddFault(const Fault& fault, std::string* error) override;
  void ClearFaults() override;
  bool CurrentInfo(MediumInfo* info) override;
  const std::string& CanonicalDir() const { return canonicalDir_; }

 private:
  using Handler = Reply (EmulatedDrive::*)(const Request&);
  struct CommandEntry {
    std::uint8_t opcode;
    std::uint8_t minLength;
    bool reader;     // also offered by the plain CD-ROM reader
    bool needsDisc;  // fails without a ready medium
    Handler handler;
    Direction data;  // the direction of the command's data (None: it moves no data)
  };
  static const CommandEntry* FindCommand(std::uint8_t opcode);
  bool AddFaultLocked(const Fault& fault, std::string* error);

  // Drive folder, lock and state.
  void LoadDriveState() override;
  bool SaveDriveState(std::string* error) override;
  bool AttachMedium(const std::string& dir, std::string* error) override;
  void MediumChanged() override;
  void DropRecordingState() override;

  // Readiness and faults.
  bool CheckReady(Reply* reply);
  bool ApplyFaults(std::uint8_t opcode, Reply* reply);
  void ApplySwaps(std::uint8_t opcode);
  Reply Finish(Reply reply);

  // Helpers shared by handlers.
  Reply DataIn(const Request& request, const std::uint8_t* bytes, std::size_t size,
               std::size_t allocation);
  Reply DataIn(const Request& request, const std::vector<std::uint8_t>& bytes,
               std::size_t allocation) {
    return DataIn(request, bytes.data(), bytes.size(), allocation);
  }
  const MediumInfo& Info() const { return medium_->Info(); }
  bool DiscReady() const { return medium_ && !trayOpen_; }
  bool IsPressed() const { return medium_ && medium_->Info().kind == MediumKind::Pressed; }
  std::uint8_t DiscFormatOf(const MediumInfo& info) const;
  std::int32_t LastReadableBlock() const;
  void UpdatePlay();
  std::int32_t ExternalNextWritable() const;

  // Reading.
  Reply ReadBlocks(const Request& request, std::int32_t lba, std::uint32_t count,
                   std::uint8_t density, std::uint32_t blockLength);
  bool FormatBlock(std::int32_t lba, std::uint8_t density, std::uint32_t blockLength,
                   std::uint8_t* out, Sense* failure);
  bool AudioBytes(std::int32_t lba, std::uint8_t* out, Sense* failure);
  std::uint32_t ReadStoredRun(std::int32_t lba, std::uint32_t count, std::uint8_t density,
                              std::uint32_t blockLength, std::uint8_t* out);
  Reply ReadAudio(const Request& request, std::int32_t lba, std::uint32_t count);
  Reply StartPlay(std::int32_t start, std::int32_t end);

  // Writing.
  Reply WriteTrackAtOnce(const Request& request, std::uint32_t count);
  Reply WriteDiscAtOnce(const Request& request, std::uint32_t count);
  Reply StoreBlocks(const std::uint8_t* data, std::uint32_t count, std::uint32_t blockSize);
  Reply CloseOpenTrack();
  Reply FinishDiscAtOnce(bool complete);
  void EnterWriteMode();

  // Handlers: unit control.
  Reply TestUnitReady(const Request&);
  Reply RezeroUnit(const Request&);
  Reply StartStopUnit(const Request&);
  Reply PreventAllow(const Request&);
  Reply ReserveRelease(const Request&);
  Reply Recover(const Request&);
  Reply FreeBuffer(const Request&);
  Reply RequestSense(const Request&);
  Reply Inquiry(const Request&);
  // Mode parameters.
  Reply ModeSense(const Request&);
  Reply ModeSelect(const Request&);
  // Disc and track information.
  Reply ReadToc(const Request&);
  Reply ReadCapacity(const Request&);
  Reply ReadSubChannel(const Request&);
  Reply VendorInformation(const Request&);
  // Reading and audio play.
  Reply Read6(const Request&);
  Reply Read10(const Request&);
  Reply ReadCdda(const Request&);
  Reply Seek(const Request&);
  Reply Verify(const Request&);
  Reply ReadBuffer(const Request&);
  Reply WriteBuffer(const Request&);
  Reply PlayAudio12(const Request&);
  Reply PlayMsf(const Request&);
  Reply PlayTrackRelative(const Request&);
  Reply PauseResume(const Request&);
  // Writing.
  Reply SetUpTrack(const Request&);
  Reply Write10(const Request&);
  Reply SynchronizeCache(const Request&);
  Reply CloseTrackSession(const Request&);
  Reply SendCueSheet(const Request&);
  Reply ReserveTrack(const Request&);

  friend struct CommandTable;

  bool unitAttention_ = false;
  std::uint32_t readyAtTick_ = 0;  // loading or reset until this tick
  bool loading_ = false;

  Sense lastSense_;
  bool haveLastSense_ = false;

  ModeState mode_;
  BufferModel buffer_;
  std::vector<std::uint8_t> bufferBytes_;  // what READ BUFFER and WRITE BUFFER see
  TrackSetup setup_;
  Reservation reservation_;
  DiscAtOncePlan dao_;
  bool underrun_ = false;  // the stream broke; writes fail until recovered
  std::uint64_t blocksWritten_ = 0;

  // Audio play.
  std::uint8_t audioStatus_ = kAudioNone;
  std::int32_t playStart_ = 0;
  std::int32_t playEnd_ = 0;
  std::int32_t playPosition_ = 0;
  std::uint32_t playTick_ = 0;
  std::int32_t headPosition_ = 0;

  // Faults.
  struct ActiveFault {
    Fault fault;
    std::uint32_t seen = 0;  // matching commands so far
    std::uint32_t startTick = 0;
    std::uint64_t startBlock = 0;
    bool done = false;
  };
  std::vector<ActiveFault> faults_;
  std::vector<int> jitter_;
  std::size_t jitterIndex_ = 0;
};

}  // namespace dwemu::detail
