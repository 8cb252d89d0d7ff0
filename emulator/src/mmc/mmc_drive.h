// The emulated MMC writer: a generic MMC-5 CD-R/RW writer on the same medium, drive folder,
// faults and buffer model as model 1. Execute checks the CDB against one command table (length,
// data direction, readiness) and hands it to a handler; handlers live in files by command group:
// unit control, configuration, mode pages, disc information, reading, writing, the cue sheet.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/buffer_model.h"
#include "device/drive_state.h"
#include "device/drive_bay.h"
#include "device/request.h"
#include "medium/track_control.h"
#include "mmc/mmc_cdb.h"
#include "mmc/mmc_sense.h"

namespace dwemu::detail::mmc {

// The largest transfer one command may move, as the bridge advertises it.
inline constexpr std::size_t kMaxTransfer = kMaxTransferLength;
// Speeds in kB/s: 1x is 176.4 kB/s (75 blocks of 2352 bytes a second).
inline constexpr std::uint32_t kOneX = 176;
inline constexpr std::uint32_t kMaxReadSpeed = 52 * 1764 / 10;
inline constexpr std::uint32_t kMaxWriteSpeed = 48 * 1764 / 10;
// The write speeds offered, in multiples of 1x, fastest first.
inline constexpr std::uint32_t kWriteSpeedsX[] = {48, 40, 32, 24, 16, 8, 4};
inline constexpr std::uint16_t SpeedOf(std::uint32_t times) {
  return static_cast<std::uint16_t>(times * 1764 / 10);
}

// Mode page 0x05 as the drive starts with it: track at once, Mode 1 data.
std::vector<std::uint8_t> DefaultWritePage();

enum class DataDir : std::uint8_t { None, In, Out };

// One segment of a disc-at-once stream: from `start` on, blocks have this data form until the
// next segment.
struct CueSegment {
  std::int32_t start = 0;
  int track = 0;  // 0: lead-in, 0xAA: lead-out
  int index = 0;
  std::uint8_t control = 0;
  std::uint8_t form = 0;    // main data form (bits 5-0) of the cue sheet entry
  bool subChannel = false;  // 96 bytes of sub-channel follow the main data
};

struct CueTrack {
  int number = 0;
  TrackMode mode = TrackMode::Audio;
  std::uint8_t control = 0;
  std::int32_t pregapStart = 0;
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::vector<std::int32_t> indexes;  // index 2 on
  std::string isrc;
};

struct CuePlan {
  bool active = false;
  std::vector<CueSegment> segments;
  std::vector<CueTrack> tracks;
  std::string catalog;
  bool leadInText = false;      // the lead-in carries CD-TEXT the host writes
  std::int32_t firstBlock = 0;  // first program-area block of the stream (a pre-gap)
  std::int32_t leadOut = 0;
  std::optional<std::int32_t> position;  // next block the host writes; none before the first
  std::size_t current = 0;  // index of the track being written; tracks.size() before the first
  std::vector<std::uint8_t> textPacks;
  bool textComplete = false;
};

// A raw recording (write type 3): the host sends whole sectors with their sub-channel; tracks and
// index points come from the Q of each block. A pre-gap is held until its track's index 1 shows
// where the track starts.
struct RawStream {
  std::optional<std::int32_t> position;
  int track = 0;       // the track whose blocks come now; 0 before the first
  bool begun = false;  // that track is on the medium (its index 1 was seen)
  TrackMode mode = TrackMode::Audio;
  std::uint8_t control = 0;
  std::int32_t pregapStart = 0;
  std::vector<std::uint8_t> pregap;  // user blocks of the pre-gap so far
  std::vector<std::int32_t> indexes;
  bool leadOut = false;
};

class MmcDrive final : public DriveBay {
 public:
  MmcDrive(const DeviceSpec& spec, std::string canonicalDir);
  ~MmcDrive() override;

