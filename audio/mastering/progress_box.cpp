// The progress box: drawn through the client window's services (fill, centred text, progress
// bar child, cursor and capture). Without a client window every drawing does nothing.
#include "progress_box.h"

#include <cstring>

#include "dwhost/window.h"
#include "mastering_state.h"

namespace dwaudio {
namespace {

constexpr std::uint32_t kWhite = dwhost::Rgb(255, 255, 255);
bool g_barShown = false;

dwhost::Window* Client() { return dwhost::WindowFromHandle(Lib().client); }

}  // namespace

void OpenBox() {
  State& s = Lib();
  if (dwhost::Window* w = Client()) {
    w->ShowProgress(s.left, s.top, s.right, s.bottom, true);
    w->SetProgress(0, 100, s.lastPercent);
    g_barShown = true;
  }
}

void CloseBox() {
  FillBoxWhite();
  State& s = Lib();
  if (dwhost::Window* w = Client(); w && g_barShown)
    w->ShowProgress(s.left, s.top, s.right, s.bottom, false);
  g_barShown = false;
}

void FillBoxWhite() {
  const State& s = Lib();
  dwhost::FillRect(s.client, s.left, s.top, s.right, s.bottom, kWhite);
}

void DrawBoxText(const std::string& text) {
  const State& s = Lib();
  FillBoxWhite();
  dwhost::DrawTextCentred(s.client, s.left, s.top, s.right, s.bottom, text);
}

void ReportProgress(std::uint64_t done, std::uint64_t total) {
  State& s = Lib();
  const int percent = total != 0 && done < total ? static_cast<int>(done * 100 / total) : 100;
  if (percent == s.lastPercent) return;
  s.lastPercent = percent;
  if (dwhost::Window* w = Client(); w && g_barShown) w->SetProgress(0, 100, percent);
}

void ReportResult(int code, char* buffer) {
  const std::string text = ResultMessage(code);
  if (buffer) {
    // The buffer holds at least 33 bytes; every text fits.
    std::strncpy(buffer, text.c_str(), 32);
    buffer[32] = '\0';
  }
  DrawBoxText(text);
}

WaitCursor::WaitCursor(bool capture) : capture_(capture) {
  if (dwhost::Window* w = Client()) {
    if (capture_) w->SetCapture(true);
    w->SetWaitCursor(true);
  }
}

WaitCursor::~WaitCursor() {
  if (dwhost::Window* w = Client()) {
    w->SetWaitCursor(false);
    if (capture_) w->SetCapture(false);
  }
}

}  // namespace dwaudio
