// Throughput of the virtual host adapter: 16-block writes of 2048-byte blocks sent with
// SendASPI32Command and awaited with dwWaitForSrb, into a device that copies each write into
// its own memory (the least an emulated drive does), against a plain memory copy of the same
// bytes in the same run. The goal is at least 10x the 52x rate (80 MB/s) with the trace off.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "dwbridge.h"
#include "dwbridge/hosting.h"

namespace {

constexpr std::size_t kBlock = 2048;
constexpr std::size_t kBlocksPerWrite = 16;
constexpr std::size_t kWrite = kBlock * kBlocksPerWrite;
constexpr std::size_t kTotal = 512u * 1024u * 1024u;  // bytes per measurement
constexpr double kGoalMBps = 80.0;

// Keeps what it is sent in a ring the size of a drive buffer.
class SinkDevice : public dwemu::Device {
 public:
  SinkDevice() : ring_(64 * kWrite) {}
  dwemu::ScsiResult Execute(const dwemu::ScsiCommand& command) override {
    dwemu::ScsiResult result;
    if (command.direction == dwemu::Direction::ToTarget) {
      std::memcpy(ring_.data() + offset_, command.data, command.dataLength);
      offset_ = (offset_ + command.dataLength) % ring_.size();
      result.transferred = command.dataLength;
    }
    return result;
  }
  dwemu::DeviceKind Kind() const override { return dwemu::DeviceKind::Recorder; }
  std::uint8_t PeripheralType() const override { return 5; }

 private:
  std::vector<std::uint8_t> ring_;
  std::size_t offset_ = 0;
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double MemcpyRate(const std::vector<std::uint8_t>& source) {
  std::vector<std::uint8_t> ring(64 * kWrite);
  std::size_t offset = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t done = 0; done < kTotal; done += kWrite) {
    std::memcpy(ring.data() + offset, source.data(), kWrite);
    offset = (offset + kWrite) % ring.size();
  }
  const double seconds = Seconds(std::chrono::steady_clock::now() - start);
  volatile std::uint8_t sink = ring[offset];
  (void)sink;
  return kTotal / seconds / 1e6;
}

double BridgeRate(const std::vector<std::uint8_t>& source) {
  auto block = std::make_unique<SRB_ExecSCSICmd>();
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t done = 0; done < kTotal; done += kWrite) {
    std::memset(block.get(), 0, sizeof *block);
    block->SRB_Cmd = SC_EXEC_SCSI_CMD;
    block->SRB_Flags = SRB_DIR_OUT;
    block->SRB_Target = 4;
    block->SRB_BufLen = kWrite;
    SrbSetBuffer(block.get(), const_cast<std::uint8_t*>(source.data()));
    block->SRB_SenseLen = 14;
    block->SRB_CDBLen = 10;
    const std::uint8_t cdb[10] = {0x2A, 0, 0, 0, 0, 0, 0, 0, kBlocksPerWrite, 0};
    std::memcpy(block->CDBByte, cdb, sizeof cdb);
    if (SendASPI32Command(block.get()) == SS_PENDING) dwWaitForSrb(block.get());
    if (block->SRB_Status != SS_COMP) {
      std::fprintf(stderr, "bench_bridge: write failed with status %u\n", block->SRB_Status);
      std::exit(1);
    }
  }
  return kTotal / Seconds(std::chrono::steady_clock::now() - start) / 1e6;
}

}  // namespace

int main() {
  unsetenv("DWRIGHT_SCSI_TRACE");
  dwbridge::UseConfiguration("real-devices = off\n");
  dwbridge::AttachDevice(0, 4, 0, std::make_shared<SinkDevice>());
  std::vector<std::uint8_t> source(kWrite);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 7);

  BridgeRate(source);  // warm up
  const double copy = MemcpyRate(source);
  const double bridge = BridgeRate(source);
  std::printf("memory copy          %10.1f MB/s\n", copy);
  std::printf(
      "bridge 16-block write %9.1f MB/s  (%.2f of memory copy, %.1fx the goal of %.0f MB/s)\n",
      bridge, bridge / copy, bridge / kGoalMBps, kGoalMBps);
  dwbridge::Reconfigure();
  return bridge >= kGoalMBps ? 0 : 1;
}
