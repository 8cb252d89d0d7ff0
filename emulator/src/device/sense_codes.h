// The sense data this recorder reports, in one place with the meaning of each code.
//
// Standard codes follow the SCSI-2 CD-ROM model. The additional sense codes 0xAB to 0xD1 are
// this recorder's vendor codes; the list below gives the meaning this emulator assigns to each.
#pragma once

#include <cstdint>
#include <vector>

namespace dwemu::detail {

struct Sense {
  std::uint8_t key = 0;
  std::uint8_t asc = 0;
  std::uint8_t ascq = 0;
  std::uint32_t information = 0;  // the failing block address where it helps
  bool informationValid = false;
};

namespace sense {
// Not ready (2)
inline constexpr Sense kBecomingReady{2, 0x04, 0x01};  // loading the disc after a tray close
inline constexpr Sense kNotReady{2, 0x04, 0x00};       // reset or settle time, injected fault
inline constexpr Sense kInUse{2, 0x04, 0x80};  // vendor qualifier: another process holds the drive
inline constexpr Sense kNoMediumTrayClosed{2, 0x3A, 0x01};
inline constexpr Sense kNoMediumTrayOpen{2, 0x3A, 0x02};
// Medium errors (3)
inline constexpr Sense kWriteError{3, 0x0C, 0x00};  // the medium folder refused the data
inline constexpr Sense kUnreadable{3, 0x11, 0x00};  // the medium folder lost the data
inline constexpr Sense kDiscClosed{3, 0xCA,
                                   0x00};  // vendor: the disc is closed, nothing can be added
inline constexpr Sense kStreamStopped{3, 0xCB, 0x00};  // vendor: a disc-at-once stream ended early
inline constexpr Sense kCloseFailed{3, 0xD1, 0x00};    // vendor: no room for lead-in and lead-out
// Hardware (4)
inline constexpr Sense kBufferUnderrun{4, 0xC5,
                                       0x00};  // vendor: the buffer ran dry while recording
// Illegal request (5)
inline constexpr Sense kParameterListLength{5, 0x1A, 0x00};
inline constexpr Sense kInvalidOpcode{5, 0x20, 0x00};
inline constexpr Sense kAddressOutOfRange{5, 0x21, 0x00};
inline constexpr Sense kInvalidField{5, 0x24, 0x00};
inline constexpr Sense kInvalidLun{5, 0x25, 0x00};
inline constexpr Sense kInvalidParameter{5, 0x26, 0x00};
inline constexpr Sense kSequenceError{5, 0x2C, 0x00};  // PAUSE without a play, and the like
inline constexpr Sense kRemovalPrevented{5, 0x53, 0x02};
inline constexpr Sense kIllegalModeForPlay{5, 0x64, 0x00};  // play of a data track
inline constexpr Sense kWriteSequence{
    5, 0xAB, 0x00};  // vendor: write without track set-up, close with nothing to close
inline constexpr Sense kBlockLengthMismatch{
    5, 0xC1, 0x00};  // vendor: block length does not fit the data form
inline constexpr Sense kBadCueSheet{5, 0xCC, 0x00};  // vendor: the cue sheet is not well formed
inline constexpr Sense kStreamMismatch{5, 0xCD,
                                       0x00};  // vendor: the stream does not match the cue sheet
inline constexpr Sense kNotRecordable{5, 0xCF,
                                      0x00};  // vendor: no track information (pressed disc)
// Unit attention (6)
inline constexpr Sense kMediumChanged{6, 0x28, 0x00};
// Blank check (8)
inline constexpr Sense kIllegalModeForTrack{
    8, 0x64, 0x00};  // read past the written area, run-out, wrong mode
}  // namespace sense

// Fixed-format sense data (18 bytes).
std::vector<std::uint8_t> FixedSense(const Sense& s);

}  // namespace dwemu::detail
