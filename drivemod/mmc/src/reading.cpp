// Reading, verifying, the drive buffer, audio play and the sub-channel on MMC drives. Every
// read form goes out as READ CD with the matching sector type and main-channel selection
// (READ(10) for plain 2048-byte data), cut to the transfer the device takes.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "dwbridge.h"
#include "dwdrive_codes.h"
#include "dwmod/big_endian.h"
#include "module_entries.h"
#include "info.h"
#include "mmc_command.h"
#include "mmc_state.h"

using namespace mmc;

namespace {

constexpr std::uint32_t kAudioBlock = 2352;
// Used when dwMaxTransfer gives 0 for the device; it allows 32 blocks of 2048 bytes or 27 of 2352
// in one command.
constexpr std::uint32_t kDefaultMaxTransfer = 64 * 1024;

// READ CD forms by the drive API's read type (0 Mode 2, 1 Mode 1, 2 Form 1, 3 Form 2, 4 audio,
// 5 raw) and block size: expected sector type (byte 1 bits 4-2) and main-channel selection
// (byte 9: 0x80 sync, 0x20 header, 0x40 sub-header, 0x10 user data, 0x08 EDC/ECC).
struct ReadForm {
  std::uint8_t type;
  std::uint32_t blockSize;
  std::uint8_t sectorType;
  std::uint8_t selection;
};
// The selected parts must add up to the block size, or the drive sends a different amount than the
// buffer is cut for. Form 1 with 2336 bytes selects 0x58: 8 bytes of sub-header, 2048 of user data
// and 280 of EDC/ECC. The audio row must stay last, because FindForm takes it by position.
constexpr ReadForm kForms[] = {
    {1, 2048, 2, 0x10}, {2, 2048, 4, 0x10}, {2, 2056, 4, 0x50}, {3, 2332, 5, 0x50},
    {3, 2324, 5, 0x10}, {0, 2336, 3, 0x10}, {1, 2336, 2, 0x18}, {2, 2336, 4, 0x58},
    {3, 2336, 5, 0x50}, {0, 2340, 3, 0x30}, {1, 2340, 2, 0x38}, {2, 2340, 4, 0x78},
    {3, 2340, 5, 0x78}, {5, 2352, 0, 0xF8}, {4, 2352, 1, 0x10},
};

// Returns null for a pair not in the table; type 4 never does, so _cdrReadCDDA can use the result
// unchecked.
const ReadForm* FindForm(std::uint32_t type, std::uint32_t blockSize) {
  if (type == 4) return &kForms[std::size(kForms) - 1];  // audio: 2352 whatever is asked
  for (const ReadForm& form : kForms) {
    if (form.type == type && form.blockSize == blockSize) return &form;
  }
  return nullptr;
}

std::uint32_t MaxTransferBytes() {
  const ModuleState& state = State();
  const std::uint32_t maximum =
      dwMaxTransfer(state.drive.hostAdapter, state.drive.target, state.drive.lun);
  return maximum != 0 ? maximum : kDefaultMaxTransfer;
}

// Reads count blocks with READ CD (or READ(10) for plain user data), cut into pieces the device
// takes.
std::uint32_t ReadBlocks(std::uint32_t lba, std::uint32_t count, const ReadForm& form,
                         std::uint8_t* buffer) {
  // At least one block per command, since a limit below the block size would otherwise give 0 and
  // the loop would never advance. With 64 KiB and 2352-byte blocks, 60 blocks go out as 27, 27 and
  // 6.
  const std::uint32_t perCommand = std::max<std::uint32_t>(1, MaxTransferBytes() / form.blockSize);
  while (count > 0) {
    const std::uint32_t blocks = std::min(count, perCommand);
    const std::uint32_t bytes = blocks * form.blockSize;
    Request request;
    if (form.blockSize == 2048 && form.type == 1) {
      request =
          MakeRequest(cdb::Make10(cdb::kRead10, 0, lba, 0, static_cast<std::uint16_t>(blocks)),
                      SRB_DIR_IN, buffer, bytes);
    } else {
      cdb::ReadCd cdb;
      // The sector type sits in bits 4-2 of its byte, so type 5 becomes 0x14.
      cdb.sectorType = static_cast<std::uint8_t>(form.sectorType << 2);
      cdb.lba.Set(lba);
      cdb.count.Set(blocks);
      cdb.selection = form.selection;
      request = MakeRequest(cdb, SRB_DIR_IN, buffer, bytes);
    }
    // The first failing piece ends the read. Pieces before it are already in the buffer, and the
    // caller isn't told how many.
    if (std::uint32_t result = Run(request)) return result;
    lba += blocks;
    buffer += bytes;
    count -= blocks;
  }
  return CDR_OK;
}

// Counts frames from 00:00:00 with binary, not BCD, fields. The 150 frames before LBA 0 are still
// included, unlike in MsfToLba, so 00:02:00 gives 150.
std::uint32_t MsfToBlocks(const std::uint8_t* msf) {
  return (static_cast<std::uint32_t>(msf[0]) * 60 + msf[1]) * 75 + msf[2];
}

}  // namespace

