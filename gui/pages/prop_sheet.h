// CPropSheet: the property sheet of every sheet of the program. Pages are added in order, the
// sheet runs modally with page 0 selected, and only OK leads the caller to take values back.
#pragma once

#include <QDialog>
#include <QList>

class QTabWidget;
class QPushButton;

// A page of a property sheet. Pages fill their controls from their values when the sheet
// starts and hand the values back when the sheet closes with OK.
class CPropPage : public QWidget {
  Q_OBJECT
 public:
  CPropPage(int titleId, unsigned helpId, QWidget* parent = nullptr);
  QString Title() const;
  unsigned HelpId() const { return helpId_; }
  // Called once before the sheet shows: the controls take the page's values.
  virtual void OnInitDialog() {}
  // Called when OK is pressed: false keeps the sheet open.
  virtual bool OnKillActive() { return true; }

 private:
  int titleId_;
  unsigned helpId_;
};

class CPropSheet : public QDialog {
  Q_OBJECT
 public:
  // captionId: 139 "Properties" for item sheets, 167 "Options" for the option sheets.
  explicit CPropSheet(int captionId, QWidget* parent = nullptr, int selectPage = 0);
  void AddPage(CPropPage* page);
  // Runs the sheet through the modal host; 1 for OK, 2 for Cancel.
  int DoModal();

  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QTabWidget* Tabs() const { return tabs_; }
  // What OK does: lets every page check its values, then accepts.
  void PressOk();

 private:
  QTabWidget* tabs_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* apply_;
  QPushButton* help_;
  QList<CPropPage*> pages_;
  int selectPage_;
};
