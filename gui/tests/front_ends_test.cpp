// The two front ends over the one application layer: the same tree added, recorded and read
// back through the program's panes and dialogs (offscreen) and through dwcli gives the same
// entries and the same disc report.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

#include <sys/stat.h>

#include <string>

#include <dwemu/media.h>
#include <dwlayout.h>

#include "dialogs/read_cdr_dlg.h"
#include "dialogs/write_cdr_dlg.h"
#include "dialogs_support.h"
#include "drops.h"
#include "dwtesting/run_command.h"
#include "frame/command_ids.h"
#include "frame/main_frame.h"
#include "frame/zez_doc.h"
#include "panes/tree_view.h"

using dialogtest::Program;

namespace {

// Every entry of the data track below `path`, with its size, depth first in layout order.
void ListEntries(const std::string& path, QStringList& out) {
  std::vector<std::pair<std::string, bool>> children;
  char name[256] = {};
  char source[1024] = {};
  _vfsfinddata_t data{};
  data.lpszName = name;
  data.lpszSource = source;
  for (int r = vfsGetFirst(0, path.c_str(), &data, sizeof name, sizeof source); r == 0;
       r = vfsGetNext(0, &data, sizeof name, sizeof source)) {
    const bool folder = (data.bFlags & 0x02) != 0;
    out << QStringLiteral("%1%2 %3")
               .arg(QString::fromStdString(path), QString::fromLocal8Bit(name))
               .arg(folder ? QStringLiteral("folder") : QString::number(data.dwSize));
    children.emplace_back(name, folder);
  }
  vfsGetClose(0);
  for (const auto& [child, folder] : children)
    if (folder) ListEntries(path + child + "\\", out);
}

// dwcli's info without its headings and indents: the texts Read CD-R shows, in tree order.
QString PlainInfo(const std::string& out) {
  QString plain;
  for (const QString& line : QString::fromStdString(out).split(QLatin1Char('\n'))) {
    const QString text = line.trimmed();
    if (text.startsWith(QLatin1String("Session ")) || text.startsWith(QLatin1String("Track ")))
      continue;
    if (!text.isEmpty()) plain += text + QLatin1Char('\n');
  }
  return plain;
}

dwtesting::CommandResult Cli(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {qgetenv("DWRIGHT_BINARY_DIR").toStdString() + "/bin/dwcli"};
  argv.insert(argv.end(), args.begin(), args.end());
  return dwtesting::RunCommand(argv);
}

}  // namespace

class FrontEndsTest : public QObject {
  Q_OBJECT
 private slots:
  void sameEntriesAndSameReport();
};

