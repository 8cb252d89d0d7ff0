// File dialogs in the old framework's terms: a filter text whose fields are separated by its
// last character, a default extension, and whether the file must exist or overwriting needs a
// question. They run through the modal host so tests can answer them.
#pragma once

#include <QString>

namespace dwgui {

struct FileDialogSpec {
  QString objectName;        // lets scripted tests recognise the dialog
  QString title;             // empty: the framework's "Open" / "Save As"
  QString filter;            // e.g. "Index Files (*.cdx) | *.cdx|"
  QString defaultExtension;  // without the dot
  QString defaultName;
  bool save = false;  // save dialog (asks before overwriting) or open dialog
  bool mustExist = false;
  bool several = false;  // an open dialog where several existing files can be chosen
  bool folder = false;   // an open dialog for one existing folder
};

// Qt's filter text for an old filter ("name|pattern|name|pattern|").
QString QtFilter(const QString& oldFilter);
// The chosen path, or empty after Cancel.
QString RunFileDialog(const FileDialogSpec& spec);
// Every chosen path (Add Files, Add Folder), or none after Cancel.
QStringList RunFilesDialog(const FileDialogSpec& spec);

}  // namespace dwgui
