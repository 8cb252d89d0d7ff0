// CLayoutHistory: Undo and Redo of layout edits for as long as the program runs. Each step is
// the whole layout as the engine saves it in an index file, kept in memory; undoing opens the
// step before. An edit that leaves the layout as it was (a property sheet closed with Cancel)
// makes no step. The steps go when a layout is made, opened or loaded from a disc; the oldest
// go first when all of them would hold more than kMaxBytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <vector>

class CLayoutHistory {
 public:
  static constexpr qsizetype kMaxBytes = qsizetype{256} * 1024 * 1024;

  // Forgets every step: the engine's layout is the first one (the saved one when `saved`).
  void Reset(bool saved = true);
  // After an edit: the engine's layout becomes the next step, and what was undone is gone.
  void Record();
  bool CanUndo() const { return current_ > 0; }
  bool CanRedo() const { return current_ + 1 < static_cast<int>(steps_.size()); }
  // Puts the step before (after) into the engine: 0, or the engine's result.
  int Undo();
  int Redo();
  // The step that was saved last; AtSaved tells whether the engine holds it.
  void MarkSaved() { saved_ = current_; }
  bool AtSaved() const { return saved_ == current_; }

 private:
  QByteArray Snapshot();
  void DropOldest();
  int Restore(int step);
  QString SnapshotPath();

  QTemporaryDir dir_;
  std::vector<QByteArray> steps_;
  int current_ = -1;
  int saved_ = -1;
};
