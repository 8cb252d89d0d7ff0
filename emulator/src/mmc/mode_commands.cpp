// MODE SENSE and MODE SELECT (6 and 10): pages 0x01 (error recovery), 0x05 (write parameters),
// 0x0A (control: descriptor sense) and 0x2A (capabilities and speeds, not changeable).
#include <algorithm>
#include <cstring>

#include "mmc/mmc_drive.h"

namespace dwemu::detail::mmc {
namespace {

// The bits MODE SELECT may change, per page; a set bit is changeable.
std::vector<std::uint8_t> ChangeableMask(std::uint8_t code, std::size_t size) {
  // The header bytes are real page bytes, not mask bits: Page returns this vector as it is for
  // page control 1, and ModeSelect starts comparing at byte 2.
  std::vector<std::uint8_t> mask(size, 0);
  mask[0] = code;
  mask[1] = static_cast<std::uint8_t>(size - 2);
  if (code == 0x01) {
    mask[2] = 0xFF;
    mask[3] = 0xFF;
    mask[8] = 0xFF;
  } else if (code == 0x05) {
    // The whole body is opened first and then narrowed, so the three lines below must come after
    // the fill: bit 7 of byte 2 and all of bytes 6 and 9 stay fixed.
    std::fill(mask.begin() + 2, mask.end(), 0xFF);
    mask[2] = 0x7F;
    mask[6] = 0;
    mask[9] = 0;
  } else if (code == 0x0A) {
    mask[2] = 0x04;  // D_SENSE
  }
  return mask;
}

}  // namespace

// Returns a page with its two header bytes, or an empty vector for an unknown code, which both
// callers turn into a refusal. Control 0 gives the current values, 1 the changeable mask, 2 the
// defaults; ModeSense refuses 3 before calling here.
std::vector<std::uint8_t> MmcDrive::Page(std::uint8_t code, std::uint8_t control) const {
  std::vector<std::uint8_t> page;
  switch (code) {
    case 0x01:
      page = recoveryPage_;
      break;
    case 0x05:
      page = writePage_;
      break;
    case 0x0A:
      page = controlPage_;
      break;
    // Built afresh on each call, so the lock state, buffer size and selected speeds are those of
    // this moment.
    case 0x2A: {
      CapabilitiesHead c{};
      c.code = 0x2A;
      c.read = 0x03;       // CD-R, CD-RW
      c.write = 0x07;      // CD-R, CD-RW, test write
      c.audio = 0x71;      // multi-session, form 2, form 1, audio play
      c.cdda = 0x63;       // UPC, ISRC, CD-DA stream accurate, CD-DA commands
      c.mechanism = 0x29;  // tray, eject, lock
      if (preventRemoval_) c.mechanism |= 0x02;
      c.mechanism2 = 0x20;  // R-W in lead-in
      PutBe16(c.maxReadSpeed, kMaxReadSpeed);
      PutBe16(c.volumeLevels, 256);
      PutBe16(c.bufferKiB, static_cast<std::uint32_t>(buffer_.Capacity() * 2352 / 1024));
      PutBe16(c.readSpeed, readSpeed_);
      PutBe16(c.maxWriteSpeed, kMaxWriteSpeed);
      PutBe16(c.writeSpeed, writeSpeed_);
      PutBe16(c.selectedWriteSpeed, writeSpeed_);
      PutBe16(c.speedDescriptors, static_cast<std::uint32_t>(std::size(kWriteSpeedsX)));
      page.resize(sizeof c);
      std::memcpy(page.data(), &c, sizeof c);
      // Each speed takes four bytes, two zeros and the speed in kB/s, high byte first. 48x gives
      // 48 * 1764 / 10 = 8467, stored as 00 00 21 13.
      for (std::uint32_t x : kWriteSpeedsX) {
        const std::uint16_t v = SpeedOf(x);
        page.insert(page.end(),
                    {0, 0, static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
      }
      // The length byte leaves out the two header bytes and must be set after the speed
      // descriptors have been appended.
      page[1] = static_cast<std::uint8_t>(page.size() - 2);
      break;
    }
    default:
      return {};
  }
  // The mask takes its size from the page just built. For 0x2A it is zero after the header, so no
  // bit of that page can be changed.
  if (control == 1) return ChangeableMask(code, page.size());
  if (control == 2) {
    if (code == 0x05) {
      page = DefaultWritePage();
    } else if (code == 0x0A) {
      page[2] = 0;
    }
  }
  return page;
}

Reply MmcDrive::ModeSense6(const Request& request) {
  return ModeSense(request, false, request.cdb[4]);
}

Reply MmcDrive::ModeSense10(const Request& request) {
  return ModeSense(request, true, Be16(request.cdb + 7));
}

Reply MmcDrive::ModeSense(const Request& request, bool ten, std::size_t allocation) {
  const std::uint8_t control = request.cdb[2] >> 6;
  const std::uint8_t code = request.cdb[2] & 0x3F;
  if ((request.cdb[1] & 0x07) != 0 || request.cdb[3] != 0)
    return Reply::Check(sense::kInvalidField);
  if (control == 3) return Reply::Check(sense::kSavingNotSupported);
  // The zeroed header also states a block descriptor length of 0: the pages follow directly.
  std::vector<std::uint8_t> data(ten ? 8 : 4, 0);
  if (code == 0x3F) {
    for (std::uint8_t c : {0x01, 0x05, 0x0A, 0x2A}) {
      auto page = Page(c, control);
      data.insert(data.end(), page.begin(), page.end());
    }
  } else {
    auto page = Page(code, control);
    if (page.empty()) return Reply::Check(sense::kInvalidField);
    data.insert(data.end(), page.begin(), page.end());
  }
  // The length field does not count itself, two bytes in the 10-byte command and one in the 6-byte
  // one, where it is capped at 255 instead of wrapping.
  if (ten)
    PutBe16(&data[0], static_cast<std::uint32_t>(data.size() - 2));
  else
    data[0] = static_cast<std::uint8_t>(std::min<std::size_t>(255, data.size() - 1));
  return In(request, data, allocation);
}

Reply MmcDrive::ModeSelect6(const Request& request) {
  return ModeSelect(request, false, request.cdb[4]);
}

Reply MmcDrive::ModeSelect10(const Request& request) {
  return ModeSelect(request, true, Be16(request.cdb + 7));
}

Reply MmcDrive::ModeSelect(const Request& request, bool ten, std::size_t length) {
  if ((request.cdb[1] & ~0x11) != 0) return Reply::Check(sense::kInvalidField);
  if (request.cdb[1] & 0x01) return Reply::Check(sense::kInvalidField);  // saving pages
  // An empty parameter list is a valid command that changes nothing.
  if (length == 0) return Reply();
  Reply failure;
  if (!ParametersFit(request, length, &failure)) return failure;
  const std::size_t header = ten ? 8 : 4;
  if (length < header) return Reply::Check(sense::kParameterListLength);
  const std::uint8_t* p = request.data;
  // One 8-byte block descriptor is accepted and skipped; its contents are not looked at.
  const std::size_t descriptors = ten ? Be16(p + 6) : p[3];
  if (descriptors != 0 && descriptors != 8) return Reply::Check(sense::kInvalidParameter);
  std::size_t at = header + descriptors;
  if (at > length) return Reply::Check(sense::kParameterListLength);
  // Check every page first, then take them all: a refused list changes nothing.
  std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> accepted;
  while (at < length) {
    if (at + 2 > length) return Reply::Check(sense::kParameterListLength);
    const std::uint8_t code = p[at] & 0x3F;
    const std::size_t size = std::size_t{p[at + 1]} + 2;
    if (at + size > length) return Reply::Check(sense::kParameterListLength);
    const std::vector<std::uint8_t> current = Page(code, 0);
    // A page must have exactly the length it has now, which also keeps the indexing of `current`
    // and `mask` below in range.
    if (current.empty() || current.size() != size) return Reply::Check(sense::kInvalidParameter);
    const std::vector<std::uint8_t> mask = ChangeableMask(code, size);
    std::vector<std::uint8_t> page(p + at, p + at + size);
    // Drops the two top bits of the code byte, so the stored page starts with the bare page code.
    page[0] = code;
    for (std::size_t i = 2; i < size; ++i) {
      // Fixed bits must be sent back unchanged. In page 0x05 byte 2 the mask is 0x7F, so a list
      // that flips bit 7 is refused.
      if ((page[i] & ~mask[i]) != (current[i] & ~mask[i]))
        return Reply::Check(sense::kInvalidParameter);
    }
    if (code == 0x05) {
      // Changeable bits can still hold values the drive does not take: write types above 3, data
      // block types 4 to 7, 14 and 15, multi-session value 2, or high bits in byte 4.
      const std::uint8_t type = page[2] & 0x0F;
      const std::uint8_t block = page[4] & 0x0F;
      const std::uint8_t multi = page[3] >> 6;
      const bool knownBlock = block <= 3 || (block >= 8 && block <= 13);
      if (type > 3 || !knownBlock || multi == 2 || (page[4] & 0xF0))
        return Reply::Check(sense::kInvalidParameter);
    }
    accepted.emplace_back(code, std::move(page));
    at += size;
  }
  // Pages are stored in list order, so the last of two pages with the same code wins. An unchanged
  // 0x2A page passes the checks and is dropped here.
  for (auto& [code, page] : accepted) {
    if (code == 0x01) recoveryPage_ = page;
    if (code == 0x05) writePage_ = page;
    if (code == 0x0A) controlPage_ = page;
  }
  Reply reply;
  reply.transferred = length;
  return reply;
}

}  // namespace dwemu::detail::mmc
