// The box of dwaudio in the application's window: the progress bar a job shows while it runs,
// the white fill, and the centred result text.
#pragma once

#include <cstdint>
#include <string>

namespace dwaudio {

// Opens the box for a job (progress bar child over the box, range 0 to 100) and closes it.
void OpenBox();
void CloseBox();
void FillBoxWhite();
// Fills the box white and draws text centred in black.
void DrawBoxText(const std::string& text);
// Reports (done, total) in blocks; the bar moves only when the percentage changes.
void ReportProgress(std::uint64_t done, std::uint64_t total);
// Copies the code's text into buffer (when given) and draws it.
void ReportResult(int code, char* buffer);

// The wait cursor and mouse capture on the client window, nested and restored in order.
class WaitCursor {
 public:
  explicit WaitCursor(bool capture = false);
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool capture_;
};

}  // namespace dwaudio
