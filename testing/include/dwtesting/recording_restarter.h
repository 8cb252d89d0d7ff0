// A restarter for tests: counts restart requests and answers as told, restarting nothing.
// Installs itself for its lifetime.
#pragma once

#include <atomic>

#include "dwhost/restart.h"

namespace dwtesting {

class RecordingRestarter : public dwhost::Restarter {
 public:
  explicit RecordingRestarter(bool answer = false) : answer_(answer) {
    dwhost::InstallRestarter(this);
  }
  ~RecordingRestarter() override { dwhost::InstallRestarter(nullptr); }
  RecordingRestarter(const RecordingRestarter&) = delete;
  RecordingRestarter& operator=(const RecordingRestarter&) = delete;

  bool RequestRestart() override {
    ++requests_;
    return answer_;
  }
  int requests() const { return requests_; }

 private:
  bool answer_;
  std::atomic<int> requests_{0};
};

}  // namespace dwtesting
