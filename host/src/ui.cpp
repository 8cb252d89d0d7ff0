// The UI host switch: dispatch to the installed front end, or answer with defaults and write
// the texts to standard error when none is installed.
#include "dwhost/ui.h"

#include <atomic>
#include <cstdio>

namespace dwhost {
namespace {

// Sends message boxes, engine dialogs, wait-cursor calls and beeps through one atomic pointer to
// the installed host. Without a host, the two calls that need an answer print and pick a default,
// and the others do nothing. Each call loads the pointer once, so the host it tests is the host it
// uses. The pointer is not owned here, so a host must outlive the calls made through it.
std::atomic<UiHost*> g_host{nullptr};

const char* KindName(EngineDialog::Kind kind) {
  switch (kind) {
    case EngineDialog::Kind::InvalidName:
      return "Invalid name";
    case EngineDialog::Kind::ConfirmFileReplace:
      return "Confirm file replace";
    case EngineDialog::Kind::ConfirmFolderReplace:
      return "Confirm folder replace";
    case EngineDialog::Kind::Retry:
      return "Retry";
    case EngineDialog::Kind::Other:
      break;
  }
  return "Dialog";
}

}  // namespace

UiHost::~UiHost() = default;

int DefaultDialogAnswer(EngineDialog::Kind kind) {
  switch (kind) {
    case EngineDialog::Kind::ConfirmFileReplace:
    case EngineDialog::Kind::ConfirmFolderReplace:
      return kDialogNo;
    case EngineDialog::Kind::InvalidName:
    case EngineDialog::Kind::Retry:
    case EngineDialog::Kind::Other:
      break;
  }
  // Kinds that do not ask about replacing end here, as would a value outside the enumeration.
  return kDialogCancel;
}

int DefaultButtonAnswer(unsigned style) {
  // Buttons of each set in the order they appear; the default-button bits pick one.
  static const int kButtons[][3] = {
      {IDOK, IDOK, IDOK},             // MB_OK
      {IDOK, IDCANCEL, IDCANCEL},     // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},   // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},        // MB_YESNOCANCEL
      {IDYES, IDNO, IDNO},            // MB_YESNO
      {IDRETRY, IDCANCEL, IDCANCEL},  // MB_RETRYCANCEL
  };
  unsigned type = style & MB_TYPEMASK;
  // An unknown button set is treated as MB_OK, which keeps the index inside the table.
  if (type >= sizeof kButtons / sizeof kButtons[0]) type = MB_OK;
  // Moves the default-button bits down to a column number: MB_YESNO with MB_DEFBUTTON2 gives row
  // 4, column 1, which is IDNO.
  unsigned which = (style & MB_DEFMASK) >> 8;
  // A fourth default button has no column, so the first is used. Shorter sets repeat their last
  // button, so columns 1 and 2 hold a valid answer in each row.
  if (which > 2) which = 0;
  return kButtons[type][which];
}

void InstallUiHost(UiHost* host) { g_host.store(host); }
UiHost* InstalledUiHost() { return g_host.load(); }

int MessageBox(const std::string& text, const std::string& caption, unsigned style) {
  if (UiHost* host = g_host.load()) return host->MessageBox(text, caption, style);
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  return DefaultButtonAnswer(style);
}

int ShowEngineDialog(EngineDialog& dialog) {
  if (UiHost* host = g_host.load()) return host->ShowEngineDialog(dialog);
  // The label for the kind is used only when the caption is empty. A Retry dialog with one line
  // "Disc full" and the name "A" prints "Retry: Disc full [A]".
  std::string out = dialog.caption.empty() ? KindName(dialog.kind) : dialog.caption;
  out += ":";
  for (const std::string& line : dialog.lines) out += " " + line;
  if (!dialog.name.empty()) out += " [" + dialog.name + "]";
  std::fprintf(stderr, "%s\n", out.c_str());
  return DefaultDialogAnswer(dialog.kind);
}

void BeginWaitCursor() {
  if (UiHost* host = g_host.load()) host->BeginWaitCursor();
}
void EndWaitCursor() {
  if (UiHost* host = g_host.load()) host->EndWaitCursor();
}
void Beep() {
  if (UiHost* host = g_host.load()) host->Beep();
}

}  // namespace dwhost
