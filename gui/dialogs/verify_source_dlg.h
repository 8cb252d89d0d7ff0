// The modeless Verify Source dialog: the engine's source verification reports each file of the
// layout to it, and it lists the ones that are missing or unreadable. RunVerification is the
// tree pane's operation that runs one, for the Tools menu's "&Verify Source" and before Write
// CD-R and Write ISO Image.
#pragma once

#include <QDialog>

#include <memory>

class CMainFrame;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace dwgui {
class QtWindow;
}

class CVerifySourceDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CVerifySourceDlg(QWidget* parent = nullptr);
  ~CVerifySourceDlg() override;

  // The window the engine's notifications (0x401 to 0x404) go to.
  void* Handle() const;
  // Runs the engine's verification into this dialog; true when every source is present.
  bool Verify();

  // The button: stops the engine's background pump (a running verification then fails) and
  // closes the dialog.
  void OnButton();

  QListWidget* List() const { return list_; }
  QLineEdit* FileBox() const { return file_; }
  QPushButton* Button() const { return button_; }
  bool StoppedByUser() const { return stopped_; }
  bool AllPresent() const { return allPresent_; }

 private:
  std::intptr_t OnNotify(unsigned msg, const char* text);

  QLineEdit* file_;
  QListWidget* list_;
  QPushButton* button_;
  std::unique_ptr<dwgui::QtWindow> window_;
  QString fileText_;
  bool allPresent_ = true;
  bool stopped_ = false;
};

namespace dwgui {

// Runs a verification in a new dialog (the previous one, if any, is destroyed first). Returns 1
// when every source is present, else 0. closeWhenAllPresent closes the dialog at once after a
// verification that found nothing missing.
int RunVerification(CMainFrame& frame, bool closeWhenAllPresent);
// The dialog of the last verification while it still exists.
CVerifySourceDlg* CurrentVerifySourceDlg();

}  // namespace dwgui
