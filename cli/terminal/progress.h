// Terminal forms of the progress bar and the status line the engine draws into. On a terminal
// the bar is drawn in place with percentage, rate and time left; elsewhere (a log, a pipe) a
// plain line with phase, percentage, rate and time left at every 5 % and every few seconds;
// with --quiet nothing. Status texts appear as lines when they change.
#pragma once

#include <unistd.h>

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

  static constexpr int kLogStepPercent = 5;
  static constexpr std::int64_t kLogIntervalMs = 3000;

 protected:
  void Changed() override { Show(false); }

 private:
  void Show(bool force);
  int Percent() const;

  std::int64_t lastLineMs_ = 0;
  bool shown_ = false;
  int lastPercent_ = -1;
  bool finished_ = false;
};

// The bar of an image file being written. The engine writes beside the path and renames on
// success; a new path is still removed on Ctrl-C, an earlier file of the path is left alone.
class ImageProgress : public TerminalProgress {
 public:
  ImageProgress(std::string label, std::string path)
      : TerminalProgress(std::move(label)),
        path_(std::move(path)),
        existed_(::access(path_.c_str(), F_OK) == 0) {}
  void SetRange(int lower, int upper) override {
    if (!guard_ && !existed_) guard_.emplace(path_);
    TerminalProgress::SetRange(lower, upper);
  }
  // The image is whole: Ctrl-C leaves it.
  void Keep() { guard_.reset(); }

 private:
  std::string path_;
  bool existed_ = false;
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
