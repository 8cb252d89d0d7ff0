// One worker thread per host adapter: execute requests are queued and completed in the order
// they were sent, each with its status byte written last.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "adapter.h"
#include "trace.h"

namespace dwbridge {

class AdapterWorker {
 public:
  AdapterWorker(int number, std::unique_ptr<Adapter> adapter, std::shared_ptr<Trace> trace);
  // Finishes every queued request, then stops the thread.
  ~AdapterWorker();

  AdapterWorker(const AdapterWorker&) = delete;
  AdapterWorker& operator=(const AdapterWorker&) = delete;

  Adapter& Target() { return *adapter_; }
  const Adapter& Target() const { return *adapter_; }

  // Queues a checked request; its status is already SS_PENDING.
  void Submit(SRB_ExecSCSICmd* srb, const PreparedRequest& request);
  // Completes a queued, not yet started request with SS_ABORTED; false when it is not queued.
  bool Abort(const void* srb);

 private:
  struct Queued {
    SRB_ExecSCSICmd* srb;
    PreparedRequest request;
  };
  void Run();
  void Finish(SRB_ExecSCSICmd* srb, const PreparedRequest& request, std::uint8_t status,
              const std::uint8_t* dataOut, std::size_t dataOutLength);

  const int number_;
  std::unique_ptr<Adapter> adapter_;
  std::shared_ptr<Trace> trace_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Queued> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

// Traces (when on) and publishes the final status of an execute request.
void FinishRequest(Trace* trace, int adapter, SRB_ExecSCSICmd* srb, std::uint8_t status,
                   const std::uint8_t* dataOut, std::size_t dataOutLength);

}  // namespace dwbridge
