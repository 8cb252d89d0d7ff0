// The sense data the MMC writer reports, in one table, with the condition behind each code.
#pragma once

#include <cstdint>
#include <vector>

#include "device/sense_codes.h"

namespace dwemu::detail::mmc {

namespace sense {
// Not ready (2)
inline constexpr Sense kBecomingReady{2, 0x04, 0x01};     // spinning up after a tray close
inline constexpr Sense kNotReady{2, 0x04, 0x00};          // injected not-ready time
inline constexpr Sense kFormatInProgress{2, 0x04, 0x04};  // blanking with the immediate bit
inline constexpr Sense kLongWrite{2, 0x04, 0x08};         // closing with the immediate bit
inline constexpr Sense kInUse{2, 0x04, 0x00};             // another process holds the drive
inline constexpr Sense kNoMediumTrayClosed{2, 0x3A, 0x01};
inline constexpr Sense kNoMediumTrayOpen{2, 0x3A, 0x02};
// Medium errors (3)
inline constexpr Sense kWriteError{3, 0x0C, 0x00};       // the medium folder refused the data
inline constexpr Sense kLossOfStreaming{3, 0x0C, 0x09};  // the buffer ran dry while writing
inline constexpr Sense kUnrecoveredRead{3, 0x11, 0x00};  // run-out or lost data
// Illegal request (5)
inline constexpr Sense kParameterListLength{5, 0x1A, 0x00};
inline constexpr Sense kInvalidOpcode{5, 0x20, 0x00};
inline constexpr Sense kLbaOutOfRange{5, 0x21, 0x00};
inline constexpr Sense kInvalidWriteAddress{5, 0x21, 0x02};  // not the next writable address
inline constexpr Sense kInvalidField{5, 0x24, 0x00};         // in the CDB
inline constexpr Sense kInvalidLun{5, 0x25, 0x00};
inline constexpr Sense kInvalidParameter{5, 0x26, 0x00};  // in the parameter list
inline constexpr Sense kSequenceError{5, 0x2C, 0x00};
inline constexpr Sense kIncompatibleMedium{5, 0x30, 0x00};  // BLANK of a CD-R
inline constexpr Sense kCannotWriteMedium{5, 0x30, 0x05};   // writing a pressed disc
inline constexpr Sense kSavingNotSupported{5, 0x39, 0x00};
inline constexpr Sense kRemovalPrevented{5, 0x53, 0x02};
inline constexpr Sense kIllegalModeForTrack{5, 0x64, 0x00};  // read or play of the wrong kind
inline constexpr Sense kSessionFixation{5, 0x72, 0x00};      // no room to close
inline constexpr Sense kCueSheetError{5, 0x72, 0x03};        // session fixation: bad cue sheet
// Unit attention (6)
inline constexpr Sense kMediumChanged{6, 0x28, 0x00};
// Aborted command (B): the data phase did not fit the command
inline constexpr Sense kDataPhase{0x0B, 0x4B, 0x00};
}  // namespace sense

// The sense with the block it names in the information field.
inline Sense AtBlockSense(Sense s, std::int32_t lba) {
  s.information = static_cast<std::uint32_t>(lba);
  s.informationValid = true;
  return s;
}

// Descriptor-format sense (0x72): the header and, when information is valid, its descriptor.
std::vector<std::uint8_t> DescriptorSense(const Sense& s);

}  // namespace dwemu::detail::mmc
