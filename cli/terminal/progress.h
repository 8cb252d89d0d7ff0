// Terminal forms of the progress bar and the status line the engine draws into. On a terminal
// the bar is drawn in place with percentage, rate and time left; elsewhere a plain line at most
// once a second; with --quiet nothing. Status texts appear as lines when they change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "dwhost/controls.h"
#include "dwjobs/progress.h"
#include "terminal/interrupt.h"

namespace dwcli {

// The terminal's view of the progress model.
class TerminalProgress : public dwjobs::ProgressModel {
 public:
  explicit TerminalProgress(std::string label = {});
  ~TerminalProgress() override;

  // Ends the bar: the last state stays on screen.
  void Finish();

 protected:
  void Changed() override { Show(false); }

 private:
  void Show(bool force);

  std::int64_t lastLineMs_ = 0;
  bool shown_ = false;
  int lastPercent_ = -1;
  bool finished_ = false;
};

// The bar of an image file being written. The engine sets the range once the file is open, and
// from then on Ctrl-C removes the half-written file before the program ends.
class ImageProgress : public TerminalProgress {
 public:
  ImageProgress(std::string label, std::string path)
      : TerminalProgress(std::move(label)), path_(std::move(path)) {}
  void SetRange(int lower, int upper) override {
    if (!guard_) guard_.emplace(path_);
    TerminalProgress::SetRange(lower, upper);
  }
  // The image is whole: Ctrl-C leaves it.
  void Keep() { guard_.reset(); }

 private:
  std::string path_;
  std::optional<FileRemovedOnInterrupt> guard_;
};

// A status line or text box: every new text is shown once as a line.
class TerminalStatus : public dwhost::MemoryEdit {
 public:
  explicit TerminalStatus(std::string prefix = {}) : prefix_(std::move(prefix)) {}
  void SetWindowText(const std::string& text) override;
  void ReplaceSel(const std::string& text) override;

 private:
  void ShowIfChanged();
  std::string prefix_;
  std::string shown_;
};

}  // namespace dwcli
