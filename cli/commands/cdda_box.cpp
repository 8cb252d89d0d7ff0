// The terminal box: the audio libraries' progress bar becomes the terminal's progress (a bar in
// place on a terminal, log lines elsewhere, nothing with --quiet); the result text goes on a
// line of its own. The box's fill and cursor requests have no terminal meaning.
#include "cdda_box.h"

#include <cstdio>
#include <optional>

#include "terminal/console.h"
#include "terminal/progress.h"

namespace dwcli {
namespace {

struct TerminalBox {
  std::string phase;
  std::optional<TerminalProgress> bar;
  int lower = 0, upper = 0;
};

void ShowProgress(void* context, int, int, int, int, int show) {
  auto* box = static_cast<TerminalBox*>(context);
  if (box->bar) box->bar->Finish();
  box->bar.reset();
  if (show) {
    box->bar.emplace(box->phase);
    box->lower = box->upper = 0;
  }
}

void SetProgress(void* context, int lower, int upper, int pos) {
  auto* box = static_cast<TerminalBox*>(context);
  if (!box->bar || upper <= lower) return;
  if (lower != box->lower || upper != box->upper) {
    box->bar->SetRange(lower, upper);
    box->lower = lower;
    box->upper = upper;
  }
  box->bar->SetPos(pos);
}

void DrawText(void*, int, int, int, int, const char* text) { Console::Get().Line(text); }

TerminalBox& Box() {
  static TerminalBox box;
  return box;
}

}  // namespace

HWND MakeTerminalBox(const std::string& phase) {
  Box().phase = phase;
  dwWindowCallbacks callbacks{};
  callbacks.context = &Box();
  callbacks.show_progress = ShowProgress;
  callbacks.set_progress = SetProgress;
  callbacks.draw_text_centred = DrawText;
  return dwMakeWindow(&callbacks);
}

void ReleaseTerminalBox(HWND box) {
  if (Box().bar) Box().bar->Finish();
  Box().bar.reset();
  dwReleaseWindow(box);
}

}  // namespace dwcli
