// Status publication and the shared wait helper. The status byte is byte 1 of the block's
// first little-endian 32-bit word; both sides reach it only through std::atomic_ref on that
// word, so the word is also the address that waiters block on.
#include "completion.h"

#include <atomic>

#include "dwbridge.h"

namespace dwbridge {
namespace {

constexpr std::uint32_t kStatusMask = 0x0000FF00u;
constexpr int kStatusShift = 8;

std::atomic_ref<std::uint32_t> FirstWord(void* srb) {
  return std::atomic_ref<std::uint32_t>(*static_cast<std::uint32_t*>(srb));
}

void StoreStatus(void* srb, std::uint8_t status, std::memory_order order) {
  auto word = FirstWord(srb);
  std::uint32_t current = word.load(std::memory_order_relaxed);
  const std::uint32_t field = static_cast<std::uint32_t>(status) << kStatusShift;
  while (!word.compare_exchange_weak(current, (current & ~kStatusMask) | field, order,
                                     std::memory_order_relaxed)) {
  }
}

}  // namespace

void MarkPending(void* srb) { StoreStatus(srb, SS_PENDING, std::memory_order_relaxed); }

void CompleteSrb(void* srb, std::uint8_t status) {
  StoreStatus(srb, status, std::memory_order_release);
  // Wakes by address only; the block's memory is not read again, so a caller that saw the
  // status without waiting may already have released it.
  FirstWord(srb).notify_all();
}

}  // namespace dwbridge

extern "C" DWBRIDGE_API int dwWaitForSrb(void* srb) {
  auto word = dwbridge::FirstWord(srb);
  for (;;) {
    const std::uint32_t value = word.load(std::memory_order_acquire);
    const auto status =
        static_cast<std::uint8_t>((value & dwbridge::kStatusMask) >> dwbridge::kStatusShift);
    if (status != SS_PENDING) return status;
    word.wait(value, std::memory_order_acquire);
  }
}