extern "C" {

uint32_t _cdrSetReadPara(uint32_t speed, uint32_t type, uint32_t blockSize) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  // The speed goes first, so a type and size refused below leave the new speed set but the old
  // read form in force.
  if (uint32_t result = _cdrSetRdSp(speed)) {
    if (result != CDR_INVALID_COMMAND) return result;  // a drive without SET CD SPEED reads on
  }
  const ReadForm* form = FindForm(type, blockSize);
  if (!form) return CDR_INVALID_ARGUMENT;
  ModuleState& state = State();
  // Stored from the form and not from the arguments: type 4 with any block size is kept as 2352.
  state.readType = form->type;
  state.readBlockSize = form->blockSize;
  return CDR_OK;
}

// Answers from the module's state without asking the drive; before any _cdrSetReadPara the type is
// 1 and the block size 2048.
uint32_t _cdrGetReadPara(uint8_t* speed, uint8_t* type, uint32_t* blockSize) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  const ModuleState& state = State();
  *speed = state.speed;
  *type = state.readType;
  *blockSize = state.readBlockSize;
  return CDR_OK;
}

// The first parameter is ignored. The buffer must hold count blocks of the size last set with
// _cdrSetReadPara.
uint32_t _cdrRead(uint32_t, uint32_t lba, uint32_t count, void* buffer) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  const ModuleState& state = State();
  const ReadForm* form = FindForm(state.readType, state.readBlockSize);
  if (!form) return CDR_INVALID_ARGUMENT;
  return ReadBlocks(lba, count, *form, static_cast<std::uint8_t*>(buffer));
}

uint32_t _cdrReadCDDA(uint32_t lba, uint32_t count, void* buffer) {
  // No test of the selection, as the audio libraries have always relied on.
  State().errorLatched = false;
  return ReadBlocks(lba, count, *FindForm(4, kAudioBlock), static_cast<std::uint8_t*>(buffer));
}

uint32_t _cdrReadCDDAMsf(const uint8_t* startMsf, const uint8_t* endMsf, void* buffer) {
  const std::uint32_t start = MsfToBlocks(startMsf);
  const std::uint32_t end = MsfToBlocks(endMsf);
  // Positions before 00:02:00 would wrap below LBA 0 in unsigned arithmetic. From 00:02:00 (150)
  // to 00:02:74 (224) the read covers 75 blocks from LBA 0.
  if (start < 150 || end < start) return CDR_INVALID_ARGUMENT;
  // The end position is inclusive.
  return _cdrReadCDDA(start - 150, end - start + 1, buffer);
}

uint32_t _cdrSeek(uint32_t lba) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  return Run(MakeRequest(cdb::Make10(cdb::kSeek10, 0, lba, 0, 0), 0));
}

// The drive checks the blocks on the medium itself; no data is transferred to the host.
uint32_t _cdrVerify(uint32_t lba, uint16_t count) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  return Run(MakeRequest(cdb::Make10(cdb::kVerify10, 0, lba, 0, count), 0));
}

uint32_t _cdrReadBuffer(uint32_t offset, uint32_t length, void* buffer) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  // Mode 0x02 returns plain buffer data without a header. This command has a 3-byte offset at byte
  // 3 and a 3-byte length at byte 6, which don't fit the fields of Make10, so they are written
  // over its zeros.
  cdb::Cdb10 cdb = cdb::Make10(cdb::kReadBuffer, 0x02, 0, 0, 0);
  std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(&cdb);
  dwmod::WriteBe(bytes + 3, 3, offset);
  dwmod::WriteBe(bytes + 6, 3, length);
  // Masked to the 24 bits the length field holds, so that the request and the command agree on the
  // size.
  return Run(MakeRequest(cdb, SRB_DIR_IN, buffer, length & 0xFFFFFF));
}

uint32_t _cdrPlay(uint32_t lba, uint32_t length) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  cdb::Cdb12 cdb;
  cdb.opcode = cdb::kPlayAudio12;
  cdb.address.Set(lba);
  cdb.count.Set(length);
  return Run(MakeRequest(cdb, 0));
}

