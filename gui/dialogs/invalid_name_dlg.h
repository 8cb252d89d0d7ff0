// CInvalidNameDlg: the "Invalid name" dialog through which the tree and list panes resolve a
// name typed for renaming that the engine's name check rejects. The user edits the suggested
// name; "&Rename" checks it again and the dialog stays open until it passes.
//
// The same form also draws the engine's own Invalid Name dialog (with its "Rename &All" and
// "&Skip" buttons), so that both look alike; the engine then checks the name itself.
#pragma once

#include <QDialog>
#include <QString>

namespace dwhost {
struct EngineDialog;
}
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CInvalidNameDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kRenameResult = 1065;  // the "&Rename" button's id
  static constexpr int kCancelResult = 2;

  // The pane's form: the name as typed, the check's conversion and problem flags.
  CInvalidNameDlg(const QString& name, const QString& suggested, int flags, int isDirectory,
                  int track, QWidget* parent = nullptr);
  // The engine's form, drawn from the engine's request.
  CInvalidNameDlg(dwhost::EngineDialog& request, QWidget* parent = nullptr);

  // Runs the dialog through the modal host: 1065 (Rename) or 2 (Cancel).
  int DoModal();
  QString Name() const { return name_; }
  QString SuggestedName() const { return suggested_; }
  QString Explanation() const { return explanation_; }
  int Flags() const { return flags_; }

  // "&Rename": checks the suggested name; ends the dialog when it passes.
  void PressRename();
  QPushButton* RenameButton() const { return rename_; }
  QPushButton* CancelButton() const { return cancel_; }
  QLineEdit* SuggestedEdit() const { return suggestedEdit_; }

 private:
  void BuildForm();
  void RebuildExplanation();
  void ShowValues();

  QString name_, suggested_, explanation_;
  int flags_ = 0;
  int isDirectory_ = 0;
  int track_ = 0;
  dwhost::EngineDialog* request_ = nullptr;
  int engineAnswer_ = 0;
  QLineEdit* nameEdit_ = nullptr;
  QLineEdit* suggestedEdit_ = nullptr;
  QPlainTextEdit* explanationEdit_ = nullptr;
  QPushButton* rename_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Runs the engine's Invalid Name dialog in this form; returns the engine's answer (205 Rename,
// 206 Rename All, 200 Skip, 201 Cancel) and leaves the edited name in the request.
int RunEngineInvalidName(dwhost::EngineDialog& request);
