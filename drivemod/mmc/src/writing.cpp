// Writing on MMC drives: the write parameters page, WRITE(10) at the next writable address (cut
// to the transfer the device takes), cache flush, closing, track reservation, disc-at-once
// through SEND CUE SHEET from LBA -150, and blanking.
#include <algorithm>
#include <cstring>

#include "cd_text.h"
#include "cue_sheet.h"
#include "dwbridge.h"
#include "dwdrive_codes.h"
#include "module_entries.h"
#include "info.h"
#include "mmc_command.h"
#include "mmc_state.h"
#include "mode_pages.h"

using namespace mmc;

namespace {

constexpr std::uint8_t kWriteTypeTao = 1;
constexpr std::uint8_t kWriteTypeSao = 2;
constexpr std::uint8_t kAudioType = 4;
constexpr std::uint32_t kDefaultMaxTransfer = 64 * 1024;

// Per type of the drive API (0 Mode 2, 1 Mode 1, 2 Form 1, 3 Form 2, 4 audio): block length,
// data block type of the write parameters page and session format.
struct TypeRow {
  std::uint32_t blockLength;
  std::uint8_t dataBlockType;
  std::uint8_t sessionFormat;
};
constexpr TypeRow kTypes[5] = {
    {2336, 9, 0x20}, {2048, 8, 0x00}, {2056, 11, 0x20}, {2332, 13, 0x20}, {2352, 0, 0x00}};

struct WriteSetup {
  std::uint8_t writeType = kWriteTypeTao;
  std::uint8_t trackMode = 4;  // control nibble
  std::uint8_t dataBlockType = 8;
  std::uint8_t sessionFormat = 0;
  bool nextSessionAllowed = true;
};

std::uint32_t ApplyWriteSetup(const WriteSetup& setup) {
  const ModuleState& state = State();
  return ChangePage(kWriteParametersPage, [&](std::uint8_t* page) {
    // BUFE on: the drive waits for data instead of failing with a buffer under-run.
    page[2] = static_cast<std::uint8_t>(0x40 | (state.testWrite ? 0x10 : 0) | setup.writeType);
    page[3] = static_cast<std::uint8_t>((setup.nextSessionAllowed ? 0xC0 : 0x00) |
                                        (setup.trackMode & 0x0F));
    page[4] = setup.dataBlockType;
    page[8] = setup.sessionFormat;
    if (page[1] >= 0x0E) {  // audio pause length: the usual two seconds
      page[14] = 0x00;
      page[15] = 150;
    }
  });
}

// Bytes one command may move: the device's maximum as the bridge knows it.
std::uint32_t MaxTransferBytes() {
  const ModuleState& state = State();
  const std::uint32_t maximum =
      dwMaxTransfer(state.drive.hostAdapter, state.drive.target, state.drive.lun);
  return maximum != 0 ? maximum : kDefaultMaxTransfer;
}

// WRITE(10) of count blocks at address, split so that no command exceeds the maximum.
std::uint32_t WriteBlocks(std::int32_t address, std::uint32_t count, std::uint32_t blockSize,
                          const std::uint8_t* data) {
  const std::uint32_t perCommand = std::max<std::uint32_t>(1, MaxTransferBytes() / blockSize);
  while (count > 0) {
    const std::uint32_t blocks = std::min(count, perCommand);
    const auto cdb = cdb::Make10(cdb::kWrite10, 0, static_cast<std::uint32_t>(address), 0,
                                 static_cast<std::uint16_t>(blocks));
    if (std::uint32_t result =
            Run(MakeRequest(cdb, SRB_DIR_OUT, const_cast<std::uint8_t*>(data), blocks * blockSize)))
      return result;
    address += static_cast<std::int32_t>(blocks);
    data += std::size_t{blocks} * blockSize;
    count -= blocks;
  }
  return CDR_OK;
}

std::uint32_t CloseTrackSession(std::uint8_t function, std::uint16_t track) {
  // Immediate: the drive answers at once and reports "in progress" until it is done.
  const auto cdb = cdb::Make10(cdb::kCloseTrackSession, 0x01,
                               static_cast<std::uint32_t>(function) << 24 | track, 0, 0);
  if (std::uint32_t result = Run(MakeRequest(cdb, 0))) return result;
  return WaitUntilDone();
}

// The drive is claimed for this process alone before the first command that changes the disc:
// no automounter or other burner may come between the commands of a recording.
std::uint32_t Claim() {
  const dwmod::DriveAddress& drive = State().drive;
  switch (dwClaimDevice(drive.hostAdapter, drive.target, drive.lun)) {
    case DW_CLAIM_OK:
      return CDR_OK;
    case DW_CLAIM_NO_DEVICE:
      return CDR_NO_DRIVE;
    default:
      return CDR_DRIVE_BUSY;
  }
}

// The failure of an earlier write wins over the result of what follows it.
std::uint32_t TakePendingWrite() {
  ModuleState& state = State();
  const std::uint32_t pending = state.pendingWriteResult;
  state.pendingWriteResult = CDR_OK;
  return pending;
}

}  // namespace

