// Pieces the engine's benchmarks share: the clock and its seconds, a front end that answers
// every question with yes, and a fresh data layout with room for any tree.
#pragma once

#include <chrono>
#include <string>

#include "dwhost/ui.h"
#include "dwlayout.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// Seconds since a point of the benchmark clock.
inline double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Answers every message box with yes, so no question stops a measured run.
class YesUi : public dwhost::UiHost {
 public:
  int MessageBox(const std::string&, const std::string&, unsigned) override { return IDYES; }
  int ShowEngineDialog(dwhost::EngineDialog& d) override {
    return dwhost::DefaultDialogAnswer(d.kind);
  }
};

// A new CD-ROM layout with Joliet names and a target space no benchmark tree can fill.
inline void NewJolietLayout() {
  zezNew(DM_CDROM, 1);
  zezSetNamingStd(NS_JOLIET);
  zezSetTargetSpace(0xFFFFFFF0u);
}

}  // namespace bench
