// The SCSI manager check, host adapter inquiry, INQUIRY with model detection, the recorder scan
// and the vendor port read.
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
constexpr std::uint8_t kReadPort[6] = {0x44, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr std::uint32_t kInquiryBytes = 50;
constexpr std::uint8_t kSenseLength = 14;
constexpr std::uint8_t kAdaptersScanned = 8;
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

void FillExec(SRB_ExecSCSICmd& srb, std::uint8_t adapter, std::uint8_t target, std::uint8_t lun,
              const std::uint8_t (&cdb)[6], void* buffer, std::uint32_t length) {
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

}  // namespace

// Model of a product identification: "KXR7100" anywhere is model 1, then "KXR7200" model 2.
std::uint8_t ModelOf(const char* productId) {
  const std::string_view text(productId, 16);
  if (text.find("KXR7100") != std::string_view::npos) return CDR_MODEL_1;
  if (text.find("KXR7200") != std::string_view::npos) return CDR_MODEL_2;
  return CDR_MODEL_UNKNOWN;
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
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[kInquiryBytes]());
  std::unique_ptr<ExecBlock> block(new (std::nothrow) ExecBlock{});
  if (!data || !block) return CDR_PRODUCT_UNKNOWN;
  FillExec(block->srb, hostAdapter, target, lun, kInquiry, data.get(), kInquiryBytes);
  if (SendAndWait(&block->srb) != SS_COMP) return CDR_PRODUCT_UNKNOWN;
  std::memcpy(productId, data.get() + 16, 16);
  *model = ModelOf(productId);
  return *model == CDR_MODEL_UNKNOWN ? CDR_PRODUCT_UNKNOWN : CDR_OK;
}

uint32_t ctrlGetCdrID(uint8_t* count, _cdrDriveEntry_t* list) {
  LayerState& layer = Layer();
  if (!layer.aspiReady) return CDR_ASPI_UNUSABLE;
  std::unique_ptr<DeviceTypeBlock> block(new (std::nothrow) DeviceTypeBlock{});
  if (!block) return CDR_OUT_OF_MEMORY;
  uint8_t found = 0;
  for (uint8_t adapter = 0; adapter < kAdaptersScanned; ++adapter) {
    for (uint8_t target = 0; target < kTargetsScanned; ++target) {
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
