// Synthesized drops for the program's tests: files and folders arrive as a file manager sends
// them, local file URLs (text/uri-list) dragged over a view and dropped there.
#pragma once

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>
#include <QTreeWidget>
#include <QUrl>

namespace dwtest {

// Drags the paths over `viewport` at `pos` and drops them there, as a file manager does.
inline void DropUrls(QWidget* viewport, const QPoint& pos, const QStringList& paths) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  mime.setUrls(urls);
  QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &enter);
  QDragMoveEvent move(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &move);
  QDropEvent drop(QPointF(pos), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &drop);
}

// Drops the paths on a tree item.
inline void DropOnItem(QTreeWidget* tree, QTreeWidgetItem* item, const QStringList& paths) {
  tree->scrollToItem(item);
  DropUrls(tree->viewport(), tree->visualItemRect(item).center(), paths);
}

}  // namespace dwtest
