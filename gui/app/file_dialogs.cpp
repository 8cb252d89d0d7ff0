// File dialogs (see file_dialogs.h).
#include "file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include "app/modal_host.h"

namespace dwgui {

// Translates an old-style file dialog description into a QFileDialog and runs it through RunModal.
// RunFilesDialog does the work, with QtFilter converting the filter text, and RunFileDialog
// returns the first path of its result.
QString QtFilter(const QString& oldFilter) {
  if (oldFilter.isEmpty()) return {};
  const QChar separator = oldFilter.back();
  const QStringList fields = oldFilter.split(separator);
  QStringList filters;
  // The closing separator leaves an empty last field, so "A|*.a|" splits into three fields and
  // yields one pair; a name without a pattern is dropped.
  for (int i = 0; i + 1 < fields.size(); i += 2) {
    const QString name = fields[i].trimmed();
    const QString pattern = fields[i + 1].trimmed();
    if (name.isEmpty()) continue;
    // Qt takes the patterns from a parenthesised group at the end of the name only.
    filters << (name.endsWith(QLatin1Char(')'))
                    ? name
                    : name + QStringLiteral(" (") + pattern + QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

QStringList RunFilesDialog(const FileDialogSpec& spec) {
  QFileDialog dialog(DialogParent(), spec.title, QDir::currentPath(), QtFilter(spec.filter));
  dialog.setObjectName(spec.objectName);
  // Qt's own dialog is used on every desktop, so it behaves as an ordinary widget.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(spec.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // The folder choice wins over several, and both win over mustExist.
  if (spec.folder) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
  } else if (spec.several) {
    dialog.setFileMode(QFileDialog::ExistingFiles);
  } else {
    dialog.setFileMode(spec.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  if (!spec.defaultExtension.isEmpty()) dialog.setDefaultSuffix(spec.defaultExtension);
  if (!spec.defaultName.isEmpty()) dialog.selectFile(spec.defaultName);
  if (RunModal(dialog) != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString RunFileDialog(const FileDialogSpec& spec) {
  const QStringList files = RunFilesDialog(spec);
  return files.isEmpty() ? QString() : files.first();
}

}  // namespace dwgui
