// Command blocks and answers of the MMC writer as typed byte layouts. Every multi-byte field is a
// big-endian byte array read with device/bytes.h; the static_asserts pin each layout to its size
// on the wire, so a field put in the wrong place fails to compile.
#pragma once

#include <cstdint>
#include <cstring>

#include "device/bytes.h"

namespace dwemu::detail::mmc {

using Byte = std::uint8_t;

// A CDB of type T copied out of the request (the caller has checked the length).
template <typename T>
T CdbAs(const std::uint8_t* cdb) {
  T t;
  std::memcpy(&t, cdb, sizeof t);
  return t;
}

struct Cdb6 {  // TEST UNIT READY, REQUEST SENSE, INQUIRY, MODE SENSE/SELECT(6), START STOP...
  Byte opcode, byte1, byte2, byte3, byte4, control;
};
static_assert(sizeof(Cdb6) == 6);

struct InquiryCdb {
  Byte opcode, flags /* bit 0 EVPD, bit 1 CmdDt */, page, allocation[2], control;
};
static_assert(sizeof(InquiryCdb) == 6);

struct Rw10Cdb {  // READ(10), WRITE(10), SEEK(10), PLAY AUDIO(10)
  Byte opcode, flags, lba[4], group, length[2], control;
};
static_assert(sizeof(Rw10Cdb) == 10);

struct Rw12Cdb {  // READ(12), WRITE(12), PLAY AUDIO(12)
  Byte opcode, flags, lba[4], length[4], group, control;
};
static_assert(sizeof(Rw12Cdb) == 12);

struct Alloc10Cdb {  // commands with a 16-bit allocation or parameter list length at bytes 7-8
  Byte opcode, byte1, byte2, byte3, byte4, byte5, byte6, allocation[2], control;
};
static_assert(sizeof(Alloc10Cdb) == 10);

struct ReadCdCdb {
  Byte opcode, sectorType /* bits 4-2 */, lba[4], length[3], fields, subChannel, control;
};
static_assert(sizeof(ReadCdCdb) == 12);

struct ReadCdMsfCdb {
  Byte opcode, sectorType, reserved, start[3], end[3], fields, subChannel, control;
};
static_assert(sizeof(ReadCdMsfCdb) == 12);

struct CloseCdb {
  Byte opcode, immediate, function, reserved, track[2], reserved2[3], control;
};
static_assert(sizeof(CloseCdb) == 10);

struct CueSheetCdb {
  Byte opcode, reserved[5], length[3], control;
};
static_assert(sizeof(CueSheetCdb) == 10);

struct BlankCdb {
  Byte opcode, type /* bit 4 IMMED, bits 2-0 blanking type */, address[4], reserved[5], control;
};
static_assert(sizeof(BlankCdb) == 12);

struct SetSpeedCdb {
  Byte opcode, rotation, read[2], write[2], reserved[5], control;
};
static_assert(sizeof(SetSpeedCdb) == 12);

struct GetPerformanceCdb {
  Byte opcode, dataType, lba[4], reserved[2], maximum[2], type, control;
};
static_assert(sizeof(GetPerformanceCdb) == 12);

struct MechanismStatusCdb {
  Byte opcode, reserved[7], allocation[2], reserved2, control;
};
static_assert(sizeof(MechanismStatusCdb) == 12);

struct ReserveTrackCdb {
  Byte opcode, flags, reserved[3], size[4], control;
};
static_assert(sizeof(ReserveTrackCdb) == 10);

// ---- answers ----

struct DiscInformation {
  Byte length[2], status, firstTrack, sessionsLsb, firstTrackLastSessionLsb,
      lastTrackLastSessionLsb, validity, discType, sessionsMsb, firstTrackLastSessionMsb,
      lastTrackLastSessionMsb, discId[4], leadInStart[4], lastLeadOut[4], barCode[8],
      applicationCode, opcTables;
};
static_assert(sizeof(DiscInformation) == 34);

struct TrackInformation {
  Byte length[2], trackLsb, sessionLsb, reserved, trackMode, dataMode, validity, start[4], nwa[4],
      freeBlocks[4], packetSize[4], size[4], lastRecorded[4], trackMsb, sessionMsb, reserved2[2];
};
static_assert(sizeof(TrackInformation) == 36);

struct TocEntry {  // READ TOC formats 0 and 1
  Byte reserved, adrControl, track, reserved2, address[4];
};
static_assert(sizeof(TocEntry) == 8);

struct FullTocEntry {  // READ TOC formats 2 and 3
  Byte session, adrControl, tno, point, min, sec, frame, zero, pmin, psec, pframe;
};
static_assert(sizeof(FullTocEntry) == 11);

struct AtipData {
  Byte length[2], reserved[2], power, uru, discType, reserved2, leadIn[3], reserved3, leadOut[3],
      reserved4, a1[3], reserved5, a2[3], reserved6, a3[3], reserved7;
};
static_assert(sizeof(AtipData) == 28);

struct WriteParametersPage {  // mode page 0x05
  Byte code, length, writeType /* bit 6 BUFE, bit 4 test write, bits 3-0 type */,
      track /* bits 7-6 multi-session, bit 4 copy, bits 3-0 track mode */, dataBlockType, linkSize,
      reserved, applicationCode, sessionFormat, reserved2, packetSize[4], audioPause[2],
      catalog[16], isrc[16], subHeader[4];
};
static_assert(sizeof(WriteParametersPage) == 52);

struct CapabilitiesHead {  // mode page 0x2A up to the count of write speed descriptors
  Byte code, length, read, write, audio, cdda, mechanism, mechanism2, maxReadSpeed[2],
      volumeLevels[2], bufferKiB[2], readSpeed[2], reserved, digitalOutput, maxWriteSpeed[2],
      writeSpeed[2], copyRevision[2], reserved2[3], rotation, selectedWriteSpeed[2],
      speedDescriptors[2];
};
static_assert(sizeof(CapabilitiesHead) == 32);

struct FeatureHeader {
  Byte code[2], flags /* version << 2 | persistent << 1 | current */, length;
};
static_assert(sizeof(FeatureHeader) == 4);

}  // namespace dwemu::detail::mmc
