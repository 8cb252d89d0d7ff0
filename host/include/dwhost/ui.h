// Message boxes, the engine's own dialogs, the wait cursor and the beep, behind an interface
// that each front end installs. The message box style bits and answers keep the old numeric
// values because the engine and the front ends pass them around as plain numbers.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dwhost/export.h"

// Buttons (low four bits of the style).
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONMASK = 0xF0;
// Default button.
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFMASK = 0xF00;
// Modality and placement.
constexpr unsigned MB_APPLMODAL = 0x0000;
constexpr unsigned MB_SYSTEMMODAL = 0x1000;
constexpr unsigned MB_TASKMODAL = 0x2000;
constexpr unsigned MB_SETFOREGROUND = 0x10000;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

namespace dwhost {

// Answers of the engine's own dialogs (the engine defines their meaning; listed here so hosts
// and tests share one set of numbers).
constexpr int kDialogSkip = 200;       // skip this item
constexpr int kDialogCancel = 201;     // cancel the operation
constexpr int kDialogYes = 202;        // yes (replace / retry)
constexpr int kDialogYesToAll = 203;   // yes to all
constexpr int kDialogNo = 204;         // no
constexpr int kDialogRename = 205;     // rename with the edited name
constexpr int kDialogRenameAll = 206;  // rename all

// One of the engine's own dialogs, described as data so each front end can draw it its way.
struct EngineDialog {
  enum class Kind { InvalidName, ConfirmFileReplace, ConfirmFolderReplace, Retry, Other };
  Kind kind = Kind::Other;
  std::string caption;
  std::vector<std::string> lines;             // the texts shown, in order
  std::string name;                           // Invalid Name: the editable name, in and out
  int depth = 0;                              // Invalid Name: depth of the item in the tree
  std::map<std::string, std::string> fields;  // further texts by name
};

// The default answer of a dialog kind when nobody can be asked: cancel for Invalid Name and
// Retry, no for the replace confirmations.
DWHOST_API int DefaultDialogAnswer(EngineDialog::Kind kind);

// The answer of a message box's default button for a style (MB_DEFBUTTON2/3 pick the second or
// third button of the set).
DWHOST_API int DefaultButtonAnswer(unsigned style);

class DWHOST_API UiHost {
 public:
  virtual ~UiHost();
  virtual int MessageBox(const std::string& text, const std::string& caption, unsigned style) = 0;
  virtual int ShowEngineDialog(EngineDialog& dialog) = 0;
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}
  virtual void Beep() {}
};

// Installs the front end's host; nullptr uninstalls. The host is not owned.
DWHOST_API void InstallUiHost(UiHost* host);
DWHOST_API UiHost* InstalledUiHost();

// Shows a message box through the installed host. With no host the default button answers and
// the caption and text go to standard error.
DWHOST_API int MessageBox(const std::string& text, const std::string& caption, unsigned style);
// Shows one of the engine's dialogs through the installed host. With no host the kind's
// default answers (DefaultDialogAnswer) and the texts go to standard error.
DWHOST_API int ShowEngineDialog(EngineDialog& dialog);
DWHOST_API void BeginWaitCursor();
DWHOST_API void EndWaitCursor();
DWHOST_API void Beep();

}  // namespace dwhost
