// Help topics (see help.h).
#include "help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <dwhost/ui.h>

#include "app/desktop.h"
#include "app/modal_host.h"
#include "res/string_table.h"

namespace dwgui {
namespace {

// Help id → topic number. The ids are those of the commands and dialogs whose topics the help
// file has; the rest of the help file's map is not part of this program.
const QHash<unsigned, unsigned>& TopicTable() {
  static const QHash<unsigned, unsigned> table = {
      {kHelpCommandBase + 57600, 50},  // Create CD Image command
      {kHelpResourceBase + 152, 50},   // Create CD Image dialog
      {kHelpResourceBase + 172, 51},   // File, Create CD Image dialog
      {kHelpResourceBase + 128, 32},   // the main window
      {kHelpCommandBase + 32774, 57},  // Write CD-R command
      {kHelpResourceBase + 157, 57},   // Write CD-R dialog
      {kHelpCommandBase + 32811, 9},   // Tips of Recording
  };
  return table;
}

QStringList HelpFolders() {
  const QString bin = QCoreApplication::applicationDirPath();
  QStringList folders = {bin + QStringLiteral("/../share/discwright/help"),
                         bin + QStringLiteral("/../share/doc/discwright/help")};
  const QByteArray source = qgetenv("DWRIGHT_SOURCE_DIR");
  if (!source.isEmpty()) folders << QString::fromLocal8Bit(source) + QStringLiteral("/docs/help");
  return folders;
}

}  // namespace

unsigned HelpTopicForContext(unsigned helpId) { return TopicTable().value(helpId, helpId); }

QString HelpTopicFile(unsigned topic) {
  for (const QString& folder : HelpFolders()) {
    const QFileInfo file(QDir(folder).filePath(QStringLiteral("topic-%1.html").arg(topic)));
    if (file.isFile()) return file.absoluteFilePath();
  }
  return {};
}

void ShowHelpTopic(unsigned topic) {
  const QString file = HelpTopicFile(topic);
  if (file.isEmpty() || !OpenWithDesktop(QUrl::fromLocalFile(file).toString())) {
    ShowMessage(Text(IDS_HELP_NOT_INSTALLED, QString::number(topic)), Text(IDS_APP_NAME),
                MB_OK | MB_ICONINFORMATION);
  }
}

void ShowContextHelp(unsigned helpId) { ShowHelpTopic(HelpTopicForContext(helpId)); }

}  // namespace dwgui
