// GET CONFIGURATION: the profiles (CD-RW, CD-R, CD-ROM) and the features of a CD writer.
#include "mmc/mmc_drive.h"

namespace dwemu::detail::mmc {
namespace {

// One feature descriptor before it is turned into bytes. `data` must stay under 256 bytes because
// Append writes its size into a single byte; `current` also decides whether a request for current
// features only lists the entry.
struct Feature {
  std::uint16_t code;
  std::uint8_t version;
  bool current;
  std::vector<std::uint8_t> data;
};

// The third header byte packs the version from bit 2 up, a fixed bit 1 and the current flag in bit
// 0. Version 2 and current gives 8 | 2 | 1 = 0x0B.
void Append(std::vector<std::uint8_t>* out, const Feature& f) {
  const std::uint8_t header[4] = {static_cast<std::uint8_t>(f.code >> 8),
                                  static_cast<std::uint8_t>(f.code),
                                  static_cast<std::uint8_t>(f.version << 2 | 0x02 | f.current),
                                  static_cast<std::uint8_t>(f.data.size())};
  out->insert(out->end(), header, header + 4);
  out->insert(out->end(), f.data.begin(), f.data.end());
}

}  // namespace

// Builds the full feature table for the medium at hand and filters it afterwards, so a request
// that matches nothing still gets the 8-byte header with the current profile.
Reply MmcDrive::GetConfiguration(const Request& request) {
  const auto cdb = CdbAs<Alloc10Cdb>(request.cdb);
  const std::uint8_t rt = cdb.byte1 & 0x03;
  if ((cdb.byte1 & 0xFC) || rt == 3) return Reply::Check(sense::kInvalidField);
  const std::uint16_t from = static_cast<std::uint16_t>(cdb.byte2 << 8 | cdb.byte3);
  const std::uint16_t profile = CurrentProfile();
  const bool present = profile != 0;
  const bool writable = present && profile != 0x0008;
  const bool rewritable = profile == 0x000A;

  std::vector<std::uint8_t> profiles;
  for (std::uint16_t p : {0x000A, 0x0009, 0x0008}) {
    profiles.insert(profiles.end(),
                    {static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p),
                     static_cast<std::uint8_t>(p == profile), 0});
  }
  const std::uint8_t cdRw = 0x02;
  const std::vector<Feature> features = {
      {0x0000, 0, true, profiles},
      {0x0001, 2, true, {0, 0, 0, 2, 0x01, 0, 0, 0}},  // ATAPI, DBE
      {0x0002, 1, true, {0x02, 0, 0, 0}},              // OCEvent
      {0x0003, 0, true, {0x29, 0, 0, 0}},              // tray, eject, lock
      {0x0010, 0, present, {0, 0, 0x08, 0x00, 0, 1, 0, 0}},
      {0x001D, 0, present, {}},
      {0x001E, 2, present, {0x81, 0, 0, 0}},  // DAP, CD-TEXT
      {0x0021, 1, writable, {0x3F, 0x01, 0x00, 0x01, 0x07, 0, 0, 0}},
      {0x002D, 2, writable, {static_cast<std::uint8_t>(0x44 | cdRw), 0, 0x3F, 0x01}},
      {0x002E, 0, writable, {static_cast<std::uint8_t>(0x6C | cdRw), 0x00, 0x10, 0x00}},
      {0x0037, 0, rewritable, {0, 0x03, 0, 0}},
      {0x0100, 0, true, {}},
      {0x0107, 3, true, {0x1A, 0, 0, 0}},  // read buffer capacity block, SET CD SPEED, speeds
  };
  std::vector<std::uint8_t> data(8, 0);
  data[6] = static_cast<std::uint8_t>(profile >> 8);
  data[7] = static_cast<std::uint8_t>(profile);
  for (const Feature& f : features) {
    // rt 2 asks for exactly one feature code; the other values take `from` as the lowest code
    // wanted.
    if (rt == 2 ? f.code != from : f.code < from) continue;
    if (rt == 1 && !f.current) continue;
    Append(&data, f);
  }
  // The length leaves out its own four bytes, so a reply with no features reports 4.
  PutBe32(&data[0], static_cast<std::uint32_t>(data.size() - 4));
  return In(request, data, Be16(cdb.allocation));
}

}  // namespace dwemu::detail::mmc
