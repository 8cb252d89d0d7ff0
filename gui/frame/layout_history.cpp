// CLayoutHistory (see layout_history.h).
#include "layout_history.h"

#include <QFile>

#include <dwlayout.h>

QString CLayoutHistory::SnapshotPath() { return dir_.filePath(QStringLiteral("step.cdx")); }

// An empty result stands for failure: no temporary directory, a refused save or an unreadable
// file. Reset and Record test for it and then add no step.
QByteArray CLayoutHistory::Snapshot() {
  if (!dir_.isValid()) return {};
  const QString path = SnapshotPath();
  if (zezSave(path.toLocal8Bit().constData()) != 0) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.readAll();
  file.close();
  QFile::remove(path);
  return bytes;
}

void CLayoutHistory::Reset(bool saved) {
  steps_.clear();
  current_ = -1;
  saved_ = -1;
  QByteArray first = Snapshot();
  if (first.isEmpty()) return;
  steps_.push_back(std::move(first));
  current_ = 0;
  saved_ = saved ? 0 : -1;
}

void CLayoutHistory::Record() {
  if (current_ < 0) {
    Reset(false);
    return;
  }
  QByteArray step = Snapshot();
  // This test comes before the resize, so an edit that changed nothing leaves the redo steps in
  // place.
  if (step.isEmpty() || step == steps_[static_cast<std::size_t>(current_)]) return;
  // With five steps and current_ at 2, steps 0 to 2 stay and the new one becomes step 3.
  steps_.resize(static_cast<std::size_t>(current_) + 1);
  if (saved_ > current_) saved_ = -1;  // the saved layout was undone and is replaced
  steps_.push_back(std::move(step));
  ++current_;
  DropOldest();
}

void CLayoutHistory::DropOldest() {
  qsizetype total = 0;
  for (const QByteArray& step : steps_) total += step.size();
  // The newest step stays even when it alone exceeds the limit. Both indexes shift with the list,
  // and a saved step that falls off the front leaves saved_ at -1.
  while (steps_.size() > 1 && total > kMaxBytes) {
    total -= steps_.front().size();
    steps_.erase(steps_.begin());
    --current_;
    saved_ = saved_ > 0 ? saved_ - 1 : -1;
  }
}

int CLayoutHistory::Restore(int step) {
  const QString path = SnapshotPath();
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(steps_[static_cast<std::size_t>(step)]) !=
                                              steps_[static_cast<std::size_t>(step)].size())
    return 9;
  file.close();
  const int result = zezOpen(path.toLocal8Bit().constData(), nullptr);
  QFile::remove(path);
  // The position moves only after the engine has accepted the file.
  if (result == 0) current_ = step;
  return result;
}

int CLayoutHistory::Undo() { return CanUndo() ? Restore(current_ - 1) : 0; }

int CLayoutHistory::Redo() { return CanRedo() ? Restore(current_ + 1) : 0; }
