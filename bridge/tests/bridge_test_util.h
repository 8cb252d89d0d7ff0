// Helpers shared by the bridge tests: building request blocks and a clean bridge per test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>

#include "dwbridge.h"
#include "dwbridge/hosting.h"
#include "scripted_device.h"

namespace bridge_test {

inline SRB_ExecSCSICmd MakeExec(std::uint8_t adapter, std::uint8_t target, std::uint8_t lun,
                                std::uint8_t flags, std::initializer_list<std::uint8_t> cdb,
                                void* buffer, std::uint32_t length, std::uint8_t senseLength = 14) {
  SRB_ExecSCSICmd srb;
  std::memset(&srb, 0, sizeof srb);
  srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
  srb.SRB_HaId = adapter;
  srb.SRB_Flags = flags;
  srb.SRB_Target = target;
  srb.SRB_Lun = lun;
  srb.SRB_BufLen = length;
  SrbSetBuffer(&srb, buffer);
  srb.SRB_SenseLen = senseLength;
  srb.SRB_CDBLen = static_cast<std::uint8_t>(cdb.size());
  std::copy(cdb.begin(), cdb.end(), srb.CDBByte);
  return srb;
}

// A device-type query of one address.
inline SRB_GDEVBlock MakeDevTypeQuery(std::uint8_t adapter, std::uint8_t target, std::uint8_t lun) {
  SRB_GDEVBlock srb;
  std::memset(&srb, 0, sizeof srb);
  srb.SRB_Cmd = SC_GET_DEV_TYPE;
  srb.SRB_HaId = adapter;
  srb.SRB_Target = target;
  srb.SRB_Lun = lun;
  return srb;
}

// Sends and waits; returns the final status.
inline int SendAndWait(void* srb) {
  const auto returned = SendASPI32Command(srb);
  if (returned != SS_PENDING) return static_cast<int>(returned);
  return dwWaitForSrb(srb);
}

// Every test starts from a bridge with no adapters at all and leaves it so.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { dwbridge::UseConfiguration(""); }
  void TearDown() override { dwbridge::Reconfigure(); }

  std::shared_ptr<ScriptedDevice> Attach(int adapter, int target, int lun,
                                         ScriptedDevice::Handler handler = {},
                                         std::uint8_t type = 5) {
    auto device = std::make_shared<ScriptedDevice>(type, std::move(handler));
    dwbridge::AttachDevice(adapter, target, lun, device);
    return device;
  }
};

}  // namespace bridge_test
