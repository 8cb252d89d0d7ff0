// Unit control: readiness, identity, tray, medium lock, reservation, sense, the drive buffer.
#include <cstring>

#include "device/bytes.h"
#include "device/drive.h"
#include "dwhost/clock.h"

namespace dwemu::detail {
namespace {

// INQUIRY answers: 36 standard bytes and 20 vendor-specific ones.
struct InquiryIdentity {
  const char* vendor;          // 8 characters
  const char* product;         // 16 characters
  const char* revision;        // 4 characters
  const char* vendorSpecific;  // 20 characters
};
constexpr InquiryIdentity kRecorderIdentity{"KESTROVA", "KXR7100         ", "1.06",
                                            "1996/04/22 KX71 R106"};
constexpr InquiryIdentity kReaderIdentity{"DWRIGHT ", "VIRTUAL CD-ROM  ", "1.00",
                                          "                    "};
constexpr std::size_t kInquiryLength = 56;

}  // namespace

Reply EmulatedDrive::TestUnitReady(const Request&) {
  Reply reply;
  CheckReady(&reply);
  return reply;
}

// REZERO UNIT; with vendor bit 6 of the control byte it also returns the medium to the state it
// had before a test recording: the simulated tracks and sessions are dropped.
Reply EmulatedDrive::RezeroUnit(const Request& request) {
  headPosition_ = 0;
  if (request.cdb[5] & 0x40) {
    DropRecordingState();
    if (spec_.speed != SpeedModel::Instant) {
      const double factor =
          spec_.speed == SpeedModel::Factor && spec_.speedFactor > 0 ? spec_.speedFactor : 1.0;
      loading_ = true;
      readyAtTick_ = dwhost::TickCount() + static_cast<std::uint32_t>(kResetDelayMs / factor);
    }
  }
  return Reply();
}

Reply EmulatedDrive::StartStopUnit(const Request& request) {
  const bool start = request.cdb[4] & 0x01;
  const bool loadEject = request.cdb[4] & 0x02;
  std::string error;
  if (!loadEject) {
    if (!start) audioStatus_ = kAudioNone;
    if (start) {
      Reply reply;
      if (!CheckReady(&reply)) return reply;
    }
    return Reply();
  }
  if (!start) {
    // Eject: the medium stays on the open tray; a test recording's state goes with it.
    if (preventRemoval_) return Reply::Check(sense::kRemovalPrevented);
    DropRecordingState();
    trayOpen_ = true;
    SaveDriveState(&error);
    return Reply();
  }
  // Load: the tray closes with whatever lies on it.
  if (trayOpen_) {
    trayOpen_ = false;
    MediumChanged();
    SaveDriveState(&error);
  }
  if (!medium_) return Reply::Check(sense::kNoMediumTrayClosed);
  return Reply();
}

Reply EmulatedDrive::PreventAllow(const Request& request) {
  preventRemoval_ = request.cdb[4] & 0x01;
  std::string error;
  SaveDriveState(&error);
  return Reply();
}

Reply EmulatedDrive::ReserveRelease(const Request&) { return Reply(); }

// Vendor command 5F: after a recording broke off (buffer under-run), the drive closes the
// damaged track named in byte 5 so the disc stays usable for further tracks.
Reply EmulatedDrive::Recover(const Request& request) {
  const int track = request.cdb[5];
  const TrackRecord* open = medium_->OpenTrack();
  if (open) {
    if (open->number != track) return Reply::Check(sense::kInvalidField);
    Reply reply = CloseOpenTrack();
    if (reply.status != kStatusGood) return reply;
  }
  underrun_ = false;
  setup_ = TrackSetup();
  buffer_.Clear();
  return Reply();
}

Reply EmulatedDrive::FreeBuffer(const Request& request) {
  std::uint8_t answer[2];
  PutBe16(answer, buffer_.FreeBlocks());
  return DataIn(request, answer, sizeof answer, sizeof answer);
}

Reply EmulatedDrive::RequestSense(const Request& request) {
  Sense current;
  if (haveLastSense_) {
    current = lastSense_;
  } else if (!inUse_) {
    Reply reply;
    if (!CheckReady(&reply) && reply.status == kStatusCheckCondition) current = reply.sense;
  } else {
    current = sense::kInUse;
  }
  haveLastSense_ = false;
  const std::vector<std::uint8_t> bytes = FixedSense(current);
  Reply reply = DataIn(request, bytes, request.cdb[4] == 0 ? 4 : request.cdb[4]);
  return reply;
}

Reply EmulatedDrive::Inquiry(const Request& request) {
  if (request.cdb[1] & 0x01)
    return Reply::Check(sense::kInvalidField);  // no vital product data pages
  const InquiryIdentity& id =
      spec_.kind == DeviceKind::Recorder ? kRecorderIdentity : kReaderIdentity;
  std::uint8_t answer[kInquiryLength] = {};
  answer[0] = spec_.deviceType & 0x1F;
  answer[1] = 0x80;  // removable medium
  answer[2] = 0x02;  // SCSI-2
  answer[3] = 0x02;  // response data format
  answer[4] = kInquiryLength - 5;
  std::memcpy(answer + 8, id.vendor, 8);
  std::memcpy(answer + 16, id.product, 16);
  std::memcpy(answer + 32, id.revision, 4);
  std::memcpy(answer + 36, id.vendorSpecific, 20);
  return DataIn(request, answer, sizeof answer, request.cdb[4]);
}

}  // namespace dwemu::detail