extern "C" {

uint32_t _cdrSetWritePara(const _cdrWritePara_t* para) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  if (uint32_t pending = TakePendingWrite()) return pending;
  if (uint32_t claimed = Claim()) return claimed;
  ModuleState& state = State();
  // The record is packed: its fields are copied before use.
  const std::uint8_t type = para->bType;
  const std::uint32_t blockLength = para->dwBlockLength;
  if (type > kAudioType || kTypes[type].blockLength != blockLength) return CDR_INVALID_ARGUMENT;
  std::uint16_t track = para->bTrack;
  if (track == 0) {
    DiscInformation disc;
    if (uint32_t result = ReadDiscInformation(disc)) return result;
    if (!disc.Appendable()) return CDR_ILLEGAL_TRACK_MODE;
    track = disc.lastTrackOfLastSession;
    TrackInformation last;
    if (disc.discStatus != 0 && ReadTrackInformation(track, last) == CDR_OK && !last.blank) ++track;
  }
  WriteSetup setup;
  setup.dataBlockType = kTypes[type].dataBlockType;
  setup.sessionFormat = kTypes[type].sessionFormat;
  std::uint8_t control = 0x4;  // data, uninterrupted
  if (type == kAudioType) control = para->bPreEmphasis ? 0x1 : 0x0;
  if (!para->bCopyProhibited) control |= 0x2;
  setup.trackMode = control;
  if (uint32_t result = ApplyWriteSetup(setup)) return result;
  TrackInformation next;
  if (uint32_t result = ReadTrackInformation(track, next)) return result;
  state.nextTrack = static_cast<std::uint8_t>(track);
  state.writeBlockSize = blockLength;
  state.daoArmed = false;
  state.daoNextAddress = next.nextWritable;
  return CDR_OK;
}

uint32_t _cdrGetWritePara(_cdrWritePara_t* para) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  std::memset(para, 0xFF, sizeof *para);
  ModeData10 data;
  if (uint32_t result = SensePage(kWriteParametersPage, data)) return result;
  if (data.PageBytes() < 10) return CDR_UNKNOWN_ERROR;
  const std::uint8_t* page = data.page();
  para->bFormat = page[8] & 0x7F;
  para->bTrack = State().nextTrack;
  std::uint8_t type = 0xFF;
  for (std::uint8_t t = 0; t <= kAudioType; ++t) {
    if (kTypes[t].dataBlockType == (page[4] & 0x0F)) type = t;
  }
  para->bType = type;
  const std::uint32_t blockLength = type <= kAudioType ? kTypes[type].blockLength : 0;
  para->dwBlockLength = blockLength;
  para->bCopyProhibited = (page[3] & 0x02) ? 0 : 1;
  para->bPreEmphasis = page[3] & 0x01;
  std::memset(para->bVendor, '0', sizeof para->bVendor);
  para->bZero = 0;
  return CDR_OK;
}

uint32_t _cdrWrite(uint32_t, uint32_t count, uint32_t, const void* buffer) {
  ModuleState& state = State();
  if (state.notSelected) return CDR_NO_DRIVE;
  state.errorLatched = false;
  if (!state.writeBlockSize) return CDR_INVALID_ARGUMENT;
  if (uint32_t pending = TakePendingWrite()) return pending;
  // The engine's address counter is its own; the drive writes only at its next writable
  // address, which the module keeps.
  const uint32_t result = WriteBlocks(state.daoNextAddress, count, *state.writeBlockSize,
                                      static_cast<const std::uint8_t*>(buffer));
  if (result == CDR_OK) {
    state.daoNextAddress += static_cast<std::int32_t>(count);
    state.trackOpen = !state.daoArmed;
  }
  return result;
}

uint32_t _cdrWriteTrack(uint32_t, uint32_t, uint32_t, uint32_t count, const void* buffer) {
  return _cdrWrite(0, count, 0, buffer);
}

uint32_t _cdrSyncCache(void) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  const uint32_t pending = TakePendingWrite();
  const auto cdb = cdb::Make10(cdb::kSynchronizeCache, 0x02, 0, 0, 0);  // immediate
  uint32_t result = Run(MakeRequest(cdb, 0));
  if (result == CDR_OK) result = WaitUntilDone();
  ModuleState& state = State();
  state.daoArmed = false;
  // The engine ends a track-at-once track with the flush: the drive closes it (run-out) now,
  // so that the next track starts behind its pre-gap.
  if (result == CDR_OK && pending == CDR_OK && state.trackOpen) {
    state.trackOpen = false;
    result = CloseTrackSession(0x01, state.nextTrack);
  }
  return pending ? pending : result;
}

uint32_t _cdrFinishTrk(void) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  State().trackOpen = false;
  return CloseTrackSession(0x01, State().nextTrack);
}

uint32_t _cdrCloseSession(uint32_t leaveOpen, uint32_t) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  if (uint32_t claimed = Claim()) return claimed;
  // Whether another session may follow is a field of the write parameters page.
  const bool test = State().testWrite;
  if (uint32_t result = ChangePage(kWriteParametersPage, [leaveOpen, test](std::uint8_t* page) {
        page[2] = static_cast<std::uint8_t>((page[2] & ~0x10) | (test ? 0x10 : 0));
        page[3] = static_cast<std::uint8_t>((page[3] & 0x3F) | (leaveOpen ? 0xC0 : 0x00));
      })) {
    return result;
  }
  return CloseTrackSession(0x02, 0);
}

