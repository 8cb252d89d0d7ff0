// Sending the information requests and decoding their answers.
#include "info_requests.h"

#include <cstring>
#include <memory>
#include <new>

#include "cdb.h"
#include "command.h"
#include "dwdrive_codes.h"
#include "module_state.h"

namespace kx {
namespace {

// Builds a vendor information or READ TOC command, runs it and passes the answer to its decoder.
// The track information and PMA answers land in separate areas of the module's work buffer, so
// reading one leaves the other in place, while a second request of the same kind overwrites the
// first answer. The other answers use zeroed buffers that live only for the call. A non-zero
// result from Run goes back unchanged before anything is decoded.
constexpr std::uint8_t kKindTrackInfo = 0xC0;
constexpr std::uint8_t kKindDiscInfo = 0x40;
constexpr std::uint8_t kKindPma = 0x80;
constexpr std::uint8_t kTocFormat = 0x00;
constexpr std::uint8_t kSessionFormat = 0x40;
constexpr std::uint8_t kFullTocFormat = 0x80;

cdb::VendorInfo10 VendorInfo(std::uint8_t track, std::uint16_t allocation, std::uint8_t kind) {
  cdb::VendorInfo10 cdb;
  cdb.track = track;
  cdb.allocation.Set(allocation);
  cdb.kind = kind;
  return cdb;
}

cdb::ReadToc10 ReadTocCdb(std::uint8_t trackOrSession, std::uint16_t allocation,
                          std::uint8_t format) {
  cdb::ReadToc10 cdb;
  cdb.trackOrSession = trackOrSession;
  cdb.allocation.Set(allocation);
  cdb.format = format;
  return cdb;
}

}  // namespace

std::uint32_t ReadTrackInformation(std::uint8_t track, TrackInfoAnswer& out) {
  std::uint8_t* buffer = State().workBuffer.get();
  // The buffer is missing when its allocation failed or the module found no usable host adapter at
  // load.
  if (!buffer) return CDR_OUT_OF_MEMORY;
  // The area is reused, so without clearing it bytes of an earlier answer would remain behind a
  // shorter one.
  std::memset(buffer, 0, kTrackInfoBytes);
  std::uint32_t arrived = 0;
  const Request request =
      MakeRequest(VendorInfo(track, kTrackInfoBytes, kKindTrackInfo), 0, buffer, kTrackInfoBytes);
  if (std::uint32_t result = Run(request, &arrived)) return result;
  return DecodeTrackInfo(buffer, arrived, out) ? CDR_OK : CDR_UNKNOWN_ERROR;
}

std::uint32_t ReadDiscInformation(DiscInfo& out) {
  std::uint8_t answer[12] = {};
  if (std::uint32_t result =
          Run(MakeRequest(VendorInfo(1, sizeof answer, kKindDiscInfo), 0, answer, sizeof answer))) {
    return result;
  }
  // No arrived count is requested here; bytes the drive did not send are decoded as the zeros set
  // above.
  out = DecodeDiscInfo(answer);
  return CDR_OK;
}

std::uint32_t ReadPma(std::uint8_t track, PmaAnswer& out) {
  std::uint8_t* work = State().workBuffer.get();
  if (!work) return CDR_OUT_OF_MEMORY;
  // The PMA area covers bytes 1984 to 2975, well inside the 38000 bytes of the work buffer.
  std::uint8_t* buffer = work + kTrackInfoBytes;
  std::memset(buffer, 0, kPmaBufferBytes);
  std::uint32_t arrived = 0;
  const Request request =
      MakeRequest(VendorInfo(track, kPmaAllocation, kKindPma), 0, buffer, kPmaBufferBytes);
  if (std::uint32_t result = Run(request, &arrived)) return result;
  return DecodePma(buffer, arrived, out) ? CDR_OK : CDR_UNKNOWN_ERROR;
}

std::uint32_t ReadToc(std::uint8_t track, TocAnswer& out) {
  // Room for the 4-byte TOC header and 100 descriptors of 8 bytes: 99 tracks and the lead-out.
  constexpr std::uint16_t kTocBytes = 804;
  std::uint8_t answer[kTocBytes] = {};
  std::uint32_t arrived = 0;
  if (std::uint32_t result = Run(
          MakeRequest(ReadTocCdb(track, kTocBytes, kTocFormat), 0, answer, kTocBytes), &arrived)) {
    return result;
  }
  return DecodeToc(answer, arrived, out) ? CDR_OK : CDR_UNKNOWN_ERROR;
}

std::uint32_t ReadSessionInformation(SessionInfo& out) {
  std::uint8_t answer[12] = {};
  if (std::uint32_t result = Run(
          MakeRequest(ReadTocCdb(0, sizeof answer, kSessionFormat), 0, answer, sizeof answer))) {
    return result;
  }
  out = DecodeSessionInfo(answer);
  return CDR_OK;
}

std::uint32_t ReadFullToc(std::uint8_t session, std::uint16_t size, FullTocAnswer& out) {
  // The trailing parentheses zero the buffer, and nothrow turns a failed allocation into a null
  // pointer that becomes a result code.
  std::unique_ptr<std::uint8_t[]> answer(new (std::nothrow) std::uint8_t[size]());
  if (!answer) return CDR_OUT_OF_MEMORY;
  std::uint32_t arrived = 0;
  if (std::uint32_t result =
          Run(MakeRequest(ReadTocCdb(session, size, kFullTocFormat), 0, answer.get(), size),
              &arrived)) {
    return result;
  }
  return DecodeFullToc(answer.get(), arrived, out) ? CDR_OK : CDR_UNKNOWN_ERROR;
}

}  // namespace kx
