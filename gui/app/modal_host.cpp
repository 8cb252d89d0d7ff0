// The modal dialog host and the program's message boxes (see modal_host.h).
#include "modal_host.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>

#include <algorithm>
#include <vector>

#include <dwhost/ui.h>

#include "res/string_table.h"

namespace dwgui {
namespace {

// Keeps the program's one current modal host and dialog parent as file-level state, and builds its
// message boxes. A request enters through ShowMessage, which turns Win32-style bits into Qt icons
// and buttons, then goes through RunModal to the installed host, as other dialogs can. With
// nothing else installed, that host simply calls exec. The button clicked is finally translated
// back into an ID code, so callers never see Qt's own button values.
class ExecHost : public ModalHost {
 public:
  int Run(QDialog& dialog) override { return dialog.exec(); }
};

ExecHost gExecHost;
ModalHost* gHost = &gExecHost;
// QPointer clears itself when the window is destroyed, so a later box is built without a parent
// instead of with a dangling one.
QPointer<QWidget> gParent;

struct ButtonSpec {
  QMessageBox::StandardButton button;
  int answer;
  int label;
};

}  // namespace

// The caller keeps ownership, so a host must stay alive until another one, or nullptr, is
// installed.
void InstallModalHost(ModalHost* host) { gHost = host ? host : &gExecHost; }

ModalHost* InstalledModalHost() { return gHost; }
int RunModal(QDialog& dialog) { return gHost->Run(dialog); }
void SetDialogParent(QWidget* parent) { gParent = parent; }
QWidget* DialogParent() { return gParent.data(); }

int ShowMessage(const QString& text, const QString& caption, unsigned style) {
  QMessageBox box(DialogParent());
  box.setObjectName(QStringLiteral("messageBox"));
  box.setWindowTitle(caption);
  box.setText(DisplayText(text));
  switch (style & MB_ICONMASK) {
    case MB_ICONSTOP:
      box.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case MB_ICONEXCLAMATION:
      box.setIcon(QMessageBox::Warning);
      break;
    case MB_ICONINFORMATION:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      box.setIcon(QMessageBox::NoIcon);
      break;
  }
  std::vector<ButtonSpec> buttons;
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
      buttons = {{QMessageBox::Ok, IDOK, IDS_BTN_OK},
                 {QMessageBox::Cancel, IDCANCEL, IDS_BTN_CANCEL}};
      break;
    case MB_YESNOCANCEL:
      buttons = {{QMessageBox::Yes, IDYES, IDS_BTN_YES},
                 {QMessageBox::No, IDNO, IDS_BTN_NO},
                 {QMessageBox::Cancel, IDCANCEL, IDS_BTN_CANCEL}};
      break;
    case MB_YESNO:
      buttons = {{QMessageBox::Yes, IDYES, IDS_BTN_YES}, {QMessageBox::No, IDNO, IDS_BTN_NO}};
      break;
    case MB_RETRYCANCEL:
      buttons = {{QMessageBox::Retry, IDRETRY, 0}, {QMessageBox::Cancel, IDCANCEL, IDS_BTN_CANCEL}};
      break;
    case MB_ABORTRETRYIGNORE:
      buttons = {{QMessageBox::Abort, IDABORT, 0},
                 {QMessageBox::Retry, IDRETRY, 0},
                 {QMessageBox::Ignore, IDIGNORE, 0}};
      break;
    default:
      buttons = {{QMessageBox::Ok, IDOK, 0}};
      break;
  }
  for (const ButtonSpec& spec : buttons) {
    QAbstractButton* button = box.addButton(spec.button);
    // A label of 0 keeps Qt's own button text. OK keeps it too, even where the table gives it a
    // label.
    if (spec.label != 0 && spec.button != QMessageBox::Ok) button->setText(Text(spec.label));
  }
  // The default button is held in bits 8 and up: 0x100 gives index 1, which is No in a Yes/No box.
  // An index past the last button falls back to the first.
  size_t defaultIndex = (style & MB_DEFMASK) >> 8;
  if (defaultIndex >= buttons.size()) defaultIndex = 0;
  box.setDefaultButton(buttons[defaultIndex].button);
  // The answer a box gives when it is closed without a button: Cancel where there is one,
  // else the default button (as the old boxes did for Escape).
  const bool hasCancel = std::any_of(buttons.begin(), buttons.end(),
                                     [](const ButtonSpec& b) { return b.answer == IDCANCEL; });
  if (hasCancel) box.setEscapeButton(QMessageBox::Cancel);
  if (style & (MB_SYSTEMMODAL | MB_TASKMODAL | MB_SETFOREGROUND)) {
    box.setWindowModality(Qt::ApplicationModal);
  }
  // The box is shown before it is run because raising and activating only affect a window that is
  // already visible.
  if (style & MB_SETFOREGROUND) {
    box.show();
    box.raise();
    box.activateWindow();
  }
  // Qt's button values, such as 1024 for OK, lie far above the ID codes 1 to 7, so the two kinds
  // of answer cannot be confused.
  const int code = RunModal(box);
  // A scripted host may answer with the old codes directly.
  if (code >= IDOK && code <= IDNO && box.clickedButton() == nullptr) return code;
  for (const ButtonSpec& spec : buttons) {
    if (box.clickedButton() == box.button(spec.button)) return spec.answer;
  }
  // Reached when no button was clicked and the host gave no ID code, for example when the window
  // was closed.
  return hasCancel ? IDCANCEL : buttons[defaultIndex].answer;
}

int ShowWarning(const QString& text) {
  return ShowMessage(text, Text(IDS_APP_NAME), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace dwgui
