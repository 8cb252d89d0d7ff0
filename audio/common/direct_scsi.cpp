// The direct SCSI path to plain CD-ROM drives: one send path (build, send, wait, judge) and the
// command blocks of the few commands the audio libraries need.
#include "direct_scsi.h"

#include <cstring>
#include <memory>
#include <new>

#include "dwbridge.h"
#include "srb.h"
#include "big_endian.h"

namespace dwaudio_common {
namespace {

// Command blocks, with the fields filled per call marked in the comments.
constexpr std::uint8_t kSeek10[10] = {0x2B, 0, 0, 0, 0, 0, 0, 0, 0, 0};         // LBA in 2-5
constexpr std::uint8_t kReadToc[10] = {0x43, 0, 0, 0, 0, 0, 0, 0x03, 0x24, 0};  // 804 bytes
constexpr std::uint8_t kReadCapacity[10] = {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kRead10[10] = {0x28, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // LBA 2-5, count 7-8
constexpr std::uint8_t kTestUnitReady[6] = {0x00, 0, 0, 0, 0, 0};
constexpr std::uint8_t kModeSelect[6] = {0x15, 0x10, 0, 0, 0x14, 0};
// Parameter list of the MODE SELECT: header, block descriptor of density 4 with 2352-byte
// blocks, error recovery page with a read retry count of 5.
constexpr std::uint8_t kAudioModeParameters[20] = {
    0x00, 0x00, 0x00, 0x08,                          //
    0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x30,  //
    0x01, 0x06, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00};

constexpr std::size_t kCapacityAnswer = 8;  // last block address and block length

using dwaudio::Be32;
using dwaudio::PutBe32;

CommandOutcome Execute(const ScsiAddress& address, const std::uint8_t* cdb, std::uint8_t cdbLength,
                       void* data, std::uint32_t length) {
  CommandOutcome outcome;
  // The bridge waits on the block's first word: keep it 8-byte aligned.
  std::unique_ptr<std::uint64_t[]> storage(new (std::nothrow)
                                               std::uint64_t[sizeof(SRB_ExecSCSICmd) / 8]);
  if (!storage) return outcome;
  std::memset(storage.get(), 0, sizeof(SRB_ExecSCSICmd));
  auto* srb = reinterpret_cast<SRB_ExecSCSICmd*>(storage.get());
  srb->SRB_Cmd = SC_EXEC_SCSI_CMD;
  srb->SRB_HaId = address.adapter;
  srb->SRB_Flags = 0;
  srb->SRB_Target = address.target;
  srb->SRB_Lun = address.lun;
  srb->SRB_BufLen = length;
  SrbSetBuffer(srb, data);
  srb->SRB_SenseLen = 0;
  srb->SRB_CDBLen = cdbLength;
  std::memcpy(srb->CDBByte, cdb, cdbLength);
  SendASPI32Command(srb);
  outcome.status = static_cast<std::uint8_t>(dwWaitForSrb(srb));
  outcome.targetStatus = srb->SRB_TargStat;
  outcome.sent = true;
  return outcome;
}

}  // namespace

ScsiAddress AddressFromId(std::uint32_t id) {
  ScsiAddress address;
  address.adapter = static_cast<std::uint8_t>(id >> 24);
  address.target = static_cast<std::uint8_t>(id >> 16);
  address.lun = static_cast<std::uint8_t>(id >> 8);
  return address;
}

CommandOutcome ExecuteCdb10(const ScsiAddress& address, const std::uint8_t (&cdb)[10], void* data,
                            std::uint32_t length) {
  return Execute(address, cdb, 10, data, length);
}

CommandOutcome ExecuteCdb6(const ScsiAddress& address, const std::uint8_t (&cdb)[6], void* data,
                           std::uint32_t length) {
  return Execute(address, cdb, 6, data, length);
}

CommandOutcome Seek(const ScsiAddress& address, std::uint32_t lba) {
  std::uint8_t cdb[10];
  std::memcpy(cdb, kSeek10, sizeof cdb);
  PutBe32(cdb + 2, lba);
  return ExecuteCdb10(address, cdb, nullptr, 0);
}

CommandOutcome ReadToc(const ScsiAddress& address, std::uint8_t* answer) {
  std::memset(answer, 0, kTocAnswerBytes);
  return ExecuteCdb10(address, kReadToc, answer, kTocAnswerBytes);
}

CommandOutcome TestUnitReady(const ScsiAddress& address) {
  return ExecuteCdb6(address, kTestUnitReady, nullptr, 0);
}

CommandOutcome ReadCapacity(const ScsiAddress& address, std::uint32_t* lastLba) {
  std::uint8_t answer[kCapacityAnswer] = {};
  CommandOutcome outcome = ExecuteCdb10(address, kReadCapacity, answer, sizeof answer);
  if (outcome.Good()) *lastLba = Be32(answer);
  return outcome;
}

CommandOutcome SelectAudioBlocks(const ScsiAddress& address) {
  std::uint8_t parameters[sizeof kAudioModeParameters];
  std::memcpy(parameters, kAudioModeParameters, sizeof parameters);
  return ExecuteCdb6(address, kModeSelect, parameters, sizeof parameters);
}

// READ CD of CD-DA sectors (expected type 1), user data only: how every MMC drive reads audio.
CommandOutcome ReadCdAudio(const ScsiAddress& address, std::uint32_t lba, std::uint16_t count,
                           void* buffer) {
  std::uint8_t cdb[12] = {0xBE, 0x04, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0};
  PutBe32(cdb + 2, lba);
  cdb[7] = static_cast<std::uint8_t>(count >> 8);
  cdb[8] = static_cast<std::uint8_t>(count);
  return Execute(address, cdb, sizeof cdb, buffer, static_cast<std::uint32_t>(count) * kAudioBlock);
}

CommandOutcome ReadAudioBlocks(const ScsiAddress& address, std::uint32_t lba, std::uint16_t count,
                               void* buffer) {
  // Today's drives refuse the density change below; drives from before READ CD need it.
  if (const CommandOutcome outcome = ReadCdAudio(address, lba, count, buffer); outcome.Good())
    return outcome;
  SelectAudioBlocks(address);  // its result is not examined: the read tells
  std::uint8_t cdb[10];
  std::memcpy(cdb, kRead10, sizeof cdb);
  PutBe32(cdb + 2, lba);
  cdb[7] = static_cast<std::uint8_t>(count >> 8);
  cdb[8] = static_cast<std::uint8_t>(count);
  return ExecuteCdb10(address, cdb, buffer, static_cast<std::uint32_t>(count) * kAudioBlock);
}

// Descriptor i of the answer lies at 4 + 8 i: byte 1 ADR/control, 2 track, 4-7 start address.
std::uint8_t TocView::Control(int t) const { return answer[4 + 8 * (t - first) + 1] & 0x0F; }
std::uint32_t TocView::Start(int t) const { return Be32(answer + 4 + 8 * (t - first) + 4); }
std::uint32_t TocView::LeadOut() const { return Start(last + 1); }

bool ParseToc(const std::uint8_t* answer, TocView* view) {
  const std::uint8_t first = answer[2];
  const std::uint8_t last = answer[3];
  // The lead-out descriptor follows the last track's; all of them must lie in the answer.
  if (first == 0 || first > 99 || last < first || last > 99) return false;
  if (4 + 8 * static_cast<std::size_t>(last - first + 2) > kTocAnswerBytes) return false;
  view->first = first;
  view->last = last;
  view->answer = answer;
  return true;
}

}  // namespace dwaudio_common
