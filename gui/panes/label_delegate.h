// In-place label editing for both layout panes: the edit box takes at most the length the
// pane asks for, and the text the user typed goes to the pane, which decides what the item
// finally shows (the views never store the typed text themselves).
#pragma once

#include <QStyledItemDelegate>

#include <functional>

class CLabelDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  std::function<int()> maxLength;                                  // 0: no limit
  std::function<void(const QModelIndex&, const QString&)> commit;  // the edit ended with a text

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
};