uint32_t _cdrReserveTrack(uint32_t length, uint8_t* track) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  const auto cdb = cdb::Make10(cdb::kReserveTrack, 0, 0, 0, 0);
  cdb::Cdb10 reserve = cdb;
  // Bytes 5-8: the reservation size in blocks.
  std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(&reserve);
  dwmod::WriteBe(bytes + 5, 4, length);
  if (uint32_t result = Run(MakeRequest(reserve, 0))) return result;
  DiscInformation disc;
  const uint32_t result = ReadDiscInformation(disc);
  *track = result == CDR_OK ? static_cast<uint8_t>(disc.lastTrackOfLastSession) : 0;
  return result;
}

uint32_t _cdrWriteDAO(uint32_t discFormat, uint32_t length, const void* cueSheet) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  std::vector<std::uint8_t> sheet =
      TranslateCueSheet(static_cast<const std::uint8_t*>(cueSheet), length & 0xFFFF);
  if (sheet.empty()) return CDR_ILLEGAL_TRACK_MODE;
  const bool leadInText = !State().cdTextPacks.empty();
  // The lead-in entry asks for the host's R-W sub-channel: the CD-TEXT packs.
  for (std::size_t at = 0; leadInText && at < sheet.size(); at += 8)
    if ((sheet[at] & 0x0F) == 1 && sheet[at + 1] == 0) sheet[at + 3] |= 0x40;
  if (uint32_t claimed = Claim()) return claimed;
  WriteSetup setup;
  setup.writeType = kWriteTypeSao;
  // The first entry of address kind 1 is the lead-in's (catalogue number entries come first).
  std::size_t leadIn = 0;
  while (leadIn + 8 < sheet.size() && (sheet[leadIn] & 0x0F) != 1) leadIn += 8;
  setup.trackMode = sheet[leadIn] >> 4;
  setup.dataBlockType = (sheet[leadIn + 3] & 0x30) == 0x10 ? 8 : 0;
  setup.sessionFormat = static_cast<std::uint8_t>(discFormat);
  setup.nextSessionAllowed = false;
  if (uint32_t result = ApplyWriteSetup(setup)) return result;
  cdb::Cdb10 cdb = cdb::Make10(cdb::kSendCueSheet, 0, 0, 0, 0);
  // Bytes 6-8: the cue sheet's length.
  std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(&cdb);
  dwmod::WriteBe(bytes + 6, 3, static_cast<std::uint32_t>(sheet.size()));
  if (uint32_t result = Run(MakeRequest(cdb, SRB_DIR_OUT, const_cast<std::uint8_t*>(sheet.data()),
                                        static_cast<std::uint32_t>(sheet.size()))))
    return result;
  if (leadInText)
    if (uint32_t result = WriteLeadInText(-static_cast<std::int32_t>(kPreGap), WriteBlocks))
      return result;
  ModuleState& state = State();
  state.daoArmed = true;
  state.daoNextAddress = -static_cast<std::int32_t>(kPreGap);
  state.nextTrack = 1;
  return CDR_OK;
}

uint32_t _cdrSetDAOPara(uint32_t blockSize, uint32_t) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  State().writeBlockSize = blockSize;
  return CDR_OK;
}

uint32_t _cdrWriteBuffer(uint32_t offset, uint32_t length, const void* buffer) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  cdb::Cdb10 cdb = cdb::Make10(cdb::kWriteBuffer, 0x02, 0, 0, 0);  // mode 2: data
  std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(&cdb);
  dwmod::WriteBe(bytes + 3, 3, offset);
  dwmod::WriteBe(bytes + 6, 3, length);
  return Run(MakeRequest(cdb, SRB_DIR_OUT, const_cast<void*>(buffer), length & 0xFFFFFF));
}

uint32_t _cdrBlank(uint32_t mode) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  std::uint8_t type = 0;
  switch (mode) {
    case CDR_BLANK_ALL:
      type = 0x00;
      break;
    case CDR_BLANK_FAST:
      type = 0x01;
      break;
    case CDR_BLANK_SESSION:
      type = 0x06;
      break;
    default:
      return CDR_INVALID_ARGUMENT;
  }
  DiscInformation disc;
  if (uint32_t result = ReadDiscInformation(disc)) return result;
  // A write-once disc: what the drive itself answers (05/30: incompatible medium).
  if (!disc.erasable) return CDR_ILLEGAL_TRACK_MODE;
  if (uint32_t claimed = Claim()) return claimed;
  cdb::Cdb12 cdb;
  cdb.opcode = cdb::kBlank;
  cdb.byte1 = static_cast<std::uint8_t>(0x10 | type);  // immediate
  if (uint32_t result = Run(MakeRequest(cdb, 0))) return result;
  return WaitUntilDone();
}

}  // extern "C"
