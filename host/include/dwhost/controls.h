// The progress bar and text field controls that the engine draws into. The front ends
// implement them over their own widgets; MemoryProgress and MemoryEdit keep everything in
// memory and record each call, for programs without a screen and for tests.
#pragma once

#include <string>
#include <vector>

#include "dwhost/export.h"

// A progress bar. Positions are clamped to the range, as the old control did.
class DWHOST_API CProgressCtrl {
 public:
  virtual ~CProgressCtrl();
  virtual void SetRange(int lower, int upper) = 0;
  virtual void SetRange32(int lower, int upper) { SetRange(lower, upper); }
  virtual int SetPos(int pos) = 0;  // returns the previous position
  virtual int GetPos() const = 0;
  virtual int SetStep(int step) = 0;      // returns the previous step
  virtual int StepIt() = 0;               // returns the previous position
  virtual int OffsetPos(int offset) = 0;  // returns the previous position
};

// A text field.
class DWHOST_API CEdit {
 public:
  virtual ~CEdit();
  virtual void SetWindowText(const std::string& text) = 0;
  virtual std::string GetWindowText() const = 0;
  // Selects characters start..end-1; (0, -1) selects all, (-1, ...) removes the selection.
  virtual void SetSel(int start, int end) = 0;
  // Replaces the selection (or inserts at the caret) with text.
  virtual void ReplaceSel(const std::string& text) = 0;
};

namespace dwhost {

// A progress bar kept in memory. Every call is appended to calls() as a short text
// ("SetRange 0 100", "SetPos 5", ...).
class DWHOST_API MemoryProgress : public CProgressCtrl {
 public:
  void SetRange(int lower, int upper) override;
  void SetRange32(int lower, int upper) override;
  int SetPos(int pos) override;
  int GetPos() const override;
  int SetStep(int step) override;
  int StepIt() override;
  int OffsetPos(int offset) override;

  int lower() const { return lower_; }
  int upper() const { return upper_; }
  int step() const { return step_; }
  const std::vector<std::string>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

 private:
  int Clamp(int pos) const;
  int lower_ = 0;
  int upper_ = 100;
  int pos_ = 0;
  int step_ = 10;
  std::vector<std::string> calls_;
};

// A text field kept in memory, with the selection rules of the old control. Every call is
// appended to calls() ("SetWindowText <text>", "SetSel 0 -1", "ReplaceSel <text>").
class DWHOST_API MemoryEdit : public CEdit {
 public:
  void SetWindowText(const std::string& text) override;
  std::string GetWindowText() const override;
  void SetSel(int start, int end) override;
  void ReplaceSel(const std::string& text) override;

  const std::vector<std::string>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

 private:
  std::string text_;
  std::size_t selStart_ = 0;
  std::size_t selEnd_ = 0;
  std::vector<std::string> calls_;
};

}  // namespace dwhost
