// Pictures for the documentation (see screenshot.h).
#include "screenshot.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace dwtest {

void GrabPicture(QWidget& widget, const QString& folder, const QString& name) {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
  // The strongest compression: the pictures are kept in the repository.
  if (!widget.grab().save(path, "PNG", 0)) qWarning("cannot write %s", qPrintable(path));
}

void SavePicture(QWidget& widget, const QString& folder, const QString& name) {
  widget.adjustSize();
  widget.show();
  GrabPicture(widget, folder, name);
  widget.hide();
}

}  // namespace dwtest
