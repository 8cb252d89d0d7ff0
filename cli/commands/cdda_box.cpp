// The terminal box: the progress bar as a line of 40 cells redrawn in place, the result text on
// a line of its own. The box's fill and cursor requests have no terminal meaning.
#include "cdda_box.h"

#include <cstdio>

namespace dwcli {
namespace {

constexpr int kCells = 40;

struct TerminalBox {
  bool barShown = false;
  int position = -1;
};

void ShowProgress(void* context, int, int, int, int, int show) {
  auto* box = static_cast<TerminalBox*>(context);
  if (!show && box->barShown && box->position >= 0) std::fputc('\n', stderr);
  box->barShown = show != 0;
  box->position = -1;
}

void SetProgress(void* context, int lower, int upper, int pos) {
  auto* box = static_cast<TerminalBox*>(context);
  if (!box->barShown || upper <= lower) return;
  box->position = pos;
  const int filled = (pos - lower) * kCells / (upper - lower);
  char bar[kCells + 1];
  for (int i = 0; i < kCells; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kCells] = '\0';
  std::fprintf(stderr, "\r[%s] %3d%%", bar, (pos - lower) * 100 / (upper - lower));
  std::fflush(stderr);
}

void DrawText(void*, int, int, int, int, const char* text) { std::fprintf(stderr, "%s\n", text); }

}  // namespace

HWND MakeTerminalBox() {
  static TerminalBox box;
  dwWindowCallbacks callbacks{};
  callbacks.context = &box;
  callbacks.show_progress = ShowProgress;
  callbacks.set_progress = SetProgress;
  callbacks.draw_text_centred = DrawText;
  return dwMakeWindow(&callbacks);
}

void ReleaseTerminalBox(HWND box) { dwReleaseWindow(box); }

}  // namespace dwcli