  ScsiResult Execute(const ScsiCommand& command) override;
  DeviceKind Kind() const override { return DeviceKind::MmcWriter; }
  std::uint8_t PeripheralType() const override { return 5; }

  bool AddFault(const Fault& fault, std::string* error) override;
  void ClearFaults() override;
  bool CurrentInfo(MediumInfo* info) override;

 private:
  using Handler = Reply (MmcDrive::*)(const Request&);
  struct CommandEntry {
    std::uint8_t opcode;
    std::uint8_t length;  // CDB bytes
    DataDir dir;
    bool needsMedium;
    Handler handler;
  };
  static const CommandEntry* FindCommand(std::uint8_t opcode);
  void AddFaultLocked(const Fault& fault);

  // ---- frame (mmc_drive.cpp) ----
  void LoadDriveState() override;
  bool SaveDriveState(std::string* error) override;
  bool AttachMedium(const std::string& dir, std::string* error) override;
  void MediumChanged() override;
  void MediumGone() override { mediaEvent_ = 3; }
  void DropRecordingState() override;
  bool CheckReady(Reply* reply);
  bool ApplyFaults(std::uint8_t opcode, Reply* reply);
  void ApplySwaps(std::uint8_t opcode);
  bool Busy(Sense* sense);
  void StartBusy(const Sense& sense, std::uint32_t blocks);
  std::vector<std::uint8_t> SenseBytes(const Sense& s) const;

  // Answers: the bytes a command returns, cut at the allocation length; a buffer too short for
  // them is a data phase error. Parameters: the host must give at least `length` bytes.
  Reply In(const Request& request, const void* bytes, std::size_t size, std::size_t allocation);
  Reply In(const Request& request, const std::vector<std::uint8_t>& bytes, std::size_t allocation) {
    return In(request, bytes.data(), bytes.size(), allocation);
  }
  static bool ParametersFit(const Request& request, std::size_t length, Reply* failure);

  const MediumInfo& Info() const { return medium_->Info(); }
  bool IsPressed() const { return medium_ && Info().kind == MediumKind::Pressed; }
  std::uint16_t CurrentProfile() const;
  std::int32_t AtipLeadIn() const;
  std::int32_t InvisibleTrackStart() const;  // where the next track's user data starts
  std::int32_t LastRecordedBlock() const;

