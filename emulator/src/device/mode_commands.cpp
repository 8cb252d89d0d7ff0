// MODE SENSE(6) and MODE SELECT(6): the block descriptor (density and block length) and pages
// 0x01 error recovery, 0x0E audio control, and the vendor pages 0x20 speed, 0x22 track
// parameters, 0x23 write mode (test write), 0x24 disc format and 0x25 medium status.
#include <algorithm>
#include <cstring>

#include "device/bytes.h"
#include "device/drive.h"

namespace dwemu::detail {
namespace {

// Reports and changes the drive's mode settings, which are held in one ModeState. ModeSense picks
// the current values, the defaults or a mask of changeable bits, and builds the answer from a
// header, an optional block descriptor and pages. ModeSelect walks the same layout in the other
// direction. kPages serves both: it says which pages exist, their order in a full report, and the
// exact length a sent page must have.
constexpr Sense kSavingNotSupported{5, 0x39, 0x00};

struct PageRule {
  std::uint8_t code;
  std::uint8_t length;  // page length byte (bytes after the first two)
};
// The page lambda in ModeSense must build exactly two bytes more than the length given here: 0x22
// has length 0x12, which is 18, and 20 bytes in all.
constexpr PageRule kPages[] = {{0x01, 0x06}, {0x0E, 0x0E}, {0x20, 0x02}, {0x22, 0x12},
                               {0x23, 0x02}, {0x24, 0x0A}, {0x25, 0x02}};

const PageRule* FindPage(std::uint8_t code) {
  for (const PageRule& rule : kPages) {
    if (rule.code == code) return &rule;
  }
  return nullptr;
}

// Densities and block lengths of the block descriptor that this drive accepts: 0x00 user data
// in the track's own format (2352: the raw sector), 0x02 Mode 2 view of 2336 bytes, 0x03 the
// sector from its header on (2340), 0x81 audio, 0x04 audio as plain CD-ROM readers know it.
bool ValidReadFormat(std::uint8_t density, std::uint32_t length) {
  switch (density) {
    case 0x00:
      return length == 2048 || length == 2056 || length == 2332 || length == 2336 ||
             length == 2340 || length == 2352;
    case 0x02:
      return length == 2336;
    case 0x03:
      return length == 2340;
    case 0x04:
      return length == 2352 || length == 2048;
    case 0x81:
      return length == 2048 || length == 2056 || length == 2332 || length == 2336 ||
             length == 2340 || length == 2352;
    default:
      return false;
  }
}

}  // namespace

Reply EmulatedDrive::ModeSense(const Request& request) {
  const std::uint8_t pageCode = request.cdb[2] & 0x3F;
  const std::uint8_t control = request.cdb[2] >> 6;
  const bool noBlockDescriptor = request.cdb[1] & 0x08;
  // The control field is 0 for current values, 1 for the changeable mask, 2 for defaults and 3 for
  // saved values, which this drive does not keep.
  if (control == 3) return Reply::Check(kSavingNotSupported);
  // Asked for by itself, the medium page fails without a ready disc; in a full report it is just
  // left out.
  if (pageCode == 0x25 && !DiscReady()) {
    Reply reply;
    CheckReady(&reply);
    return reply;
  }
  const ModeState defaults;
  const ModeState& state = control == 2 ? defaults : mode_;
  const bool changeable = control == 1;

  auto page = [&](std::uint8_t code) {
    std::vector<std::uint8_t> p;
    switch (code) {
      case 0x01:
        p = {0x01, 0x06, state.recoveryFlags, state.readRetries, 0, 0, 0, 0};
        if (changeable) p = {0x01, 0x06, 0xFF, 0xFF, 0, 0, 0, 0};
        break;
      case 0x0E:
        // The first two stored bytes are not set by ModeSelect, so the page header is written over
        // them.
        p.assign(state.audioControl, state.audioControl + 16);
        p[0] = 0x0E;
        p[1] = 0x0E;
        if (changeable) p = {0x0E, 0x0E, 0x04, 0, 0, 0, 0, 0, 0x0F, 0xFF, 0x0F, 0xFF, 0, 0, 0, 0};
        break;
      case 0x20: {
        // Byte 3 bit 7 tells that no disc is in the drive.
        const std::uint8_t noDisc = DiscReady() ? 0 : 0x80;
        p = {0x20, 0x02, state.speed,
             static_cast<std::uint8_t>((state.speedByte3 & 0x7F) | noDisc)};
        if (changeable) p = {0x20, 0x02, 0xFF, 0x00};
        break;
      }
      case 0x22: {
        p.assign(state.vendor22, state.vendor22 + 20);
        p[0] = 0x22;
        p[1] = 0x12;
        if (setup_.valid) {
          // A valid setup overrides the stored byte. Bit 1 is the inverse of control bit 0x2, and
          // bit 0 is copied: control 1 gives 3, control 2 gives 0.
          p[2] = static_cast<std::uint8_t>(((setup_.control & 0x2) ? 0 : 0x2) |
                                           (setup_.control & 0x1));
          p[3] = static_cast<std::uint8_t>(setup_.number);
        } else if (medium_) {
          p[3] = static_cast<std::uint8_t>(medium_->NextTrackNumber());
        }
        if (changeable) std::fill(p.begin() + 2, p.end(), 0);
        break;
      }
      case 0x23:
        p = {0x23, 0x02, state.writeModeByte2,
             static_cast<std::uint8_t>(state.testWrite ? 0x02 : 0x00)};
        if (changeable) p = {0x23, 0x02, 0x00, 0x02};
        break;
      case 0x24:
        // The disc in a closed drive decides the format; the value set by MODE SELECT shows only
        // without one.
        p = {0x24, 0x0A, medium_ && !trayOpen_ ? DiscFormatOf(Info()) : state.discFormat,
             0,    0,    0,
             0,    0,    0,
             0,    0,    0};
        if (changeable) p[2] = 0xFF;
        break;
      case 0x25: {
        const MediumInfo& info = Info();
        int sessionsWithTracks = 0;
        for (const SessionRecord& s : info.sessions) {
          if (s.firstTrack != 0) ++sessionsWithTracks;
        }
        // The bits add up: on a recordable disc other than Mm80, appendable and with one session
        // holding tracks, the byte is 0x20 + 0x04 + 1 = 0x25.
        std::uint8_t status = info.size == DiscSize::Mm80 ? 0x10 : 0x20;
        if (info.kind == MediumKind::Pressed) status |= 0x40;
        if (info.kind == MediumKind::Pressed || info.finalized || !medium_->Appendable()) {
          status |= 0x08;
        } else if (!info.IsBlank()) {
          status |= 0x04;
        }
        // The count has two bits and is capped at 2, since 4 would set the 0x04 flag.
        status |= static_cast<std::uint8_t>(std::min(sessionsWithTracks, 2));
        const std::uint8_t type = info.IsBlank() ? 0xFF : DiscFormatOf(info);
        p = {0x25, 0x02, status, type};
        if (changeable) p = {0x25, 0x02, 0, 0};
        break;
      }
      default:
        break;
    }
    return p;
  };

  std::vector<std::uint8_t> answer(4, 0);
  if (!noBlockDescriptor) {
    answer[3] = 8;
    std::uint8_t bd[8] = {};
    bd[0] = changeable ? 0xFF : state.density;
    PutBe24(bd + 5, changeable ? 0xFFFFFF : state.blockLength);
    answer.insert(answer.end(), bd, bd + 8);
  }
  if (pageCode == 0x3F) {
    for (const PageRule& rule : kPages) {
      if (rule.code == 0x25 && !DiscReady()) continue;
      auto p = page(rule.code);
      answer.insert(answer.end(), p.begin(), p.end());
    }
  } else if (pageCode != 0) {
    if (!FindPage(pageCode)) return Reply::Check(sense::kInvalidField);
    auto p = page(pageCode);
    answer.insert(answer.end(), p.begin(), p.end());
  }
  // The length leaves out its own byte: all seven pages with the descriptor make 4 + 8 + 68 = 80
  // bytes and a length of 79.
  answer[0] = static_cast<std::uint8_t>(std::min<std::size_t>(answer.size() - 1, 255));
  return DataIn(request, answer, request.cdb[4]);
}

Reply EmulatedDrive::ModeSelect(const Request& request) {
  const std::size_t length = request.cdb[4];
  // An empty list is valid and changes nothing.
  if (length == 0) return Reply();
  if (request.dataLength < length || length < 4) return Reply::Check(sense::kParameterListLength);
  const std::uint8_t* p = request.data;
  const std::size_t descriptorLength = p[3];
  if (descriptorLength != 0 && descriptorLength != 8) return Reply::Check(sense::kInvalidParameter);
  if (4 + descriptorLength > length) return Reply::Check(sense::kParameterListLength);

  // All changes go to a copy, and mode_ is replaced only after the whole list has been accepted,
  // so a refused page does not leave earlier ones applied.
  ModeState next = mode_;
  if (descriptorLength == 8) {
    const std::uint8_t density = p[4];
    const std::uint32_t blockLength = Be24(p + 9);
    if (!ValidReadFormat(density, blockLength)) return Reply::Check(sense::kInvalidParameter);
    next.density = density;
    next.blockLength = blockLength;
  }
  std::size_t offset = 4 + descriptorLength;
  // Each turn ends at the next page's header: a descriptor and one speed page give offsets 12 and
  // then 16, where a list of 16 bytes ends.
  while (offset < length) {
    if (offset + 2 > length) return Reply::Check(sense::kParameterListLength);
    const std::uint8_t code = p[offset] & 0x3F;
    const std::uint8_t pageLength = p[offset + 1];
    if (offset + 2 + pageLength > length) return Reply::Check(sense::kParameterListLength);
    const PageRule* rule = FindPage(code);
    // The exact length match keeps the fixed reads and copies below inside the list. Page 0x25 can
    // only be read.
    if (!rule || rule->length != pageLength || code == 0x25)
      return Reply::Check(sense::kInvalidParameter);
    const std::uint8_t* page = p + offset;
    switch (code) {
      case 0x01:
        next.recoveryFlags = page[2];
        next.readRetries = page[3];
        break;
      case 0x0E:
        std::memcpy(next.audioControl + 2, page + 2, 14);
        break;
      case 0x20:
        if (page[2] == 0 || page[2] > 8) return Reply::Check(sense::kInvalidParameter);
        next.speed = page[2];
        next.speedByte3 = page[3] & 0x7F;
        break;
      case 0x22:
        std::memcpy(next.vendor22 + 2, page + 2, 18);
        break;
      case 0x23:
        next.writeModeByte2 = page[2];
        next.testWrite = page[3] & 0x02;
        break;
      case 0x24:
        if (page[2] != 0x00 && page[2] != 0x10 && page[2] != 0x20)
          return Reply::Check(sense::kInvalidParameter);
        next.discFormat = page[2];
        break;
      default:
        break;
    }
    offset += 2 + pageLength;
  }
  // Compared before mode_ is overwritten, so the buffer is told of a speed only when it differs.
  const bool speedChanged = next.speed != mode_.speed;
  mode_ = next;
  if (speedChanged) buffer_.SetSpeed(mode_.speed);
  Reply reply;
  reply.transferred = length;
  return reply;
}

}  // namespace dwemu::detail
