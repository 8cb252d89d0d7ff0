// The SCSI manager check, host adapter inquiry, INQUIRY with model detection (the product text
// first, then any CD-ROM device is an MMC drive), the recorder scan and the vendor port read.
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "dwbridge.h"
#include "dwdrive.h"
#include "layer_state.h"

namespace dwdrive {
namespace {

constexpr std::uint8_t kInquiry[6] = {0x12, 0x00, 0x00, 0x00, 0x32, 0x00};  // allocation 50
// GET CONFIGURATION, RT 2, of feature 0x2D (CD Track at Once) and of feature 0x2E (CD Mastering).
constexpr std::uint8_t kTrackAtOnceFeature[10] = {0x46, 0x02, 0x00, 0x2D, 0, 0, 0, 0, 16, 0};
constexpr std::uint8_t kMasteringFeature[10] = {0x46, 0x02, 0x00, 0x2E, 0, 0, 0, 0, 16, 0};
constexpr std::uint32_t kFeatureAnswerBytes = 16;
constexpr std::size_t kListEntries = 56;  // the size of the caller's list
constexpr std::uint8_t kReadPort[6] = {0x44, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr std::uint8_t kSenseLength = 14;
constexpr std::uint8_t kTargetsScanned = 7;  // target 7 is the adapter itself
constexpr std::uint8_t kWriteOnceDevice = 4;
constexpr std::uint8_t kCdromDevice = 5;

// Request blocks with the 8-byte alignment the bridge needs.
struct alignas(8) ExecBlock {
  SRB_ExecSCSICmd srb;
};
struct alignas(8) InquiryBlock {
  SRB_HAInquiry srb;
};
struct alignas(8) DeviceTypeBlock {
  SRB_GDEVBlock srb;
};

std::uint8_t SendAndWait(void* block) {
  SendASPI32Command(block);
  return static_cast<std::uint8_t>(dwWaitForSrb(block));
}

template <std::size_t N>
void FillExec(SRB_ExecSCSICmd& srb, std::uint8_t adapter, std::uint8_t target, std::uint8_t lun,
              const std::uint8_t (&cdb)[N], void* buffer, std::uint32_t length) {
  std::memset(&srb, 0, sizeof srb);
  srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
  srb.SRB_HaId = adapter;
  srb.SRB_Flags = 0;
  srb.SRB_Target = target;
  srb.SRB_Lun = lun;
  srb.SRB_BufLen = length;
  SrbSetBuffer(&srb, buffer);
  srb.SRB_SenseLen = kSenseLength;
  srb.SRB_CDBLen = sizeof cdb;
  std::memcpy(srb.CDBByte, cdb, sizeof cdb);
}

// Whether the drive reports one of the CD writing features (current or not: a drive without a
// blank disc still writes).
bool ReportsFeature(std::uint8_t adapter, std::uint8_t target, std::uint8_t lun,
                    const std::uint8_t (&cdb)[10], std::uint16_t feature) {
  std::uint8_t answer[kFeatureAnswerBytes] = {};
  std::unique_ptr<ExecBlock> block(new (std::nothrow) ExecBlock{});
  if (!block) return false;
  FillExec(block->srb, adapter, target, lun, cdb, answer, sizeof answer);
  if (SendAndWait(&block->srb) != SS_COMP || block->srb.SRB_TargStat != STATUS_GOOD) return false;
  const std::uint32_t arrived = block->srb.SRB_BufLen;
  // Header of 8 bytes, then the feature descriptor: code in bytes 0-1.
  return arrived >= 12 && ((answer[8] << 8) | answer[9]) == feature;
}

}  // namespace

// Model of a product identification: "KXR7100" anywhere is model 1, then "KXR7200" model 2.
std::uint8_t ModelOf(const char* productId) {
  const std::string_view text(productId, 16);
  if (text.find("KXR7100") != std::string_view::npos) return CDR_MODEL_1;
  if (text.find("KXR7200") != std::string_view::npos) return CDR_MODEL_2;
  return CDR_MODEL_UNKNOWN;
}

bool WritesCds(std::uint8_t adapter, std::uint8_t target, std::uint8_t lun) {
  return ReportsFeature(adapter, target, lun, kTrackAtOnceFeature, 0x2D) ||
         ReportsFeature(adapter, target, lun, kMasteringFeature, 0x2E);
}

std::uint32_t Inquire(std::uint8_t adapter, std::uint8_t target, std::uint8_t lun,
                      std::uint8_t (&data)[kInquiryBytes]) {
  std::memset(data, 0, sizeof data);
  std::unique_ptr<ExecBlock> block(new (std::nothrow) ExecBlock{});
  if (!block) return CDR_OUT_OF_MEMORY;
  FillExec(block->srb, adapter, target, lun, kInquiry, data, kInquiryBytes);
  if (SendAndWait(&block->srb) != SS_COMP) return CDR_PRODUCT_UNKNOWN;
  return CDR_OK;
}

// Model of a device from its INQUIRY answer: the product text first, then any CD-ROM device
// speaks MMC.
std::uint8_t ModelOfInquiry(const std::uint8_t* data) {
  const std::uint8_t model = ModelOf(reinterpret_cast<const char*>(data + 16));
  if (model != CDR_MODEL_UNKNOWN) return model;
  return (data[0] & 0x1F) == kCdromDevice ? CDR_MODEL_MMC : CDR_MODEL_UNKNOWN;
}

}  // namespace dwdrive

using namespace dwdrive;

extern "C" {

uint32_t ctrlInit(void) {
  LayerState& layer = Layer();
  const uint32_t info = GetASPI32SupportInfo();
  layer.hostAdapterCount = static_cast<uint8_t>(info & 0xFF);
  if (layer.marker == kInitialisedMarker || layer.hostAdapterCount == 0 ||
      ((info >> 8) & 0xFF) != SS_COMP) {
    return CDR_ASPI_UNUSABLE;
  }
  layer.aspiReady = true;
  layer.marker = kInitialisedMarker;
  // The scan-done flag survives ctrlClose and a new ctrlInit, so that re-opening the layer can
  // select a drive found before without scanning again (the audio libraries hand the layer over
  // that way). Before the first successful scan it is still not done.
  return CDR_OK;
}

uint32_t ctrlHostInq(uint32_t hostAdapter, char* managerId, char* adapterId) {
  LayerState& layer = Layer();
  if (!layer.aspiReady) return CDR_ASPI_UNUSABLE;
  std::unique_ptr<InquiryBlock> block(new (std::nothrow) InquiryBlock{});
  if (!block) return CDR_OUT_OF_MEMORY;
  SRB_HAInquiry& srb = block->srb;
  std::memset(&srb, 0, sizeof srb);
  srb.SRB_Cmd = SC_HA_INQUIRY;
  srb.SRB_HaId = static_cast<uint8_t>(hostAdapter);
  srb.HA_Count = layer.hostAdapterCount;
  if (SendAndWait(&srb) == SS_COMP) {
    std::memcpy(managerId, srb.HA_ManagerId, sizeof srb.HA_ManagerId);
    std::memcpy(adapterId, srb.HA_Identifier, sizeof srb.HA_Identifier);
  }
  return CDR_OK;
}

uint32_t GetProductID(uint8_t hostAdapter, uint8_t target, uint8_t lun, uint8_t* model,
                      char* productId) {
  // Before ctrlInit nothing is sent.
  if (!Layer().aspiReady) return CDR_PRODUCT_UNKNOWN;
  uint8_t data[kInquiryBytes];
  if (Inquire(hostAdapter, target, lun, data) != CDR_OK) return CDR_PRODUCT_UNKNOWN;
  std::memcpy(productId, data + 16, 16);
  *model = ModelOfInquiry(data);
  return *model == CDR_MODEL_UNKNOWN ? CDR_PRODUCT_UNKNOWN : CDR_OK;
}

uint32_t ctrlGetCdrID(uint8_t* count, _cdrDriveEntry_t* list) {
  LayerState& layer = Layer();
  if (!layer.aspiReady) return CDR_ASPI_UNUSABLE;
  std::unique_ptr<DeviceTypeBlock> block(new (std::nothrow) DeviceTypeBlock{});
  if (!block) return CDR_OUT_OF_MEMORY;
  uint8_t found = 0;
  // Every adapter the bridge has: a writer may sit behind many disk and USB hosts.
  const uint32_t info = GetASPI32SupportInfo();
  const uint8_t adapters = ((info >> 8) & 0xFF) == SS_COMP ? static_cast<uint8_t>(info & 0xFF) : 0;
  for (uint8_t adapter = 0; adapter < adapters && found < kListEntries; ++adapter) {
    for (uint8_t target = 0; target < kTargetsScanned && found < kListEntries; ++target) {
      SRB_GDEVBlock& srb = block->srb;
      std::memset(&srb, 0, sizeof srb);
      srb.SRB_Cmd = SC_GET_DEV_TYPE;
      srb.SRB_HaId = adapter;
      srb.SRB_Target = target;
      srb.SRB_Lun = 0;
      if (SendAndWait(&srb) != SS_COMP) continue;
      if (srb.SRB_DeviceType != kWriteOnceDevice && srb.SRB_DeviceType != kCdromDevice) continue;
      uint8_t model = CDR_MODEL_UNKNOWN;
      char productId[16];
      if (GetProductID(adapter, target, 0, &model, productId) != CDR_OK) continue;
      // An MMC drive is a recorder when it writes CDs; readers are chosen by device name.
      if (model == CDR_MODEL_MMC && !WritesCds(adapter, target, 0)) continue;
      _cdrDriveEntry_t& entry = list[found++];
      entry.dwDriveId = (uint32_t{adapter} << 24) | (uint32_t{target} << 16) | 0xFF;
      std::memcpy(entry.strProductId, productId, sizeof entry.strProductId);
    }
  }
  if (found == 0) return CDR_NO_RECORDER;
  layer.scanDone = true;
  *count = found;
  return CDR_OK;
}

uint32_t ReadPort(uint8_t* buffer) {
  std::unique_ptr<ExecBlock> block(new (std::nothrow) ExecBlock{});
  if (!block) return CDR_OUT_OF_MEMORY;
  FillExec(block->srb, 0, 1, 0, kReadPort, buffer, 4);
  const uint8_t status = SendAndWait(&block->srb);
  if (status == SS_COMP && block->srb.SRB_TargStat == STATUS_GOOD) return CDR_OK;
  return status;
}

}  // extern "C"
