// Terminal forms of the progress bar and the status line the engine draws into. On a terminal
// the bar is drawn in place with percentage, rate and time left; elsewhere a plain line at most
// once a second; with --quiet nothing. Status texts appear as lines when they change.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "dwhost/controls.h"
#include "terminal/interrupt.h"

namespace dwcli {

class TerminalProgress : public CProgressCtrl {
 public:
  explicit TerminalProgress(std::string label = {});
  ~TerminalProgress() override;

  // The amount of data the whole range stands for, so a rate can be shown (0: none).
  void SetWorkBytes(std::uint64_t bytes) { workBytes_ = bytes; }
  // Ends the bar: the last state stays on screen.
  void Finish();

  void SetRange(int lower, int upper) override;
  int SetPos(int pos) override;
  int GetPos() const override { return pos_; }
  int SetStep(int step) override;
  int StepIt() override;
  int OffsetPos(int offset) override;

 private:
  int Clamp(int pos) const;
  void Show(bool force);

  std::string label_;
  int lower_ = 0;
  int upper_ = 100;
  int pos_ = 0;
  int step_ = 10;
  std::uint64_t workBytes_ = 0;
  std::uint32_t startTick_ = 0;
  bool started_ = false;
  std::uint32_t lastLineTick_ = 0;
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
