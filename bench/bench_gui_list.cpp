// The layout panes on a large folder: one folder of 1,000 / 10,000 / 50,000 files in a Joliet
// layout, the tree pane built and the folder selected so the list pane fills and sorts, per
// entry, against a plain item model and tree view filled with the same five columns of text and
// sorted once, both measured in the same run offscreen.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "panes_support.h"

using bench::Clock;
using bench::Seconds;

namespace {

// The program's surroundings in a scratch folder, as the test runner gives them to the tests.
void UseScratchSurroundings(const QString& scratch) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("DWRIGHT_SG", "off");
  qputenv("DWRIGHT_PLATFORM", "win95");
  qputenv("DWRIGHT_BINARY_DIR", DWRIGHT_BENCH_BINARY_DIR);
  for (const char* name :
       {"DWRIGHT_CONFIG_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
    const QString folder = scratch + QLatin1Char('/') + QLatin1String(name);
    QDir().mkpath(folder);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv(name, folder.toLocal8Bit());
  }
}

QString FileName(int i) {
  return QStringLiteral("file number %1.dat").arg(i, 7, 10, QLatin1Char('0'));
}

// Adds `count` files under \Big in an order that is not the sorted one.
void BuildBigFolder(int count, const QByteArray& source) {
  vfsMakeDir(0, "\\Big", nullptr, 0);
  for (int k = 0; k < count; ++k) {
    const int i = static_cast<int>((static_cast<long long>(k) * 7919) % count);  // 7919 is prime
    const QByteArray path = ("\\Big\\" + FileName(i)).toLocal8Bit();
    vfsAddFile(0, path.constData(), source.constData(), 1, 1, 0);
  }
}

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const QString& text) {
  for (int i = 0; parent != nullptr && i < parent->childCount(); ++i) {
    if (parent->child(i)->text(0) == text) return parent->child(i);
    if (QTreeWidgetItem* deeper = ChildNamed(parent->child(i), text)) return deeper;
  }
  return nullptr;
}

// The peer: a plain model in a plain tree view of the list pane's size, filled with the same five
// columns of text one row at a time and sorted once, then laid out and painted.
double PeerSeconds(int count, const QSize& size) {
  QTreeView view;
  QStandardItemModel model;
  model.setHorizontalHeaderLabels({"Name", "Size", "Type", "Date/Time", "CD Position"});
  view.setModel(&model);
  view.setRootIsDecorated(false);
  view.setUniformRowHeights(true);
  view.resize(size);
  view.show();
  QCoreApplication::processEvents();
  const auto start = Clock::now();
  for (int k = 0; k < count; ++k) {
    const int i = static_cast<int>((static_cast<long long>(k) * 7919) % count);
    QList<QStandardItem*> row;
    row << new QStandardItem(FileName(i)) << new QStandardItem(QStringLiteral("1"))
        << new QStandardItem(QStringLiteral("File"))
        << new QStandardItem(QStringLiteral("12/18/26 12:30 PM"))
        << new QStandardItem(QString::number(20 + k));
    model.appendRow(row);
  }
  model.sort(0);
  view.repaint();
  QCoreApplication::processEvents();
  return Seconds(start);
}

struct Ours {
  double tree = 0;  // rebuilding the tree pane
  double list = 0;  // selecting the folder: the list pane fills, sorts and paints
  int rows = 0;
};

Ours OurSeconds(dwtest::RunningProgram& program, int count, const QByteArray& source) {
  program.NewLayout(DM_CDROM, 1, NS_JOLIET);
  zezSetTargetSpace(0xFFFFFFF0u);
  BuildBigFolder(count, source);
  QCoreApplication::processEvents();
  Ours ours;
  auto start = Clock::now();
  program.app->Document()->UpdateAllViews(HINT_REBUILD);
  program.Tree().Tree()->repaint();
  QCoreApplication::processEvents();
  ours.tree = Seconds(start);
  QTreeWidgetItem* big = ChildNamed(program.Tree().Tree()->topLevelItem(0), QStringLiteral("Big"));
  if (big == nullptr) return ours;
  start = Clock::now();
  program.Tree().Tree()->setCurrentItem(big);
  program.List().repaint();
  QCoreApplication::processEvents();
  ours.list = Seconds(start);
  ours.rows = program.List().RowCount();
  return ours;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir scratch;
  UseScratchSurroundings(scratch.path());
  QApplication application(argc, argv);

  const QString sourcePath = scratch.filePath(QStringLiteral("source.dat"));
  {
    QFile source(sourcePath);
    if (!source.open(QIODevice::WriteOnly)) return 1;
    source.write(QByteArray(1000, 'x'));
  }
  const QByteArray source = sourcePath.toLocal8Bit();

  dwtest::RunningProgram program;
  if (!program.Start()) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }
  program.Frame().resize(1000, 700);
  program.Frame().show();
  QCoreApplication::processEvents();

  std::printf(
      "Selecting a folder of N files (list pane fill + sort + paint) against a plain model and "
      "view\n");
  std::printf("%-8s %8s %14s %14s %14s %8s\n", "entries", "rows", "tree us/entry", "list us/entry",
              "peer us/entry", "ratio");
  std::vector<double> ourPerEntry, peerPerEntry;
  OurSeconds(program, 1000, source);  // warms the fonts, icons and caches both sides share
  PeerSeconds(1000, program.List().size());
  for (int count : {1000, 10000, 50000}) {
    // The best of three runs of each, so a stray pause of the machine does not count.
    Ours ours;
    double peer = 0;
    for (int run = 0; run < 3; ++run) {
      const Ours once = OurSeconds(program, count, source);
      if (run == 0 || once.list < ours.list) ours.list = once.list, ours.rows = once.rows;
      if (run == 0 || once.tree < ours.tree) ours.tree = once.tree;
      const double peerOnce = PeerSeconds(count, program.List().size());
      if (run == 0 || peerOnce < peer) peer = peerOnce;
    }
    const double list = ours.list * 1e6 / count;
    const double peerEach = peer * 1e6 / count;
    ourPerEntry.push_back(list);
    peerPerEntry.push_back(peerEach);
    std::printf("%-8d %8d %14.2f %14.2f %14.2f %8.2f\n", count, ours.rows, ours.tree * 1e6 / count,
                list, peerEach, list / peerEach);
    std::fflush(stdout);
  }
  // Per-entry time that grows with the folder is quadratic behaviour; a fixed cost spread over
  // more entries only makes it fall.
  const auto growth = [](const std::vector<double>& v) {
    double worst = 0;
    for (size_t i = 1; i < v.size(); ++i) worst = std::max(worst, v[i] / v[0]);
    return worst;
  };
  std::printf(
      "per-entry growth from 1,000 to 50,000 (worst of the larger sizes over the smallest): "
      "ours %.2fx (%s), peer %.2fx (%s)\n",
      growth(ourPerEntry), growth(ourPerEntry) <= 2.0 ? "flat within 2x" : "NOT flat",
      growth(peerPerEntry), growth(peerPerEntry) <= 2.0 ? "flat within 2x" : "NOT flat");
  program.Stop();
  return 0;
}
