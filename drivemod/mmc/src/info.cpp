// Sending the information requests and decoding their answers.
#include "info.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dwdrive_codes.h"
#include "dwmod/big_endian.h"
#include "mmc_command.h"

namespace mmc {
namespace {

using dwmod::ReadBe;

// Builds the MMC information requests, sends them and decodes fixed byte positions of the answers
// into records. Answer buffers start zeroed, and the number of bytes that arrived is checked
// before fields are taken. Requests whose failure matters go through Run, and its result code is
// passed on. ATIP, the CD-TEXT header and the current profile go through Execute instead, because
// a refusal there just means the disc or drive has nothing to report.
constexpr std::uint8_t kTocFormat = 0x00;
constexpr std::uint8_t kSessionFormat = 0x01;
constexpr std::uint8_t kAtipFormat = 0x04;
constexpr std::uint8_t kCdTextFormat = 0x05;

// READ TOC with the format in byte 2 (the MMC place) and the time bit clear (LBA).
Request ReadTocRequest(std::uint8_t format, std::uint8_t track, void* answer,
                       std::uint16_t length) {
  cdb::Cdb10 cdb = cdb::Make10(cdb::kReadToc, 0, 0, track, length);
  // The address field starts at byte 2 of the command, so its first byte is the format's place;
  // the track number goes to byte 6.
  cdb.address.bytes[0] = format;
  return MakeRequest(cdb, SRB_DIR_IN, answer, length);
}

}  // namespace

std::uint32_t ReadDiscInformation(DiscInformation& out) {
  std::uint8_t answer[34] = {};
  std::uint32_t arrived = 0;
  const auto cdb = cdb::Make10(cdb::kReadDiscInformation, 0, 0, 0, sizeof answer);
  if (std::uint32_t result = Run(MakeRequest(cdb, SRB_DIR_IN, answer, sizeof answer), &arrived))
    return result;
  // Twelve bytes reach the high halves of the session and track numbers in bytes 9 to 11.
  if (arrived < 12) return CDR_UNKNOWN_ERROR;
  out = DiscInformation{};
  out.erasable = (answer[2] & 0x10) != 0;
  // Two fields share this byte with the erasable bit: 0x0E gives session state 3 and disc status
  // 2.
  out.lastSessionState = (answer[2] >> 2) & 3;
  out.discStatus = answer[2] & 3;
  out.firstTrack = answer[3];
  // The number is split over bytes 4 (low) and 9 (high): 0x01 in both gives 257.
  out.sessions = static_cast<std::uint16_t>(answer[4] | (arrived > 9 ? answer[9] << 8 : 0));
  out.firstTrackOfLastSession =
      static_cast<std::uint16_t>(answer[5] | (arrived > 10 ? answer[10] << 8 : 0));
  out.lastTrackOfLastSession =
      static_cast<std::uint16_t>(answer[6] | (arrived > 11 ? answer[11] << 8 : 0));
  out.discType = answer[8];
  // A minute of 0xFF means no lead-out address. The field then keeps its default, and
  // _cdrGetCapacity uses it only when it is above 0.
  if (arrived >= 24 && answer[21] != 0xFF) {
    out.lastLeadOutStart = MsfToLba(answer[21], answer[22], answer[23]);
  }
  return CDR_OK;
}

std::uint32_t ReadTrackInformation(std::uint32_t track, TrackInformation& out) {
  std::uint8_t answer[36] = {};
  std::uint32_t arrived = 0;
  // Address type 1: the address field holds a track number.
  const auto cdb = cdb::Make10(cdb::kReadTrackInformation, 0x01, track, 0, sizeof answer);
  if (std::uint32_t result = Run(MakeRequest(cdb, SRB_DIR_IN, answer, sizeof answer), &arrived))
    return result;
  // The size field ends at byte 27, so 28 bytes are the least that fill the record's required
  // part.
  if (arrived < 28) return CDR_UNKNOWN_ERROR;
  out = TrackInformation{};
  out.track = answer[2];
  out.session = answer[3];
  out.control = answer[5] & 0x0F;
  out.reserved = (answer[6] & 0x80) != 0;
  out.blank = (answer[6] & 0x40) != 0;
  out.dataMode = answer[6] & 0x0F;
  out.nextWritableValid = (answer[7] & 0x01) != 0;
  out.start = static_cast<std::int32_t>(ReadBe(answer + 8, 4));
  out.nextWritable = static_cast<std::int32_t>(ReadBe(answer + 12, 4));
  out.freeBlocks = ReadBe(answer + 16, 4);
  out.size = ReadBe(answer + 24, 4);
  // Bytes 28 to 31 are optional. A shorter answer leaves zeros there, so lastRecorded means
  // something only when this flag is set.
  out.lastRecordedValid = (answer[7] & 0x02) != 0 && arrived >= 32;
  out.lastRecorded = static_cast<std::int32_t>(ReadBe(answer + 28, 4));
  return CDR_OK;
}

std::uint32_t ReadToc(std::uint8_t track, dwmod::TocAnswer& out) {
  // Room for the 4-byte header and 100 descriptors of 8 bytes: 99 tracks and the lead-out.
  constexpr std::uint16_t kTocBytes = 804;
  std::uint8_t answer[kTocBytes] = {};
  std::uint32_t arrived = 0;
  if (std::uint32_t result = Run(ReadTocRequest(kTocFormat, track, answer, kTocBytes), &arrived))
    return result;
  return dwmod::DecodeToc(answer, arrived, out) ? CDR_OK : CDR_UNKNOWN_ERROR;
}

std::uint32_t ReadSessionInformation(dwmod::SessionInfo& out, std::uint8_t& adrControl,
                                     std::uint8_t& firstTrackOfLast) {
  std::uint8_t answer[12] = {};
  std::uint32_t arrived = 0;
  if (std::uint32_t result =
          Run(ReadTocRequest(kSessionFormat, 0, answer, sizeof answer), &arrived))
    return result;
  // DecodeSessionInfo takes a full 12-byte array and has no length check of its own, so a short
  // answer must stop here.
  if (arrived < sizeof answer) return CDR_UNKNOWN_ERROR;
  out = dwmod::DecodeSessionInfo(answer);
  adrControl = answer[5];
  firstTrackOfLast = answer[6];
  return CDR_OK;
}

// On false, out is left as it was, so callers must test the result first. _cdrGetCapacity then
// falls back to other sources, while WriteLeadInText gives up.
bool ReadAtip(Atip& out) {
  std::uint8_t answer[28] = {};
  const Completion completion = Execute(ReadTocRequest(kAtipFormat, 0, answer, sizeof answer));
  if (!completion.Good() || completion.transferred < 15) return false;
  // Bytes 12-14: last possible start of the lead-out; byte 6 bit 6: rewritable.
  if (answer[12] == 0 && answer[13] == 0 && answer[14] == 0) return false;
  out.leadOutStart = MsfToLba(answer[12], answer[13], answer[14]);
  // Bytes 8-10: the lead-in's start, a time above 90 minutes counting back from 100.
  const std::int32_t leadIn = MsfToLba(answer[8], answer[9], answer[10]);
  // 450000 is 100 minutes of 60 seconds of 75 blocks. A lead-in at 97:00:00 thus lands 3 minutes,
  // or 13500 blocks, before 00:00:00.
  out.leadInStart = answer[8] >= 90 ? leadIn - 450000 : leadIn;
  out.rewritable = (answer[6] & 0x40) != 0;
  return true;
}

// Works in two steps: a 4-byte read learns the declared length, then a second read fetches
// everything into a buffer of that size.
std::uint32_t ReadCdTextPacks(std::uint8_t* packs, std::uint32_t size, std::uint32_t& length) {
  length = 0;
  std::uint8_t head[4] = {};
  const Completion probe = Execute(ReadTocRequest(kCdTextFormat, 0, head, sizeof head));
  // A disc without CD-TEXT: the drive refuses the format or answers with no packs.
  if (!probe.Good() || probe.transferred < 4) return CDR_OK;
  const std::uint32_t bytes = std::min<std::uint32_t>(ReadBe(head, 2), 0xFFFF);
  // The declared length leaves out its own two bytes, so 2 covers just the rest of the header and
  // no packs follow.
  if (bytes <= 2) return CDR_OK;
  std::vector<std::uint8_t> answer(bytes + 2);
  std::uint32_t arrived = 0;
  if (std::uint32_t result = Run(ReadTocRequest(kCdTextFormat, 0, answer.data(),
                                                static_cast<std::uint16_t>(answer.size())),
                                 &arrived))
    return result;
  // Drops the header and any incomplete pack at the end: 50 bytes arrived leave 46, which is 2
  // packs or 36 bytes.
  const std::uint32_t have = arrived > 4 ? (arrived - 4) / 18 * 18 : 0;
  // Set to the full amount before the copy is cut to size, so a caller can tell that its buffer
  // was too small.
  length = have;
  if (packs != nullptr) std::memcpy(packs, answer.data() + 4, std::min(have, size));
  return CDR_OK;
}

// Returns 0 when the drive refuses or answers short, so callers see no profile and not an error.
std::uint16_t CurrentProfile() {
  std::uint8_t answer[8] = {};
  // RT 2: the header and at most the one feature asked for (0, the profile list) -- only the
  // header is read.
  const auto cdb = cdb::Make10(cdb::kGetConfiguration, 0x02, 0, 0, sizeof answer);
  const Completion completion = Execute(MakeRequest(cdb, SRB_DIR_IN, answer, sizeof answer));
  if (!completion.Good() || completion.transferred < 8) return 0;
  return static_cast<std::uint16_t>(ReadBe(answer + 6, 2));
}

std::uint32_t ReadCapacity(std::uint32_t& lastBlock, std::uint32_t& blockLength) {
  std::uint8_t answer[8] = {};
  std::uint32_t arrived = 0;
  // READ CAPACITY has no allocation length, so the count stays 0 although 8 bytes are expected.
  const auto cdb = cdb::Make10(cdb::kReadCapacity, 0, 0, 0, 0);
  if (std::uint32_t result = Run(MakeRequest(cdb, SRB_DIR_IN, answer, sizeof answer), &arrived))
    return result;
  if (arrived < sizeof answer) return CDR_UNKNOWN_ERROR;
  // This is the address of the last block, not the number of blocks.
  lastBlock = ReadBe(answer, 4);
  blockLength = ReadBe(answer + 4, 4);
  return CDR_OK;
}

}  // namespace mmc
