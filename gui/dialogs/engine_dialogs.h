// The Qt forms of the engine's own dialogs: Confirm File Replace, Confirm Folder Replace and a
// plain form of its Invalid Name dialog. The engine supplies caption and texts; the forms add
// the buttons and give back the engine's answer numbers (200 to 206).
#pragma once

#include <QDialog>

namespace dwhost {
struct EngineDialog;
}
class QLineEdit;

namespace dwgui {

class CEngineDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CEngineDialog(dwhost::EngineDialog& request, QWidget* parent = nullptr);
  // The answer after the dialog ran (also written back: the edited name).
  int Answer() const { return answer_; }
  // Ends the dialog with an engine answer (used by the buttons, and by scripted tests).
  void Finish(int answer);
  bool Finished() const { return finished_; }

 private:
  void AddButton(int label, int answer, bool isDefault);

  dwhost::EngineDialog& request_;
  QLineEdit* nameEdit_ = nullptr;
  int answer_;
  bool finished_ = false;
};

// Shows an engine dialog through the modal host and returns its answer.
int RunEngineDialog(dwhost::EngineDialog& request);

}  // namespace dwgui
