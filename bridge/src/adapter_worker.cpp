// The per-adapter worker thread and request completion.
#include "adapter_worker.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "completion.h"

namespace dwbridge {

// Runs the queue of one adapter: Submit appends a checked block, and the single worker thread
// takes blocks from the front, runs each on the adapter and finishes it. Abort can pull a block
// out only while it still waits in the queue. The mutex guards the queue and the stop flag, never
// a running request. All paths end in this function, which writes the trace line before
// CompleteSrb, because the caller may free or reuse the block once its final status shows.
void FinishRequest(Trace* trace, int adapter, SRB_ExecSCSICmd* srb, std::uint8_t status,
                   const std::uint8_t* dataOut, std::size_t dataOutLength) {
  if (trace != nullptr) {
    trace->Write(Trace::FormatLine(adapter, *srb, dataOut, dataOutLength, status));
  }
  CompleteSrb(srb, status);
}

AdapterWorker::AdapterWorker(int number, std::unique_ptr<Adapter> adapter,
                             std::shared_ptr<Trace> trace)
    : number_(number), adapter_(std::move(adapter)), trace_(std::move(trace)) {
  // Started last, when the queue, mutex and adapter that Run uses already exist.
  thread_ = std::thread([this] { Run(); });
}

AdapterWorker::~AdapterWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void AdapterWorker::Submit(SRB_ExecSCSICmd* srb, const PreparedRequest& request) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({srb, request});
  }
  wake_.notify_one();
}

// The address is only compared with queued blocks, so an unknown, finished or running one yields
// false.
bool AdapterWorker::Abort(const void* srb) {
  Queued aborted{};
  {
    std::lock_guard lock(mutex_);
    auto it =
        std::find_if(queue_.begin(), queue_.end(), [srb](const Queued& q) { return q.srb == srb; });
    if (it == queue_.end()) return false;
    aborted = *it;
    // Removed under the mutex, so the worker cannot take the same block and complete it twice.
    queue_.erase(it);
  }
  aborted.srb->SRB_BufLen = 0;
  Finish(aborted.srb, aborted.request, SS_ABORTED, nullptr, 0);
  return true;
}

void AdapterWorker::Finish(SRB_ExecSCSICmd* srb, const PreparedRequest&, std::uint8_t status,
                           const std::uint8_t* dataOut, std::size_t dataOutLength) {
  FinishRequest(trace_.get(), number_, srb, status, dataOut, dataOutLength);
}

void AdapterWorker::Run() {
  for (;;) {
    Queued next{};
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and everything sent has been finished
      next = queue_.front();
      queue_.pop_front();
    }
    // The trace shows the first bytes that went out; they are copied before the target runs
    // because nothing obliges a device to leave the caller's buffer alone.
    std::array<std::uint8_t, kTraceDataOutBytes> dataOut{};
    std::size_t dataOutLength = 0;
    if (trace_ && next.request.direction == dwemu::Direction::ToTarget) {
      // Read before Execute, which overwrites SRB_BufLen with the bytes actually moved.
      dataOutLength = std::min<std::size_t>(next.srb->SRB_BufLen, dataOut.size());
      std::memcpy(dataOut.data(), SrbGetBuffer(next.srb), dataOutLength);
    }
    const std::uint8_t status = adapter_->Execute(*next.srb, next.request);
    Finish(next.srb, next.request, status, dataOut.data(), dataOutLength);
  }
}

}  // namespace dwbridge