void FrontEndsTest::sameEntriesAndSameReport() {
  Program p;
  // The tree on disk: names in both cases, a nested folder, a named pipe and a link back up.
  const QString src = QDir(p.work.path()).filePath(QStringLiteral("src"));
  QVERIFY(QDir().mkpath(src + QStringLiteral("/sub")));
  dialogtest::MakeFile(src, QStringLiteral("B.dat"), 70000);
  dialogtest::MakeFile(src, QStringLiteral("a.dat"), 3000);
  dialogtest::MakeFile(src + QStringLiteral("/sub"), QStringLiteral("c.dat"), 1000);
  QVERIFY(::mkfifo(QFile::encodeName(src + QStringLiteral("/pipe")).constData(), 0600) == 0);
  QVERIFY(QFile::link(QStringLiteral(".."), src + QStringLiteral("/sub/up")));

  // The program: a new CD-ROM layout, the folder dropped on the data track.
  zezNew(DM_CDROM, 1);
  zezSetNamingStd(NS_JOLIET);
  p.app->Document()->UpdateAllViews(HINT_REBUILD);
  QTreeWidget* tree = p.app->MainFrame()->TreePane()->Tree();
  QTreeWidgetItem* dataTrack = tree->topLevelItem(0)->child(0);
  dwtest::DropOnItem(tree, dataTrack, {src});
  int seen = 0;
  const QStringList messages = dialogtest::TakeMessages(*p.host, seen);
  QCOMPARE(messages.size(), 1);  // the skipped entries, named together
  QVERIFY2(messages[0].startsWith(QStringLiteral("2 entries were not added")),
           qPrintable(messages[0]));
  // Both layouts are compared as their index files hold them.
  const std::string work = p.work.path().toStdString();
  const std::string guiCdx = work + "/gui.cdx";
  QCOMPARE(zezSave(guiCdx.c_str()), 0);
  QCOMPARE(zezOpen(guiCdx.c_str(), nullptr), 0);
  QStringList guiEntries;
  ListEntries("\\", guiEntries);

  // dwcli: the same layout from the same tree.
  const std::string cdx = work + "/cli.cdx", drive = work + "/drive";
  // Rock Ridge off as in the program's layout above: with it on, the link up would be kept as
  // a link rather than followed into the loop.
  QCOMPARE(Cli({"new", cdx, "--naming", "joliet", "--rock-ridge=off"}).exitCode, 0);
  const auto add = Cli({"add", cdx, src.toStdString()});
  // Done, with the pipe and the loop left out.
  QVERIFY2(add.exitCode == 4, add.err.c_str());
  QVERIFY2(QString::fromStdString(add.err).contains(QStringLiteral("skipped 2:")), add.err.c_str());
  QCOMPARE(zezOpen(cdx.c_str(), nullptr), 0);
  QStringList cliEntries;
  ListEntries("\\", cliEntries);
  QCOMPARE(guiEntries.join(QLatin1Char(';')), cliEntries.join(QLatin1Char(';')));
  QCOMPARE(guiEntries.size(), 5);  // src, sub, a.dat, B.dat, sub\c.dat
  QCOMPARE(zezOpen(guiCdx.c_str(), nullptr), 0);

  // Recorded: by the program through Write CD-R, by dwcli on a recorder of its own.
  p.host->Expect(QStringLiteral("writeCdrDialog"), [](QDialog& dialog) {
    auto& write = static_cast<CWriteCdrDlg&>(dialog);
    write.WriteRadio(CWriteCdrDlg::kWrite)->click();
    write.CloseRadio(CWriteCdrDlg::kCloseSession)->click();
    write.StartButton()->click();
    return int(QDialog::Rejected);
  });
  p.app->MainFrame()->RouteCommand(dwgui::ID_WRITE_CDR);
  QCOMPARE(Cli({"virtual", "create", drive}).exitCode, 0);
  const auto burn = Cli({"--virtual", drive, "burn", cdx, "--close", "session"});
  QVERIFY2(burn.exitCode == 0, burn.err.c_str());

  // Read back: Read CD-R's texts for the disc, each session and each track, against dwcli info.
  dwemu::LoadMedium(*dialogtest::Recorder());
  QString guiReport;
  p.host->Expect(QStringLiteral("readCdrDialog"), [&guiReport](QDialog& dialog) {
    auto& read = static_cast<CReadCdrDlg&>(dialog);
    read.OnTimer();
    auto show = [&](QTreeWidgetItem* item) {
      read.Tree()->setCurrentItem(item);
      for (const QString& line : read.Information().split(QLatin1Char('\n')))
        if (!line.isEmpty()) guiReport += line + QLatin1Char('\n');
    };
    QTreeWidgetItem* root = read.FindItem(0);
    show(root);
    for (int s = 0; s < root->childCount(); ++s) {
      show(root->child(s));
      for (int t = 0; t < root->child(s)->childCount(); ++t) show(root->child(s)->child(t));
    }
    return int(QDialog::Rejected);
  });
  p.app->MainFrame()->RouteCommand(dwgui::ID_READ_CDR);
  const auto info = Cli({"--virtual", drive, "info"});
  QVERIFY2(info.exitCode == 0, info.err.c_str());
  QCOMPARE(guiReport, PlainInfo(info.out));
  QVERIFY2(guiReport.contains(QStringLiteral("Type: CD-ROM\n")), qPrintable(guiReport));
  QVERIFY(guiReport.contains(QStringLiteral("Mode: Mode 1\n")));
  QVERIFY(guiReport.contains(QStringLiteral("Last Session Closed? Yes\n")));
  p.app->Document()->SetModifiedFlag(false);
}

QTEST_MAIN(FrontEndsTest)
#include "front_ends_test.moc"