uint32_t _cdrPlayMsf(const uint8_t* startMsf, const uint8_t* endMsf) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  // Start goes in bytes 3-5 and end in bytes 6-8, both passed on as given, without conversion to
  // LBA.
  std::uint8_t cdb[10] = {cdb::kPlayAudioMsf, 0,         0,         startMsf[0], startMsf[1],
                          startMsf[2],        endMsf[0], endMsf[1], endMsf[2],   0};
  return Run(MakeRequest(cdb, 0));
}

// MMC has no play of a relative track address: the track's start comes from the TOC.
uint32_t _cdrPlayRelativeTrack(uint32_t track, uint32_t relativeLba, uint32_t length) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  dwmod::TocAnswer toc;
  if (uint32_t result = ReadToc(0, toc)) return result;
  // Track 0 is refused first, so track - 1 can't wrap. The size test covers a TOC that names more
  // tracks than it has descriptors for.
  if (track < 1 || track > toc.lastTrack || track - 1 >= toc.descriptors.size())
    return CDR_INVALID_ARGUMENT;
  const std::uint32_t start = dwmod::ReadBe(toc.descriptors[track - 1].start, 4);
  return _cdrPlay(start + relativeLba, length);
}

uint32_t _cdrPause(void) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  // Pause and resume are one command: the lowest bit of the count field is 0 to pause here and 1
  // to resume in _cdrResume.
  return Run(MakeRequest(cdb::Make10(cdb::kPauseResume, 0, 0, 0, 0), 0));
}

uint32_t _cdrResume(void) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  return Run(MakeRequest(cdb::Make10(cdb::kPauseResume, 0, 0, 0, 1), 0));
}

// Track 0 gets only the disc format, with the rest of the record zero. Other tracks get the
// status, position and catalog number first. A failing sub-channel read ends the call with the
// record partly filled.
uint32_t _cdrGetSubChannel(uint32_t track, _cdrSubChannel_t* sub) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  std::memset(sub, 0, sizeof *sub);
  auto subChannel = [](std::uint8_t format, std::uint8_t t, std::uint8_t* answer,
                       std::uint16_t length) {
    // Byte 1 stays 0, so the drive gives positions as block addresses and not as MSF. The track
    // number matters for format 0x03 alone; the other two calls pass 0.
    cdb::Cdb10 cdb = cdb::Make10(cdb::kReadSubChannel, 0, 0, t, length);
    cdb.address.bytes[0] = 0x40;  // SubQ
    cdb.address.bytes[1] = format;
    return Run(MakeRequest(cdb, SRB_DIR_IN, answer, length));
  };
  const auto t = static_cast<std::uint8_t>(track);
  if (t != 0) {
    std::uint8_t position[16] = {};
    if (uint32_t result = subChannel(0x01, 0, position, sizeof position)) return result;
    const std::uint8_t status = position[1];
    // Accepts 0 and the defined audio states 0x11 to 0x15; another value fails the call before it
    // is stored.
    if (status != 0 && (status < 0x11 || status > 0x15)) return CDR_INVALID_ARGUMENT;
    sub->bAudioStatus = status;
    std::memcpy(sub->bAbsolute, position + 8, 4);
    std::memcpy(sub->bRelative, position + 12, 4);
    std::uint8_t catalog[24] = {};
    if (uint32_t result = subChannel(0x02, 0, catalog, sizeof catalog)) return result;
    std::memcpy(sub->bCatalog, catalog + 8, std::min(sizeof sub->bCatalog, std::size_t{16}));
    // The range also takes in paused (0x12) and completed (0x13). For these states the ISRC isn't
    // read, and bAdr, bControl and bIsrc stay zero.
    const bool playing = status >= 0x11 && status <= 0x13;
    if (!playing) {
      std::uint8_t isrc[24] = {};
      if (uint32_t result = subChannel(0x03, t, isrc, sizeof isrc)) return result;
      sub->bAdr = isrc[5] >> 4;
      sub->bControl = isrc[5] & 0x0F;
      std::memcpy(sub->bIsrc, isrc + 8, std::min(sizeof sub->bIsrc, std::size_t{16}));
    }
  }
  DiscInformation disc;
  // A failure here doesn't fail the call; the format is then reported as 0xFF, unknown.
  sub->bDiscFormat = ReadDiscInformation(disc) == CDR_OK ? disc.discType : 0xFF;
  return CDR_OK;
}

}  // extern "C"
