// Faults an emulated drive can be told to show, for tests of the error paths above it.
//
// A fault is one text; DeviceSpec::faults and InjectFault() take them. Numbers are decimal
// unless said otherwise; operation codes and sense values are hexadecimal (with or without 0x).
//
//   fail:<op>:<n>:<sk>/<asc>[/<ascq>]   the n-th command with operation code <op> (counted from
//                                       when the fault was given, 1 = the next one) ends with
//                                       CHECK CONDITION and that sense; "<n>+" fails the n-th and
//                                       every later one. Example: fail:2A:3:3/0C
//   busy:<op>|any[:<n>]                 the n-th command of <op> (or of any code), default the
//                                       next, ends once with target status BUSY and no sense
//   remove-at:<k>                       the medium disappears from the drive when block k of the
//                                       recording is due (k = blocks written since the fault was
//                                       given); blocks before it reach the medium, the write that
//                                       holds block k and every later command see no medium
//   corrupt:<k>[:<byte>]                block k of the recording (counted as for remove-at)
//                                       reaches the medium with byte <byte> of it (default 0,
//                                       in the track's block size) inverted: a bad spot that
//                                       only reading the disc back finds
//   not-ready:<seconds>                 the drive is not ready (2/04/01) for that long, measured
//                                       on the host clock from when the fault was given
//   slow:<ms>                           every command takes that many milliseconds longer
//   swap:<medium folder>:tur=<n>        the medium in the drive is replaced by another one (tray
//   swap:<medium folder>:after=<sec>    closed, unit attention) at the n-th TEST UNIT READY from
//                                       now on, or at the first command after that many seconds
//   jitter:<b1>,<b2>,...                audio reads start that many bytes late (negative: early),
//                                       one value per audio read in turn, the pattern repeating;
//                                       a read that starts at a track's first block is exact
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dwemu/export.h"

namespace dwemu {

enum class FaultKind {
  FailCommand,
  Busy,
  RemoveMediumAt,
  NotReady,
  Slow,
  SwapMedium,
  Jitter,
  CorruptBlock
};

struct Fault {
  FaultKind kind = FaultKind::FailCommand;
  int opcode = -1;            // FailCommand, Busy: operation code, -1 for any
  std::uint32_t nth = 1;      // FailCommand, Busy: 1-based count of matching commands
  bool andLater = false;      // FailCommand: also every later matching command
  std::uint8_t senseKey = 0;  // FailCommand
  std::uint8_t asc = 0;
  std::uint8_t ascq = 0;
  std::uint64_t block = 0;         // RemoveMediumAt, CorruptBlock
  std::uint32_t byteOffset = 0;    // CorruptBlock
  std::uint32_t milliseconds = 0;  // NotReady, Slow, SwapMedium (after)
  std::uint32_t turCount = 0;      // SwapMedium (tur=): 0 when timed
  std::string mediumDir;           // SwapMedium
  std::vector<int> pattern;        // Jitter: byte offsets
};

// Parses one fault text; false with a reason in *error when it is not in the syntax above.
DWEMU_API bool ParseFault(const std::string& text, Fault* fault, std::string* error = nullptr);

}  // namespace dwemu