  // ---- unit control (unit_commands.cpp) ----
  Reply TestUnitReady(const Request&);
  Reply RequestSense(const Request&);
  Reply Inquiry(const Request&);
  Reply StartStopUnit(const Request&);
  Reply PreventAllow(const Request&);
  Reply GetEventStatus(const Request&);
  Reply MechanismStatus(const Request&);
  // ---- configuration (configuration_commands.cpp) ----
  Reply GetConfiguration(const Request&);
  // ---- mode pages (mode_commands.cpp) ----
  Reply ModeSense6(const Request&);
  Reply ModeSense10(const Request&);
  Reply ModeSelect6(const Request&);
  Reply ModeSelect10(const Request&);
  Reply ModeSense(const Request&, bool ten, std::size_t allocation);
  Reply ModeSelect(const Request&, bool ten, std::size_t length);
  std::vector<std::uint8_t> Page(std::uint8_t code, std::uint8_t control) const;
  // ---- disc and track information (info_commands.cpp) ----
  Reply ReadDiscInformation(const Request&);
  Reply ReadTrackInformation(const Request&);
  Reply ReadTocPmaAtip(const Request&);
  Reply ReadCapacity(const Request&);
  Reply ReadFormatCapacities(const Request&);
  Reply ReadBufferCapacity(const Request&);
  Reply SetCdSpeed(const Request&);
  Reply GetPerformance(const Request&);
  std::vector<std::uint8_t> Toc(bool msf, int from, Sense* failure) const;
  std::vector<std::uint8_t> FullToc() const;
  std::vector<std::uint8_t> Pma() const;
  std::vector<std::uint8_t> Atip() const;
  // ---- reading and audio (read_commands.cpp) ----
  Reply Read10(const Request&);
  Reply Read12(const Request&);
  Reply ReadCd(const Request&);
  Reply ReadCdMsf(const Request&);
  Reply ReadSubChannel(const Request&);
  Reply Seek(const Request&);
  Reply PlayAudio10(const Request&);
  Reply PlayAudio12(const Request&);
  Reply PlayAudioMsf(const Request&);
  Reply PauseResume(const Request&);
  Reply ReadUserData(const Request&, std::int32_t lba, std::uint32_t count);
  Reply ReadCdBlocks(const Request&, std::int32_t lba, std::uint32_t count, std::uint8_t type,
                     std::uint8_t fields, std::uint8_t sub);
  bool BlockContent(std::int32_t lba, std::uint8_t raw[2352], TrackMode* mode, Sense* failure);
  void QSubChannel(std::int32_t lba, std::uint8_t q[12]) const;
  Reply StartPlay(std::int32_t start, std::int32_t end);
  void UpdatePlay();
  // ---- writing (write_commands.cpp) ----
  Reply Write10(const Request&);
  Reply Write12(const Request&);
  Reply Write(const Request&, std::int32_t lba, std::uint32_t count);
  Reply WriteIncremental(const Request&, std::int32_t lba, std::uint32_t count);
  Reply StoreBlocks(const std::uint8_t* data, std::uint32_t count);
  Reply SynchronizeCache(const Request&);
  Reply CloseTrackSession(const Request&);
  Reply CloseOpenTrack();
  Reply CloseSession(bool finalize);
  Reply ReserveTrack(const Request&);
  Reply Blank(const Request&);
  Reply SendOpcInformation(const Request&);
  void EnterWriteMode();
  bool Finalizing() const;  // page 5 asks for no further session
  // ---- disc-at-once (cue_sheet_commands.cpp) ----
  Reply SendCueSheet(const Request&);
  Reply WriteCueStream(const Request&, std::int32_t lba, std::uint32_t count);
  Reply FinishCueStream();
  // ---- raw writing (raw_write_commands.cpp) ----
  Reply WriteRaw(const Request&, std::int32_t lba, std::uint32_t count);
  Reply RawBlock(std::int32_t lba, const std::uint8_t* sector, const std::uint8_t q[12]);
  Reply FinishRaw();

  friend struct CommandTable;

  bool unitAttention_ = false;
  bool loading_ = false;
  std::uint32_t readyAtTick_ = 0;
  std::uint8_t mediaEvent_ = 0;  // GET EVENT STATUS: 0 none, 2 new medium, 3 medium removed

  Sense lastSense_;
  bool haveLastSense_ = false;
  std::optional<Sense> busySense_;  // a close or blank running with the immediate bit
  std::uint32_t busyUntilTick_ = 0;
  std::uint32_t busyStartTick_ = 0;

  // Mode pages as their bytes (page code and length included).
  std::vector<std::uint8_t> recoveryPage_;
  std::vector<std::uint8_t> writePage_;
  std::vector<std::uint8_t> controlPage_;
  std::uint32_t readSpeed_ = kMaxReadSpeed;
  std::uint32_t writeSpeed_ = kMaxWriteSpeed;

  BufferModel buffer_;
  bool broken_ = false;  // the stream under-ran; the track cannot be continued
  std::uint32_t reservedLength_ = 0;
  CuePlan cue_;
  std::optional<RawStream> raw_;
  std::uint64_t blocksWritten_ = 0;

  std::uint8_t audioStatus_ = 0x15;
  std::int32_t playStart_ = 0, playEnd_ = 0, playPosition_ = 0;
  std::uint32_t playTick_ = 0;
  std::int32_t headPosition_ = 0;

  struct ActiveFault {
    Fault fault;
    std::uint32_t seen = 0;
    std::uint32_t startTick = 0;
    std::uint64_t startBlock = 0;
    bool done = false;
  };
  std::vector<ActiveFault> faults_;
};

}  // namespace dwemu::detail::mmc
