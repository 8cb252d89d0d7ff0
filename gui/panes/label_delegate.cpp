// CLabelDelegate (see label_delegate.h).
#include "label_delegate.h"

#include <QLineEdit>

// Limits the length of in-place label edits and hands the typed text to the commit callback,
// leaving the model untouched. Without a commit callback the text is dropped.
QWidget* CLabelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setObjectName(QStringLiteral("labelEdit"));
    // Asked anew for each editor, so the limit can change between edits.
    const int limit = maxLength ? maxLength() : 0;
    if (limit > 0) line->setMaxLength(limit);
  }
  return editor;
}

void CLabelDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                  const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (line != nullptr && commit) commit(index, line->text());
}
