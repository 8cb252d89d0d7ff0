// Every modal dialog of the program runs through one ModalHost: the real one executes the
// dialog, a test installs one that answers from a script. Message boxes are built here too, so
// that they all carry the program's caption rules, icons and buttons.
#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace dwgui {

class ModalHost {
 public:
  virtual ~ModalHost() = default;
  // Runs the dialog modally and returns its result code.
  virtual int Run(QDialog& dialog) = 0;
};

// Installs a host (not owned); nullptr goes back to the one that executes dialogs.
void InstallModalHost(ModalHost* host);
// The host dialogs run through now (the framework's own when none is installed).
ModalHost* InstalledModalHost();
// Runs a dialog through the installed host.
int RunModal(QDialog& dialog);

// The window that dialogs take as their parent (the main window once it exists).
void SetDialogParent(QWidget* parent);
QWidget* DialogParent();

// A message box with the old style bits (MB_* of dwhost/ui.h), answering IDOK, IDYES, ...
// The text keeps its "\r"/"\n" marks; they become line breaks here. The box's object name is
// "messageBox", so scripted tests can tell it from the program's dialogs.
int ShowMessage(const QString& text, const QString& caption, unsigned style);
// The common case: caption "Discwright", exclamation icon, OK.
int ShowWarning(const QString& text);

}  // namespace dwgui
