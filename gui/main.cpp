// dwright: the Discwright program.
#include <QApplication>
#include <QStringList>

#include "app/zez_app.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Discwright"));
  QApplication::setApplicationVersion(QStringLiteral(DWRIGHT_VERSION));
  // The whole command line is one path (an index file to open).
  const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));
  CZezApp app(QApplication::applicationFilePath());
  if (!app.InitInstance(commandLine)) return 0;
  const int result = QApplication::exec();
  app.ExitInstance();
  return result;
}
