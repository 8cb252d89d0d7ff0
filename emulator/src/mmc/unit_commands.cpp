// Unit control: TEST UNIT READY, REQUEST SENSE, INQUIRY, START STOP UNIT, PREVENT ALLOW MEDIUM
// REMOVAL, GET EVENT STATUS NOTIFICATION and MECHANISM STATUS.
#include <cstring>

#include "mmc/mmc_drive.h"

namespace dwemu::detail::mmc {
namespace {

// Answers the commands a host uses to identify the drive, poll its state and move the tray.
// PreventAllow sets the lock that StartStopUnit checks before an eject, and the eject leaves a
// media event that GetEventStatus hands out once. RequestSense uses up the stored sense in the
// same way. The name strings are padded to the exact widths that Inquiry copies: 8, 16 and 4
// characters.
constexpr char kVendor[] = "DWRIGHT ";
constexpr char kProduct[] = "DW-R4852 CD-RW  ";
constexpr char kRevision[] = "2.10";
constexpr char kSerial[] = "DW0000004852";

}  // namespace

Reply MmcDrive::TestUnitReady(const Request&) {
  Reply reply;
  CheckReady(&reply);
  return reply;
}

// Picks the sense by priority: the stored one, else the busy state, else the zeroed s, which means
// no sense. Reading drops the stored one, so a second REQUEST SENSE does not repeat it.
Reply MmcDrive::RequestSense(const Request& request) {
  const auto cdb = CdbAs<Cdb6>(request.cdb);
  if (cdb.byte1 & 0xFE) return Reply::Check(sense::kInvalidField);
  const bool descriptor = cdb.byte1 & 0x01;
  Sense s{};
  Sense busy;
  if (haveLastSense_) {
    s = lastSense_;
  } else if (Busy(&busy)) {
    s = busy;
  }
  haveLastSense_ = false;
  std::vector<std::uint8_t> bytes;
  if (descriptor) {
    bytes = DescriptorSense(s);
  } else {
    // The CDB asked for fixed format, but bit 0x04 of the control page selects descriptor format.
    // It is cleared around SenseBytes and put back, so the host's mode setting survives.
    const std::uint8_t saved = controlPage_[2];
    controlPage_[2] &= ~0x04;
    bytes = SenseBytes(s);
    controlPage_[2] = saved;
  }
  return In(request, bytes, cdb.byte4);
}

Reply MmcDrive::Inquiry(const Request& request) {
  const auto cdb = CdbAs<InquiryCdb>(request.cdb);
  const std::size_t allocation = Be16(cdb.allocation);
  if (cdb.flags & 0xFE) return Reply::Check(sense::kInvalidField);  // CmdDt and reserved bits
  std::vector<std::uint8_t> data;
  if (!(cdb.flags & 0x01)) {
    if (cdb.page != 0) return Reply::Check(sense::kInvalidField);
    data.assign(96, 0);
    data[0] = 0x05;  // CD/DVD device
    data[1] = 0x80;  // removable medium
    data[2] = 0x05;  // SPC-3
    data[3] = 0x02;  // response data format
    data[4] = static_cast<std::uint8_t>(data.size() - 5);
    std::memcpy(&data[8], kVendor, 8);
    std::memcpy(&data[16], kProduct, 16);
    std::memcpy(&data[32], kRevision, 4);
    PutBe16(&data[58], 0x02A0);  // MMC-5
    PutBe16(&data[60], 0x0300);  // SPC-3
    PutBe16(&data[62], 0x1740);  // ATA/ATAPI-7
    return In(request, data, allocation);
  }
  switch (cdb.page) {
    case 0x00:
      data = {0x05, 0x00, 0x00, 0x03, 0x00, 0x80, 0x83};
      break;
    case 0x80:
      data = {0x05, 0x80, 0x00, static_cast<std::uint8_t>(sizeof kSerial - 1)};
      data.insert(data.end(), kSerial, kSerial + sizeof kSerial - 1);
      break;
    case 0x83: {
      // One T10 vendor identification descriptor: vendor, product, serial.
      std::string id = std::string(kVendor) + kProduct + kSerial;
      data = {0x05, 0x83, 0x00, 0x00, 0x02, 0x01, 0x00, static_cast<std::uint8_t>(id.size())};
      data.insert(data.end(), id.begin(), id.end());
      // The page length leaves out its 4-byte header: the id has 8 + 16 + 12 = 36 characters, the
      // page 44 bytes, so 40 is stored.
      PutBe16(&data[2], static_cast<std::uint32_t>(data.size() - 4));
      break;
    }
    default:
      return Reply::Check(sense::kInvalidField);
  }
  return In(request, data, allocation);
}

Reply MmcDrive::StartStopUnit(const Request& request) {
  const auto cdb = CdbAs<Cdb6>(request.cdb);
  if ((cdb.byte1 & 0xFE) || (cdb.byte4 & 0x0C)) return Reply::Check(sense::kInvalidField);
  const bool loadEject = cdb.byte4 & 0x02;
  const bool start = cdb.byte4 & 0x01;
  if ((cdb.byte4 >> 4) != 0 || !loadEject) return Reply();  // power conditions, spin up/down
  std::string error;
  if (!start) {
    // Checked before anything changes, so a refused eject keeps the tray, the recording state and
    // the pending event as they were.
    if (preventRemoval_) return Reply::Check(sense::kRemovalPrevented);
    if (medium_) medium_->EndSimulation();
    DropRecordingState();
    trayOpen_ = true;
    mediaEvent_ = 3;
    SaveDriveState(&error);
    return Reply();
  }
  if (trayOpen_) {
    trayOpen_ = false;
    MediumChanged();
    unitAttention_ = false;  // the host closed the tray itself and knows
    SaveDriveState(&error);
  }
  return Reply();
}

Reply MmcDrive::PreventAllow(const Request& request) {
  const auto cdb = CdbAs<Cdb6>(request.cdb);
  if (cdb.byte4 & 0xFC) return Reply::Check(sense::kInvalidField);
  preventRemoval_ = cdb.byte4 & 0x01;
  std::string error;
  SaveDriveState(&error);
  return Reply();
}

// Only polled operation: the media class (4) and the operational change class (1, never set).
Reply MmcDrive::GetEventStatus(const Request& request) {
  const auto cdb = CdbAs<Alloc10Cdb>(request.cdb);
  if (!(cdb.byte1 & 0x01)) return Reply::Check(sense::kInvalidField);
  const std::uint8_t classes = cdb.byte4;
  std::vector<std::uint8_t> data = {0, 2, 0, 0x12};
  // One class goes into each reply; media wins when both bits are set.
  if (classes & 0x10) {
    const bool present = medium_ != nullptr && !trayOpen_;
    data[2] = 0x04;
    data.insert(
        data.end(),
        {mediaEvent_,
         static_cast<std::uint8_t>((present ? 0x02 : 0x00) | (trayOpen_ ? 0x01 : 0x00)), 0, 0});
    // The event is handed out once; the next poll gets code 0 but still the present and tray bits.
    mediaEvent_ = 0;
  } else if (classes & 0x02) {
    data[2] = 0x01;
    data.insert(data.end(), {0, 0, 0, 0});
  } else {
    data[2] = 0x80;  // no event class asked for is supported
  }
  // The length field does not count itself: 8 bytes with an event give 6, the bare header gives 2.
  PutBe16(&data[0], static_cast<std::uint32_t>(data.size() - 2));
  return In(request, data, Be16(cdb.allocation));
}

Reply MmcDrive::MechanismStatus(const Request& request) {
  const auto cdb = CdbAs<MechanismStatusCdb>(request.cdb);
  // Has to run before audioStatus_ and headPosition_ are read below, so that they show the current
  // play state.
  UpdatePlay();
  std::vector<std::uint8_t> data(8, 0);
  data[1] =
      static_cast<std::uint8_t>((audioStatus_ == 0x11 ? 0x20 : 0x00) | (trayOpen_ ? 0x10 : 0x00));
  // The field is unsigned, so a position before block 0, such as -150, is reported as 0.
  PutBe24(&data[2], static_cast<std::uint32_t>(headPosition_ < 0 ? 0 : headPosition_));
  return In(request, data, Be16(cdb.allocation));
}

}  // namespace dwemu::detail::mmc
