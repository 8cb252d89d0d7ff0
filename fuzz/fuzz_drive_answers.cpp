// Drives the information entries of the model-1 command module against a device that answers
// every command with bytes from the input: each answer is a status choice, sense data or data
// of any length, and a transferred count that may lie. Whatever the drive says, no entry may
// write outside the caller's record (the records are exactly sized heap blocks, so the address
// sanitizer sees any overrun).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "dwbridge/hosting.h"
#include "dwemu/device.h"
#include "dwhost/loader.h"
#include "kx710032.h"

namespace {

// The mutex guards the provider, so feeding, stopping and answering cannot overlap. A provider
// exists only between Feed and Stop; outside that span Execute falls back to one fixed answer.
class FuzzedDrive : public dwemu::Device {
 public:
  void Feed(const std::uint8_t* data, std::size_t size) {
    std::lock_guard lock(mutex_);
    provider_ = std::make_unique<FuzzedDataProvider>(data, size);
  }
  // The provider reads the fuzzer's buffer in place and that buffer is only good for the current
  // run, so it must be dropped before the run returns.
  void Stop() {
    std::lock_guard lock(mutex_);
    provider_.reset();
  }

  dwemu::ScsiResult Execute(const dwemu::ScsiCommand& command) override {
    std::lock_guard lock(mutex_);
    dwemu::ScsiResult result;
    // With no provider, or once the input is used up, every command gets the same sense: key 2
    // (not ready) with code 3A (medium not present).
    if (!provider_ || provider_->remaining_bytes() == 0) {
      result.targetStatus = dwemu::kStatusCheckCondition;
      result.sense.assign(18, 0);
      result.sense[2] = 0x02;
      result.sense[12] = 0x3A;
      return result;
    }
    // One byte picks the outcome: 240 to 255 is busy, 200 to 239 a check condition with 0 to 40
    // sense bytes, and anything lower leaves the status at its default.
    const std::uint8_t choice = provider_->ConsumeIntegral<std::uint8_t>();
    if (choice >= 240) {
      result.targetStatus = dwemu::kStatusBusy;
      return result;
    }
    if (choice >= 200) {
      result.targetStatus = dwemu::kStatusCheckCondition;
      result.sense = provider_->ConsumeBytes<std::uint8_t>(
          provider_->ConsumeIntegralInRange<std::size_t>(0, 40));
      return result;
    }
    if (command.direction == dwemu::Direction::FromTarget && command.data != nullptr) {
      const std::size_t want =
          provider_->ConsumeIntegralInRange<std::size_t>(0, command.dataLength);
      // The amount is capped at dataLength, so the copy below stays inside the caller's buffer.
      // Fewer bytes come back when the input runs short: asking for 20 with 5 left yields 5.
      const std::vector<std::uint8_t> bytes = provider_->ConsumeBytes<std::uint8_t>(want);
      if (!bytes.empty()) std::memcpy(command.data, bytes.data(), bytes.size());
      // The count reported may differ from what was written.
      result.transferred =
          provider_->ConsumeBool()
              ? bytes.size()
              : provider_->ConsumeIntegralInRange<std::size_t>(0, command.dataLength);
    }
    return result;
  }
  dwemu::DeviceKind Kind() const override { return dwemu::DeviceKind::Recorder; }
  std::uint8_t PeripheralType() const override { return 5; }

 private:
  std::mutex mutex_;
  std::unique_ptr<FuzzedDataProvider> provider_;
};

struct Harness {
  std::shared_ptr<FuzzedDrive> drive = std::make_shared<FuzzedDrive>();
  std::unique_ptr<dwhost::Module> module;

  // The drive has no provider yet, so any command it receives while being selected gets the
  // not-ready answer. The address 0, 4, 0 must match in both calls.
  Harness() {
    dwbridge::UseConfiguration("real-devices = off\n");
    dwbridge::AttachDevice(0, 4, 0, drive);
    module = dwhost::Module::Load("KX710032");
    if (!module) std::abort();
    Entry<decltype(&cdrSelDrive)>("cdrSelDrive")(0, 4, 0);
  }
  template <class Function>
  Function Entry(const char* name) {
    void* address = module->Symbol(name);
    if (!address) std::abort();
    return reinterpret_cast<Function>(address);
  }
};

// Built on the first input and kept for the whole run, so module state can carry over from one
// input to the next.
Harness& TheHarness() {
  static Harness harness;
  return harness;
}

// Takes the signature from the header's declaration and looks the entry up by the same name; it
// needs a local called harness in scope.
#define KX(name) harness.Entry<decltype(&::name)>(#name)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Harness& harness = TheHarness();
  harness.drive->Feed(data, size);

  auto medium = std::make_unique<_cdrMedium_t>();
  KX(_cdrGetMedium)(medium.get());

  auto first = std::make_unique<std::uint8_t>();
  auto last = std::make_unique<std::uint8_t>();
  auto toc = std::make_unique<_cdrTocEntry_t[]>(99);
  KX(_cdrGetTOC)(first.get(), last.get(), toc.get());

  auto sessionCount = std::make_unique<std::uint8_t>();
  auto firstTrack = std::make_unique<std::uint8_t>();
  auto start = std::make_unique<std::uint8_t[]>(4);
  // The low two bits of the size choose the session argument, 0 to 3: an input of 10 bytes passes
  // 2.
  KX(_cdrGetTOCSession)(size & 3, last.get(), sessionCount.get(), firstTrack.get(), start.get());

  auto track = std::make_unique<_cdrTrackInfo_t>();
  // This byte also belongs to the stream feeding the drive, so any track number from 0 to 255 can
  // be asked for.
  track->bTrack = size > 0 ? data[0] : 1;
  KX(_cdrGetTrackInformation)(track.get());

  auto pmaFirst = std::make_unique<std::uint8_t[]>(3);
  auto pmaSecond = std::make_unique<std::uint8_t[]>(3);
  auto pma = std::make_unique<_cdrPmaEntry_t[]>(99);
  KX(_cdrGetPma)(1, pmaFirst.get(), pmaSecond.get(), pma.get());

  auto sub = std::make_unique<_cdrSubChannel_t>();
  KX(_cdrGetSubChannel)(size > 1 ? data[1] : 1, sub.get());

  harness.drive->Stop();
  return 0;
}
