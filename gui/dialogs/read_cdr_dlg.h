// CReadCdrDlg: the modal "Read" dialog (template 160). It shows what is on the CD in the
// selected recorder as a tree of the disc, its sessions and tracks, with an information text for
// the selected node; plays audio tracks, copies a track to a file, and ends with Load (1039) for
// a Mode 1 data track of an appendable disc so that the main window loads that session.
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>

#include "dwjobs/disc_report.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace dwgui {
class QtWindow;
}

class CReadCdrDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kLoadResult = 1039;
  static constexpr int kTimerMs = 500;
  // Images of the tree items.
  enum Image { kImageRoot = 0, kImageSession = 1, kImageAudio = 6, kImageData = 8 };

  CReadCdrDlg(int positionForm, bool layoutHasTree, QWidget* parent = nullptr);
  ~CReadCdrDlg() override;

  int DoModal();
  // One tick of timer 1 (every 500 ms while the dialog exists).
  void OnTimer();
  void OnRefresh();
  void OnPlay();
  void OnCopy();
  void OnLoad();

  // The disc as the last Refresh read it.
  const dwjobs::DiscReport& Report() const { return report_; }
  // The number of the selected session or track (after Load: the chosen data track).
  int SelectedNumber() const { return selected_; }
  bool Playing() const { return playing_; }
  QString Status() const;
  QString Information() const;
  QTreeWidget* Tree() const { return tree_; }
  // The tree item of a session (track 0) or of a track of a session, or nullptr.
  QTreeWidgetItem* FindItem(int session, int track = 0) const;
  QPushButton* PlayButton() const { return play_; }
  QPushButton* LoadButton() const { return load_; }
  QPushButton* CopyButton() const { return copy_; }
  QPushButton* RefreshButton() const { return refresh_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  void reject() override;

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  bool CheckDrive();
  void OnSelectionChanged();
  void StopPlay();
  QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& label, int number, int image);
  void ShowInformation(int image);
  const dwjobs::DiscTrack* SelectedTrack() const;
  void SetStatus(const QString& text);
  void ReadDisc(bool& readError);
  void SetCopyButtons(bool enabled);

  int positionForm_;
  bool layoutHasTree_;
  int timer_ = 0;
  int selected_ = 0;
  bool playing_ = false;
  bool firstRefreshDone_ = false;
  dwjobs::DiscReport report_;
  bool loadable_ = false;

  QTreeWidget* tree_;
  QPlainTextEdit* info_;
  QLineEdit* status_;
  QProgressBar* progress_;
  QPushButton* play_;
  QPushButton* load_;
  QPushButton* copy_;
  QPushButton* refresh_;
  QPushButton* cancel_;
  std::unique_ptr<dwgui::QtWindow> window_;
};
