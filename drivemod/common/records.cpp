// The shared record fillers.
#include "dwmod/records.h"

#include <cstring>

#include "dwdrive_codes.h"
#include "dwmod/big_endian.h"

namespace dwmod {

// Translates what a command module has read from a drive into the drive API's records, and audio
// port settings in both directions. The functions keep no state and write straight into the
// caller's record or page. Disc kinds come either from a table of contents, where the first two
// descriptors decide, or from track counts.
std::uint32_t KindsFromToc(const TocAnswer& toc, _cdrMedium_t* medium) {
  constexpr std::uint8_t kDataBit = 0x04;
  if (toc.descriptors.empty()) return CDR_UNKNOWN_ERROR;
  const bool dataFirst = (toc.descriptors[0].adrControl & kDataBit) != 0;
  medium->bDataKind = dataFirst ? 1 : 0;
  medium->bAudioKind = 0;
  if (toc.firstTrack != toc.lastTrack) {
    if (toc.descriptors.size() < 2) return CDR_UNKNOWN_ERROR;
    // An audio second track gives audio kind 1 after a data track and 2 after an audio track.
    if ((toc.descriptors[1].adrControl & kDataBit) == 0) medium->bAudioKind = dataFirst ? 1 : 2;
  }
  return CDR_OK;
}

void KindsFromTracks(std::size_t audio, std::size_t data, std::uint8_t firstDataMode,
                     std::uint8_t discType, _cdrMedium_t* medium) {
  constexpr std::uint8_t kDiscTypeXa = 0x20;
  if (audio == 0) {
    medium->bAudioKind = 0;
    medium->bDataKind = discType == kDiscTypeXa ? 2 : 1;
  } else if (data != 0) {
    medium->bAudioKind = 1;
    // Any other mode leaves bDataKind as the caller had it, unless the XA case below sets it.
    if (firstDataMode == 1)
      medium->bDataKind = 1;
    else if (firstDataMode == 2)
      medium->bDataKind = 2;
    // On a mixed disc the XA type overrides both kinds chosen above.
    if (discType == kDiscTypeXa) {
      medium->bAudioKind = 2;
      medium->bDataKind = 4;
    }
  } else {
    medium->bAudioKind = 2;
    medium->bDataKind = 0;
  }
}

void FillNextTrackRecord(_cdrTrackInfo_t* info, std::uint32_t start, std::uint32_t remaining) {
  WriteBe(info->bStart, 4, start);
  info->dwLength = 0;
  // For this record the field carries the remaining block count, not an address.
  info->dwSecondAddress = remaining;
  info->bRecordingState = 4;
  info->bCopyProhibited = 0xFF;
  info->bTrackKind = 0xFF;
  info->bDataMode = 0xFF;
  info->bTrackStatus = 0xFF;
  info->dwReserved = 255;
}

// The product is formed in 32 bits because 147 times a 16-bit count can exceed 16 bits; 1000 free
// blocks give 147000 >> 6 = 2296 KiB.
void FillUnitInfo(_cdrUnitInfo_t* info, const std::uint8_t (&inquiry)[51],
                  std::uint16_t freeBlocks) {
  info->bDeviceType = inquiry[0] & 0x1F;
  std::memcpy(info->strVendorId, inquiry + 8, sizeof info->strVendorId);
  std::memcpy(info->strProductId, inquiry + 16, sizeof info->strProductId);
  std::memcpy(info->strRevision, inquiry + 32, sizeof info->strRevision);
  std::memcpy(info->bVendorSpecific, inquiry + 36, sizeof info->bVendorSpecific);
  // 2352-byte blocks to KiB: 2352 / 1024 = 147 / 64.
  info->wBufferSize = static_cast<uint16_t>((static_cast<uint32_t>(freeBlocks) * 147) >> 6);
}

void ReadAudioPara(const std::uint8_t* page, _cdrAudioPara_t* para) {
  para->bPort0Channel = page[8] & 0x0F;
  para->bPort0Volume = page[9];
  para->bPort1Channel = page[10] & 0x0F;
  para->bPort1Volume = page[11];
}

// Changes a page in place, so it must already hold the drive's current values: the upper nibbles
// of the channel bytes survive. With 0x31 in the page and channel 2 in the record, the byte
// becomes 0x32.
void ApplyAudioPara(std::uint8_t* page, const _cdrAudioPara_t* para) {
  page[2] |= 0x04;  // immediate
  page[8] = static_cast<std::uint8_t>((page[8] & 0xF0) | (para->bPort0Channel & 0x0F));
  page[9] = para->bPort0Volume;
  page[10] = static_cast<std::uint8_t>((page[10] & 0xF0) | (para->bPort1Channel & 0x0F));
  page[11] = para->bPort1Volume;
}

}  // namespace dwmod
