// In-memory progress bar and text field, following the old controls' rules for ranges,
// clamping, steps and selections.
#include "dwhost/controls.h"

#include <algorithm>
#include <cstdint>

// Keeps a progress bar's range, position and step, and a text field's contents and selection, in
// plain members. Every operation that changes them first appends its name and any arguments to
// calls_; the getters leave no entry. Positions are held inside the current range, and a selection
// set by SetSel decides what ReplaceSel overwrites.
CProgressCtrl::~CProgressCtrl() = default;
CEdit::~CEdit() = default;

namespace dwhost {

int MemoryProgress::Clamp(int pos) const {
  // std::clamp needs its bounds in order, so a reversed range such as 100 to 0 is sorted here
  // while the members keep the order given.
  int lo = std::min(lower_, upper_);
  int hi = std::max(lower_, upper_);
  return std::clamp(pos, lo, hi);
}

void MemoryProgress::SetRange(int lower, int upper) {
  calls_.push_back("SetRange " + std::to_string(lower) + " " + std::to_string(upper));
  lower_ = lower;
  upper_ = upper;
  // Narrowing the range can move the position: 80 becomes 50 under a new range of 0 to 50.
  pos_ = Clamp(pos_);
}

void MemoryProgress::SetRange32(int lower, int upper) {
  calls_.push_back("SetRange32 " + std::to_string(lower) + " " + std::to_string(upper));
  lower_ = lower;
  upper_ = upper;
  pos_ = Clamp(pos_);
}

int MemoryProgress::SetPos(int pos) {
  calls_.push_back("SetPos " + std::to_string(pos));
  int previous = pos_;
  pos_ = Clamp(pos);
  return previous;
}

int MemoryProgress::GetPos() const { return pos_; }

int MemoryProgress::SetStep(int step) {
  calls_.push_back("SetStep " + std::to_string(step));
  int previous = step_;
  step_ = step;
  return previous;
}

// Stepping past the end starts over at the bottom of the range, as the old control did.
int MemoryProgress::StepIt() {
  calls_.push_back("StepIt");
  int previous = pos_;
  long long next = static_cast<long long>(pos_) + step_;
  int hi = std::max(lower_, upper_);
  int lo = std::min(lower_, upper_);
  // With range 0 to 100 and step 10, 95 wraps to 0, but 90 lands on 100 and stays there. A
  // negative step stops at the bottom instead of wrapping.
  pos_ = next > hi ? lo : Clamp(static_cast<int>(std::max<long long>(next, lo)));
  return previous;
}

int MemoryProgress::OffsetPos(int offset) {
  calls_.push_back("OffsetPos " + std::to_string(offset));
  int previous = pos_;
  // The sum is formed in 64 bits and cut to int limits before narrowing. Unlike StepIt, this stops
  // at the top: 95 plus 10 gives 100.
  pos_ = Clamp(static_cast<int>(
      std::clamp<long long>(static_cast<long long>(pos_) + offset, INT32_MIN, INT32_MAX)));
  return previous;
}

void MemoryEdit::SetWindowText(const std::string& text) {
  calls_.push_back("SetWindowText " + text);
  text_ = text;
  selStart_ = selEnd_ = 0;
}

std::string MemoryEdit::GetWindowText() const { return text_; }

void MemoryEdit::SetSel(int start, int end) {
  calls_.push_back("SetSel " + std::to_string(start) + " " + std::to_string(end));
  std::size_t size = text_.size();
  if (start < 0) {
    // A negative start removes the selection and leaves the caret where it was.
    selStart_ = selEnd_ = std::min(selEnd_, size);
    return;
  }
  std::size_t s = std::min(static_cast<std::size_t>(start), size);
  // A negative end means the end of the text, so SetSel(0, -1) selects everything.
  std::size_t e = end < 0 ? size : std::min(static_cast<std::size_t>(end), size);
  if (s > e) std::swap(s, e);
  selStart_ = s;
  selEnd_ = e;
}

void MemoryEdit::ReplaceSel(const std::string& text) {
  calls_.push_back("ReplaceSel " + text);
  std::size_t s = std::min(selStart_, text_.size());
  std::size_t e = std::min(selEnd_, text_.size());
  // An empty selection makes this a plain insertion. Replacing 1 to 3 of "hello" with "XY" gives
  // "hXYlo" and puts the caret at 3.
  text_.replace(s, e - s, text);
  selStart_ = selEnd_ = s + text.size();
}

}  // namespace dwhost
