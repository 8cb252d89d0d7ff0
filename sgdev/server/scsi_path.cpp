// The SCSI path of the door: limits, sense format and the trace line of every command.
#include <cerrno>
#include <cstring>

#include "door_session.h"

namespace dwsgdev {
namespace {

// Two digits a byte with single spaces between, so 1Bh, 0 becomes "1B 00"; no bytes give an empty
// string.
std::string Hex(const std::uint8_t* bytes, std::size_t length) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    if (i) text += ' ';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

const char* DirectionName(dwemu::Direction direction) {
  switch (direction) {
    case dwemu::Direction::FromTarget:
      return "in";
    case dwemu::Direction::ToTarget:
      return "out";
    default:
      return "none";
  }
}

// Does nothing when no trace is open. Each line is flushed at once, so it can be read while the
// program still runs.
void WriteLine(const DoorSettings& settings, const std::string& line) {
  if (!settings.trace) return;
  std::fputs((line + "\n").c_str(), settings.trace);
  std::fflush(settings.trace);
}

}  // namespace

std::vector<std::uint8_t> DescriptorSense(const std::vector<std::uint8_t>& fixed) {
  // Shorter sense and sense in any other format come back unchanged, so converting twice does no
  // harm.
  if (fixed.size() < 14 || (fixed[0] & 0x7E) != 0x70) return fixed;
  std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(fixed[0] == 0x71 ? 0x73 : 0x72),
                                   static_cast<std::uint8_t>(fixed[2] & 0x0F),
                                   fixed[12],
                                   fixed[13],
                                   0,
                                   0,
                                   0,
                                   0};
  // A 12-byte information descriptor; its field is 8 bytes wide, so the 4 fixed-format bytes go in
  // behind four zeros.
  if (fixed[0] & 0x80) {  // information field valid
    out.insert(out.end(), {0x00, 0x0A, 0x80, 0x00, 0, 0, 0, 0});
    out.insert(out.end(), fixed.begin() + 3, fixed.begin() + 7);
  }
  if (fixed.size() >= 18 && (fixed[15] & 0x80)) {  // sense-key specific (progress, field)
    out.insert(out.end(), {0x02, 0x06, 0x00, 0x00, fixed[15], fixed[16], fixed[17], 0x00});
  }
  // Counts the bytes after the 8-byte header, so it must be set last. With both descriptors, 8 +
  // 12 + 8 = 28 bytes give 20.
  out[7] = static_cast<std::uint8_t>(out.size() - 8);
  return out;
}

void TraceNote(const DoorSettings& settings, const Session& session, const std::string& text) {
  WriteLine(settings, session.node->name + " note=" + text);
}

ScsiOutcome RunScsi(Session& session, const DoorSettings& settings, const std::uint8_t* cdb,
                    std::size_t cdbLength, dwemu::Direction direction, std::uint8_t* data,
                    std::size_t length, const char* via) {
  ScsiOutcome outcome;
  const DoorDevice& device = *session.node->device;
  std::string line = session.node->name + " cdb=" + Hex(cdb, cdbLength) +
                     " dir=" + DirectionName(direction) + " len=" + std::to_string(length);
  if (via) line += std::string(" via=") + via;
  // A transfer of exactly the limit passes. A refused one never reaches the device: the outcome
  // has an errno and no sense, but is still traced.
  if (direction != dwemu::Direction::None && length > device.maxTransfer) {
    outcome.error = session.node->block ? EIO : EINVAL;
    WriteLine(settings, line + " refused=" + (session.node->block ? "EIO" : "EINVAL") +
                            " (over the limit of " + std::to_string(device.maxTransfer) +
                            " bytes)");
    return outcome;
  }
  // A command without data gets a null buffer and length 0, whatever the caller passed.
  dwemu::ScsiCommand command{cdb, cdbLength, direction == dwemu::Direction::None ? nullptr : data,
                             direction == dwemu::Direction::None ? 0 : length, direction};
  outcome.result = device.device->Execute(command);
  // Converted before the trace line is finished, so the trace shows the sense as the caller
  // receives it.
  if (!outcome.result.sense.empty() && settings.descriptorSense)
    outcome.result.sense = DescriptorSense(outcome.result.sense);
  line += " out=";
  // Only data sent to the drive is shown, and at most its first 32 bytes, while len above gives
  // the full size.
  if (direction == dwemu::Direction::ToTarget) line += Hex(data, std::min<std::size_t>(length, 32));
  line += " target=" + std::to_string(outcome.result.targetStatus) +
          " sense=" + Hex(outcome.result.sense.data(), outcome.result.sense.size()) +
          " moved=" + std::to_string(outcome.result.transferred);
  WriteLine(settings, line);
  return outcome;
}

}  // namespace dwsgdev
