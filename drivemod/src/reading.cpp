// Reading, verifying, the drive buffer and audio play on recorder model 1.
#include <cstring>

#include "big_endian.h"
#include "cdb.h"
#include "command.h"
#include "dwdrive_codes.h"
#include "kx710032.h"
#include "mode_pages.h"
#include "module_state.h"

using namespace kx;

namespace {

// Turns the read, verify, buffer and play entries into commands for Run. _cdrSetReadPara sets the
// speed, sends density and block length to the drive and then stores the block size in the module
// state, where _cdrRead picks it up to size its transfer, so it belongs before _cdrRead. The CD
// audio reads use the fixed 2352-byte block instead. _cdrReadCDDAMsf converts its positions and
// hands over to _cdrReadCDDA.
constexpr std::uint32_t kAudioBlock = 2352;

// Density codes of the read format by type (0 Mode 2 ... 5 raw) and block size; -1 where the
// pair is refused. Audio takes 0x81 for any block size.
struct DensityRow {
  std::uint32_t blockSize;
  int byType[6];
};
constexpr DensityRow kDensity[] = {
    //          Mode 2 Mode 1 Form 1 Form 2 audio  raw
    {2048, {-1, 0x00, 0x00, -1, 0x81, -1}},     {2056, {-1, -1, 0x00, -1, 0x81, -1}},
    {2332, {-1, -1, -1, 0x00, 0x81, -1}},       {2336, {0x02, 0x02, 0x02, 0x02, 0x81, -1}},
    {2340, {0x03, 0x00, 0x03, 0x03, 0x81, -1}}, {2352, {-1, -1, -1, -1, 0x81, 0x00}},
};
constexpr std::uint32_t kAudioType = 4;

// Looks up the density by row for the block size and by column for the type. Type 1 with 2340
// gives 0x00, type 1 with 2056 gives -1, and so does a size without a row.
int DensityFor(std::uint32_t type, std::uint32_t blockSize) {
  if (type == kAudioType) return 0x81;
  // Keeps the index inside the six columns of byType.
  if (type > 5) return -1;
  for (const DensityRow& row : kDensity) {
    if (row.blockSize == blockSize) return row.byType[type];
  }
  return -1;
}

#pragma pack(push, 1)
// MODE SELECT parameter list of the read format: header and one block descriptor, no page.
struct ReadFormatParameters {
  // The last byte is the block descriptor length: the eight bytes that follow the header.
  std::uint8_t header[4] = {0x00, 0x00, 0x00, 0x08};
  std::uint8_t density = 0;
  std::uint8_t blockCount[3] = {};
  std::uint8_t reserved = 0;
  Be24 blockLength{};
};
#pragma pack(pop)
// The size serves as both the CDB length and the transfer length, so padding would shift the
// descriptor fields and change both.
static_assert(sizeof(ReadFormatParameters) == 12);

// Takes binary minute, second and frame at 75 frames a second and leaves the 150-block offset in:
// 00:02:00 gives 150.
std::uint32_t MsfToBlocks(const std::uint8_t* msf) {
  return (static_cast<std::uint32_t>(msf[0]) * 60 + msf[1]) * 75 + msf[2];
}

// PAUSE/RESUME goes out with the CDB length field 12 and no sense data, as the recorder's
// driver has always sent it.
uint32_t PauseResume(const std::uint8_t (&cdb)[10]) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  Request request = MakeRequest(cdb, 0);
  // Set after MakeRequest because they replace values in the request it returned.
  request.cdbLengthField = 12;
  request.senseLength = 0;
  return Run(request);
}

}  // namespace

extern "C" {

uint32_t _cdrSetReadPara(uint32_t speed, uint32_t type, uint32_t blockSize) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  // The speed is changed first, so it stays changed when the type and block size are refused
  // below.
  if (uint32_t result = _cdrSetRdSp(speed)) return result;
  const int density = DensityFor(type, blockSize);
  if (density < 0) return CDR_INVALID_ARGUMENT;
  ReadFormatParameters parameters;
  parameters.density = static_cast<std::uint8_t>(density);
  parameters.blockLength.Set(blockSize);
  cdb::ModeSelect6 cdb;
  cdb.length = sizeof parameters;
  if (uint32_t result = Run(MakeRequest(cdb, 0, &parameters, sizeof parameters))) return result;
  // Stored only once the drive has accepted the format, so a failed call leaves the previous size
  // for _cdrRead.
  State().readBlockSize = blockSize;
  return CDR_OK;
}

uint32_t _cdrGetReadPara(uint8_t* speed, uint8_t* type, uint32_t* blockSize) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  ModeData speedData;
  // Both pages are read before any output is written, so a failure of either leaves all three
  // outputs alone.
  if (uint32_t result = SensePage(kSpeedPage, speedData)) return result;
  ModeData format;
  if (uint32_t result = SensePage(kDiscFormatPage, format)) return result;
  *speed = speedData.page()[2];
  // The block length is bytes 5 to 7 of the descriptor, which makes it bytes 9 to 11 of the mode
  // data.
  const std::uint32_t size = ReadBe(format.bytes + kBlockDescriptor + 5, 3);
  const std::uint8_t density = format.bytes[kBlockDescriptor];
  const std::uint8_t f = format.page()[2];
  *blockSize = size;
  // The format byte itself is the answer when no rule below fits. Format 0x20 with size 2336 gives
  // type 0, but with size 2352 it stays 0x20.
  std::uint8_t derived = f;
  if (f == 0x00) {
    if (size == 2048)
      derived = 1;
    else if (size == kAudioBlock)
      derived = density == 0x81 ? 4 : 5;
  } else if (f == 0x10 || f == 0x20) {
    if (size == 2056)
      derived = 2;
    else if (size == 2332)
      derived = 3;
    else if (size == 2336)
      derived = 0;
  }
  *type = derived;
  return CDR_OK;
}

uint32_t _cdrRead(uint32_t, uint32_t lba, uint32_t count, void* buffer) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  cdb::Read6 cdb;
  // READ(6) has room for a 21-bit address; higher bits are dropped.
  cdb.lba.Set(lba & 0x1FFFFF);
  cdb.count = static_cast<std::uint8_t>(count);
  // With a stored block size of 2048, a count of 16 gives 32768 bytes, and the caller's buffer
  // must hold that many.
  const std::uint32_t length = static_cast<std::uint32_t>(cdb.count) * State().readBlockSize;
  return Run(MakeRequest(cdb, SRB_DIR_IN, buffer, length));
}

uint32_t _cdrReadCDDA(uint32_t lba, uint32_t count, void* buffer) {
  // No test of the selection, as the audio libraries have always relied on.
  State().errorLatched = false;
  cdb::ReadCdda cdb;
  cdb.lba.Set(lba);
  cdb.count.Set(count);
  return Run(MakeRequest(cdb, SRB_DIR_IN, buffer, count * kAudioBlock));
}

// Start must be at least 00:02:00 and end must not lie before start, as the subtractions are
// unsigned. From 00:02:00 to 00:03:00 the values are 150 and 225, which reads 76 blocks from
// address 0.
uint32_t _cdrReadCDDAMsf(const uint8_t* startMsf, const uint8_t* endMsf, void* buffer) {
  const std::uint32_t start = MsfToBlocks(startMsf);
  const std::uint32_t end = MsfToBlocks(endMsf);
  // The end position is inclusive.
  return _cdrReadCDDA(start - 150, end - start + 1, buffer);
}

uint32_t _cdrSeek(uint32_t lba) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  cdb::Seek10 cdb;
  cdb.lba.Set(lba);
  return Run(MakeRequest(cdb, SRB_DIR_IN));
}

uint32_t _cdrVerify(uint32_t lba, uint16_t count) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  cdb::Verify10 cdb;
  cdb.lba.Set(lba);
  cdb.count.Set(count);
  return Run(MakeRequest(cdb, SRB_DIR_IN));
}

uint32_t _cdrReadBuffer(uint32_t offset, uint32_t length, void* buffer) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  cdb::Buffer10 cdb;
  // 0x3C is the READ BUFFER opcode.
  cdb.opcode = 0x3C;
  cdb.offset.Set(offset);
  cdb.length.Set(length);
  // Limits the transfer to the 24 bits that the length field of READ BUFFER can express.
  return Run(MakeRequest(cdb, SRB_DIR_IN, buffer, length & 0xFFFFFF));
}

uint32_t _cdrPlay(uint32_t lba, uint32_t length) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  cdb::Play12 cdb;
  cdb.lba.Set(lba);
  cdb.length.Set(length);
  return Run(MakeRequest(cdb, 0));
}

uint32_t _cdrPlayMsf(const uint8_t* startMsf, const uint8_t* endMsf) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  cdb::PlayMsf cdb;
  // The positions go out byte for byte as the caller gave them, without conversion to block
  // addresses.
  std::memcpy(cdb.start, startMsf, 3);
  std::memcpy(cdb.end, endMsf, 3);
  return Run(MakeRequest(cdb, 0));
}

uint32_t _cdrPlayRelativeTrack(uint32_t track, uint32_t relativeLba, uint32_t length) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  cdb::PlayTrackRelative12 cdb;
  cdb.lba.Set(relativeLba);
  cdb.length.Set(length);
  // Only the low eight bits of track are sent.
  cdb.track = static_cast<std::uint8_t>(track);
  return Run(MakeRequest(cdb, 0));
}

uint32_t _cdrPause(void) { return PauseResume(cdb::kPause); }
uint32_t _cdrResume(void) { return PauseResume(cdb::kResume); }

}  // extern "C"
