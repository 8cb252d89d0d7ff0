// The layout panes as a user works them: real temporary files and folders dropped as file
// URLs, renames typed into the label editors, deletes, new folders, sorting, the time column
// and reordering of tracks.
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeView>

#include <ctime>

#include <dwhost/ui.h>

#include "frame/command_ids.h"
#include "panes_support.h"

using namespace dwtest;
using namespace dwgui;

namespace {

// Drives the tree and list panes with drops, commands and typed labels, then checks the widgets
// against the layout engine behind them. QtTest calls init before each test, which starts the
// program, and cleanup after it, which stops the program and fails the test if the dialog host
// recorded something unexpected. Each test first makes its own layout; those that fill it with
// direct vfs calls follow up with UpdateAllViews(HINT_REBUILD) so that the panes show the entries.
// Of the helpers, some read the tree, some read the engine, and the rest work the open label
// editor.
QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text) {
  // A null parent ends the loop at once, so lookups can be nested: a missing "A" in
  // Child(Child(track, "A"), "B") gives null instead of a crash. The text must match exactly, case
  // included.
  for (int i = 0; parent != nullptr && i < parent->childCount(); ++i) {
    if (parent->child(i)->text(0) == text) return parent->child(i);
  }
  return nullptr;
}

// Finds the data track by the kind stored under Qt::UserRole, so its label does not matter. Gives
// null when there is no session or no data track, which Child accepts as a parent.
QTreeWidgetItem* DataTrackItem(CTreeView& tree) {
  QTreeWidgetItem* session = tree.Tree()->topLevelItem(0);
  for (int i = 0; session != nullptr && i < session->childCount(); ++i) {
    if (session->child(i)->data(0, Qt::UserRole).toInt() == CTreeView::kDataTrack)
      return session->child(i);
  }
  return nullptr;
}

// A null item is reported as -1 rather than dereferenced.
int Kind(QTreeWidgetItem* item) {
  return item != nullptr ? item->data(0, Qt::UserRole).toInt() : -1;
}

// The source file names of the layout's tracks, in layout order.
QStringList TrackNames() {
  QStringList names;
  _zezSessionProp_t session{};
  zezGetSessionProp(0, &session);
  // bLastTrack is used as one past the last track, so equal bounds give an empty list.
  for (int t = session.bFirstTrack; t < session.bLastTrack; ++t) {
    char source[256] = {};
    _zezTrackProp_t track{};
    // The engine writes the source path through this pointer, so it must be set before the call,
    // and sizeof source tells it how much room there is.
    track.lpszSource = source;
    zezGetTrackProp(t, &track, sizeof source);
    // Folder and last suffix are dropped: ".../wav/first.wav" becomes "first".
    names << QFileInfo(QString::fromLocal8Bit(source)).completeBaseName();
  }
  return names;
}

// Looks up a path in the layout, not on disk; vfsGet returns 0 when the entry is there. The
// optional name receives the entry's name as the engine holds it, which lets a caller check its
// case as well as its presence.
bool EntryExists(const char* path, QString* name = nullptr) {
  char buffer[256] = {};
  _vfsfinddata_t data{};
  data.lpszName = buffer;
  const bool found = vfsGet(0, path, &data, sizeof buffer, 0) == 0;
  if (name != nullptr) *name = QString::fromLocal8Bit(buffer);
  return found;
}

// Types a new label into the open label editor and presses Enter.
void TypeLabel(QWidget* view, const QString& text) {
  QLineEdit* editor = nullptr;
  for (QLineEdit* e : view->findChildren<QLineEdit*>(QStringLiteral("labelEdit"))) {
    // Qt deletes a closed editor later, not at once, so an old one can still be among the
    // children; only the visible one takes input.
    if (e->isVisible()) editor = e;
  }
  QVERIFY(editor != nullptr);
  editor->setText(text);
  QTest::keyClick(editor, Qt::Key_Return);
  // Qt's standard item delegates commit an Enter through the event queue, so the events must run
  // before the caller looks at the new label.
  QCoreApplication::processEvents();
}

// True while a label editor is open in the view.
bool Editing(QWidget* view) {
  for (QLineEdit* editor : view->findChildren<QLineEdit*>(QStringLiteral("labelEdit"))) {
    if (editor->isVisible()) return true;
  }
  return false;
}

}  // namespace

// QtTest runs init and cleanup around each data row too, so every row gets a freshly started
// program. The temporary folder lives as long as the object, so tests that write source files each
// keep to a subfolder of their own.
class PanesTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { QVERIFY(program_.Start()); }
  void cleanup() { program_.StopExpectingNoOtherDialog(); }
  void dropRunsOutOfSpace();
  void pathOver240Refused();
  void renameCaseOnlyLeavesLayout();
  void renameOntoSiblingRestartsEdit();
  void form2IconBeforeAndAfterRebuild();
  void deleteSecondOfThreeTracks();
  void newDirectoryAtLevel8_data();
  void newDirectoryAtLevel8();
  void folderSort();
  void timeColumn();
  void fiveTrackMoves_data();
  void fiveTrackMoves();
  void newFolderNames();

 private:
  RunningProgram program_;
  QTemporaryDir files_;
};

// Drops four files where two fit. The files already added stay in the layout, and the message
// comes once although both c.jpg and d.jpg lack room.
void PanesTest::dropRunsOutOfSpace() {
  program_.NewLayout(DM_CDROM, 1);
  const QString folder = files_.filePath(QStringLiteral("space/Photos"));
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
    WriteFile(folder + QLatin1Char('/') + QLatin1String(name),
              QByteArray(100 * 2048, 'x'));  // 101 blocks each
  }
  uint32_t capacity = 0, used = 0;
  // The target is set relative to the blocks a fresh layout already uses, so the test does not
  // depend on that number. It leaves 402 blocks: with the reserve, a file needs 101 + 150 = 251.
  // The second file finds 301 and fits, the third finds 200 and does not, leaving aside what the
  // folder itself takes.
  zezGetSpace(&capacity, &used);
  // Room for two files with their 150-block reserve, not for a third.
  zezSetTargetSpace(used + 150 + 2 * 101 + 50);
  DropOnItem(program_.Tree().Tree(), DataTrackItem(program_.Tree()), {folder});
  QStringList spaceMessages;
  for (const QString& text : program_.host->MessageTexts()) {
    if (text == QLatin1String("Space of CD-R medium is not enough")) spaceMessages << text;
  }
  QCOMPARE(spaceMessages.size(), 1);
  QVERIFY(EntryExists("\\Photos\\a.jpg"));
  QVERIFY(EntryExists("\\Photos\\b.jpg"));
  QVERIFY(!EntryExists("\\Photos\\c.jpg"));
  QVERIFY(Child(DataTrackItem(program_.Tree()), QStringLiteral("Photos")) != nullptr);
  // The drop target is selected afterwards and the list shows it.
  QCOMPARE(program_.Tree().Tree()->currentItem()->text(0), QStringLiteral("Index File "));
  // The one row is the Photos folder, the only entry directly under the data track.
  QCOMPARE(program_.List().RowCount(), 1);
}

// Only the item that is too long is refused: plain.txt, dropped in the same go and listed after
// the long folder, still gets in.
void PanesTest::pathOver240Refused() {
  program_.NewLayout(DM_CDROM, 1);
  QCOMPARE(vfsMakeDir(0, "\\A", nullptr, 0), 0);
  QCOMPARE(vfsMakeDir(0, "\\A\\B", nullptr, 0), 0);
  program_.app->Document()->UpdateAllViews(HINT_REBUILD);
  // "\A\B\" is 5 characters: a folder name of 236 makes 241.
  const QString longFolder =
      files_.filePath(QStringLiteral("long/") + QString(236, QLatin1Char('L')));
  // Writing a file inside is what creates the long folder, since WriteFile makes missing parent
  // folders.
  WriteFile(longFolder + QStringLiteral("/inside.txt"), "text");
  const QString plain = files_.filePath(QStringLiteral("long/plain.txt"));
  WriteFile(plain, "plain");
  QTreeWidgetItem* b =
      Child(Child(DataTrackItem(program_.Tree()), QStringLiteral("A")), QStringLiteral("B"));
  QVERIFY(b != nullptr);
  DropOnItem(program_.Tree().Tree(), b, {longFolder, plain});
  QVERIFY(program_.host->MessageTexts()
              .join(QLatin1Char('|'))
              .contains(QLatin1String("Full path exceeded 240 characters")));
  QVERIFY(EntryExists("\\A\\B\\plain.txt"));
  // Checks that the folder was not taken in under a name cut to 64 characters either.
  char level[300] = {};
  std::snprintf(level, sizeof level, "\\A\\B\\%s",
                QString(64, QLatin1Char('L')).toLatin1().constData());
  QVERIFY(!EntryExists(level));
}

// A new label that differs only in case is dropped: the entry keeps its name, the tree shows the
// old label again and the document stays unmodified.
void PanesTest::renameCaseOnlyLeavesLayout() {
  program_.NewLayout(DM_CDROM, 1, NS_JOLIET);
  QCOMPARE(vfsMakeDir(0, "\\Data", nullptr, 0), 0);
  program_.app->Document()->UpdateAllViews(HINT_REBUILD);
  CTreeView& tree = program_.Tree();
  QTreeWidgetItem* data = Child(DataTrackItem(tree), QStringLiteral("Data"));
  tree.Tree()->setCurrentItem(data);
  // The rename command works on the current item of the active pane, so both are set before it is
  // routed.
  program_.Frame().SetActivePane(&tree);
  QVERIFY(program_.Frame().RouteCommand(ID_EDIT_RENAME));
  TypeLabel(tree.Tree()->viewport(), QStringLiteral("DATA"));
  QString name;
  QVERIFY(EntryExists("\\Data", &name));
  QCOMPARE(name, QStringLiteral("Data"));
  QCOMPARE(data->text(0), QStringLiteral("Data"));
  // Stands before the real rename, so that a set flag could come only from the case-only one.
  QVERIFY(!program_.app->Document()->IsModified());
  // A real rename reaches the layout and the list's parent keeps in step.
  program_.Frame().SetActivePane(&tree);
  QVERIFY(program_.Frame().RouteCommand(ID_EDIT_RENAME));
  TypeLabel(tree.Tree()->viewport(), QStringLiteral("Pictures"));
  QVERIFY(EntryExists("\\Pictures", &name));
  QCOMPARE(name, QStringLiteral("Pictures"));
  QCOMPARE(data->text(0), QStringLiteral("Pictures"));
}

// The typed "one" differs from the sibling "One" only in case, so this also shows that names are
// compared ignoring case. After the message the old label and entry are kept and the editor is
// open again.
void PanesTest::renameOntoSiblingRestartsEdit() {
  program_.NewLayout(DM_CDROM, 1, NS_JOLIET);
  QCOMPARE(vfsMakeDir(0, "\\One", nullptr, 0), 0);
  QCOMPARE(vfsMakeDir(0, "\\Two", nullptr, 0), 0);
  program_.app->Document()->UpdateAllViews(HINT_REBUILD);
  CTreeView& tree = program_.Tree();
  QTreeWidgetItem* two = Child(DataTrackItem(tree), QStringLiteral("Two"));
  tree.Tree()->setCurrentItem(two);
  program_.Frame().SetActivePane(&tree);
  QVERIFY(program_.Frame().RouteCommand(ID_EDIT_RENAME));
  TypeLabel(tree.Tree()->viewport(), QStringLiteral("one"));
  QCOMPARE(program_.host->shown().last().title, QStringLiteral("Error Renaming"));
  QCOMPARE(program_.host->MessageTexts().last(),
           QStringLiteral(
               "Cannot rename Two. The new name one already exists. Please specify a new name"));
  // The editor opens again by way of the event loop, so pending events get further turns before
  // Editing looks for it.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  QVERIFY(Editing(tree.Tree()->viewport()));
  QCOMPARE(two->text(0), QStringLiteral("Two"));
  QVERIFY(EntryExists("\\Two"));
}

void PanesTest::form2IconBeforeAndAfterRebuild() {
  program_.NewLayout(DM_XA, 0);
  const QString image = files_.filePath(QStringLiteral("form2/VIDEO.ISO"));
  WriteForm2Image(image, 300);
  QList<int> inserted;
  // Connected before the drop because the first kind exists only while the drop runs: when
  // DropOnItem returns, the tree has been rebuilt and the item carries the second kind.
  connect(&program_.Tree(), &CTreeView::TrackItemAdded, this,
          [&](const QString&, int kind) { inserted << kind; });
  QTreeWidget* tree = program_.Tree().Tree();
  DropOnItem(tree, tree->topLevelItem(0), {image});
  QCOMPARE(inserted, QList<int>{CTreeView::kImage1});  // as inserted, by the track mode
  QTreeWidgetItem* item = Child(tree->topLevelItem(0), QStringLiteral("VIDEO.ISO"));
  QCOMPARE(Kind(item), int(CTreeView::kImage2));  // rebuilt, by the source kind
  QCOMPARE(program_.List().CellText(0, 2), QStringLiteral("Mode 2 Form 2"));
}

void PanesTest::deleteSecondOfThreeTracks() {
  program_.NewLayout(DM_AUDIO, 0);
  QStringList wavs;
  for (const char* name : {"first", "second", "third"}) {
    wavs << files_.filePath(QStringLiteral("wav/%1.wav").arg(QLatin1String(name)));
    WriteWav(wavs.last(), 300);
  }
  QTreeWidget* tree = program_.Tree().Tree();
  DropOnItem(tree, tree->topLevelItem(0), wavs);
  // Puts the text of any message into the failure report, which says more than the list of track
  // names that would differ next.
  QVERIFY2(program_.host->MessageTexts().isEmpty(),
           qPrintable(program_.host->MessageTexts().join(QLatin1Char('|'))));
  QCOMPARE(TrackNames(), (QStringList{"first", "second", "third"}));
  tree->setCurrentItem(tree->topLevelItem(0)->child(1));
  program_.Frame().SetActivePane(&program_.Tree());
  // The answer must be queued before the command is routed, because the command shows the message
  // box and waits for its result.
  program_.host->Expect(QStringLiteral("messageBox"), ScriptedModalHost::Button(IDYES));
  QVERIFY(program_.Frame().RouteCommand(ID_EDIT_DELETE));
  QCOMPARE(program_.host->shown().last().text,
           QStringLiteral("Are you sure you want to delete second.wav?"));
  QCOMPARE(TrackNames(), (QStringList{"first", "third"}));
  QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
  // The third track has moved up to index 1, so the tree closes the gap as the engine does.
  QCOMPARE(tree->topLevelItem(0)->child(1)->text(0), QStringLiteral("third.wav"));
}

void PanesTest::newDirectoryAtLevel8_data() {
  QTest::addColumn<int>("naming");
  QTest::addColumn<bool>("enabled");
  QTest::newRow("iso9660") << int(NS_ISO9660) << false;
  QTest::newRow("joliet") << int(NS_JOLIET) << true;
}

// The root counts as level 1, so A is at level 2 and G at level 8. A folder inside G would be at
// level 9, which ISO 9660 naming does not allow and Joliet naming does here.
void PanesTest::newDirectoryAtLevel8() {
  QFETCH(int, naming);
  QFETCH(bool, enabled);
  program_.NewLayout(DM_CDROM, 1, static_cast<eNamingStd>(naming));
  QByteArray path;
  for (const char* part : {"A", "B", "C", "D", "E", "F", "G"}) {  // G is at level 8
    // The path grows by one part a turn, "\A", then "\A\B", so each parent exists before its child
    // is made.
    path += QByteArray("\\") + part;
    QCOMPARE(vfsMakeDir(0, path.constData(), nullptr, 0), 0);
  }
  program_.app->Document()->UpdateAllViews(HINT_REBUILD);
  CTreeView& tree = program_.Tree();
  QTreeWidgetItem* item = DataTrackItem(tree);
  for (const char* part : {"A", "B", "C", "D", "E", "F", "G"})
    item = Child(item, QLatin1String(part));
  // The menu is built for the current item, so the selection comes first. The caller owns the
  // returned menu.
  tree.Tree()->setCurrentItem(item);
  std::unique_ptr<QMenu> menu(tree.CreateContextMenu());
  QVERIFY(menu != nullptr);
  QCOMPARE(menu->objectName(), QStringLiteral("DirectoryPopup"));
  QAction* newDir = nullptr;
  for (QAction* a : menu->actions()) {
    // Menu entries carry their command ID as action data, so the entry is found without relying on
    // its text.
    if (a->data().toInt() == ID_EDIT_NEW_DIRECTORY) newDir = a;
  }
  QVERIFY(newDir != nullptr);
  QCOMPARE(newDir->isEnabled(), enabled);
  // One level up it is available either way.
  tree.Tree()->setCurrentItem(item->parent());
  menu.reset(tree.CreateContextMenu());
  QVERIFY(program_.Frame().Action(ID_EDIT_NEW_DIRECTORY)->isEnabled());
}

void PanesTest::folderSort() {
  program_.NewLayout(DM_CDROM, 1, NS_JOLIET);
  const QString folder = files_.filePath(QStringLiteral("sort"));
  WriteFile(folder + QStringLiteral("/b.txt"), QByteArray(10, 'b'));
  WriteFile(folder + QStringLiteral("/C.txt"), QByteArray(30, 'c'));
  // Files and folders are added in turn, b.txt, zeta, C.txt, Alpha, so that neither sort can pass
  // by leaving the entries as they were added.
  QCOMPARE(vfsAddFile(0, "\\b.txt", (folder + QStringLiteral("/b.txt")).toLocal8Bit().constData(),
                      1, 1, 0),
           0);
  QCOMPARE(vfsMakeDir(0, "\\zeta", nullptr, 0), 0);
  QCOMPARE(vfsAddFile(0, "\\C.txt", (folder + QStringLiteral("/C.txt")).toLocal8Bit().constData(),
                      1, 1, 0),
           0);
  QCOMPARE(vfsMakeDir(0, "\\Alpha", nullptr, 0), 0);
  program_.app->Document()->UpdateAllViews(HINT_REBUILD);
  CListView& list = program_.List();
  auto column = [&list] {
    QStringList names;
    for (int r = 0; r < list.RowCount(); ++r)
      names << list.CellText(r, 0) + QLatin1Char(':') + list.CellText(r, 2);
    return names;
  };
  program_.Frame().SetActivePane(&list);
  // The arrange commands are numbered by column, and column 2 holds the type that the lambda above
  // appends to each name.
  QVERIFY(program_.Frame().RouteCommand(ID_ARRANGE_FIRST + 2));  // by Type
  // Folders come before files, and entries of one type keep the order they were added in: zeta was
  // made before Alpha.
  QCOMPARE(column().mid(0, 2), (QStringList{"zeta:Folder", "Alpha:Folder"}));
  QCOMPARE(column().mid(2), (QStringList{"b.txt:File", "C.txt:File"}));
  // A header click sorts by that column: names ignoring case.
  list.DetailsView()->header()->sectionClicked(0);
  // The type no longer counts, so zeta ends up behind the files. Comparing by character code would
  // put C.txt before b.txt.
  QCOMPARE(column(), (QStringList{"Alpha:Folder", "b.txt:File", "C.txt:File", "zeta:Folder"}));
  QCOMPARE(list.SortKey(), 0);
}

void PanesTest::timeColumn() {
  // A time of -1 gets a fixed text of zeros instead of a date.
  QCOMPARE(CListView::DateTimeText(-1), QStringLiteral("0/0/0 0:00 AM"));
  program_.NewLayout(DM_CDROM, 1, NS_JOLIET);
  QCOMPARE(vfsMakeDir(0, "\\Night", nullptr, 0), 0);
  QCOMPARE(vfsMakeDir(0, "\\Noon", nullptr, 0), 0);
  // Reads the entry's record, changes only the time and writes the record back, so the other
  // properties are passed on as they were.
  auto setTime = [](const char* path, int hour, int minute) {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    // Months count from 0, so 4 is May, and the list shows 5/7/24.
    local.tm_mon = 4;
    local.tm_mday = 7;
    local.tm_hour = hour;
    local.tm_min = minute;
    // Lets mktime work out whether daylight saving time applies, so that the hour shown is the
    // hour set here.
    local.tm_isdst = -1;
    char name[256] = {};
    _vfsfinddata_t data{};
    data.lpszName = name;
    QCOMPARE(vfsGet(0, path, &data, sizeof name, 0), 0);
    data.tmTime = static_cast<int32_t>(std::mktime(&local));
    QCOMPARE(vfsSetFileProp(0, path, &data), 0);
  };
  // Hours 0 and 12 are the edge cases of a 12-hour clock: both show as 12, and only AM or PM tells
  // them apart.
  setTime("\\Night", 0, 30);
  setTime("\\Noon", 12, 30);
  program_.app->Document()->UpdateAllViews(HINT_REBUILD);
  CListView& list = program_.List();
  // Sorting by name fixes the rows: Night is row 0 and Noon row 1.
  list.Sort(0);
  QCOMPARE(list.CellText(0, 3), QStringLiteral("5/7/24 12:30 AM"));
  QCOMPARE(list.CellText(1, 3), QStringLiteral("5/7/24 12:30 PM"));
}

// moved and target count from 0, the row names from 1. In the first row, taking out t1 and t3
// leaves t2, t4, t5, and the pair goes in behind t5 in its old order.
void PanesTest::fiveTrackMoves_data() {
  QTest::addColumn<QList<int>>("moved");
  QTest::addColumn<int>("target");
  QTest::addColumn<bool>("after");
  QTest::addColumn<QStringList>("order");
  QTest::newRow("1 and 3 after 5")
      << QList<int>{0, 2} << 4 << true << QStringList{"t2", "t4", "t5", "t1", "t3"};
  QTest::newRow("4 and 5 before 2")
      << QList<int>{3, 4} << 1 << false << QStringList{"t1", "t4", "t5", "t2", "t3"};
}

void PanesTest::fiveTrackMoves() {
  QFETCH(QList<int>, moved);
  QFETCH(int, target);
  QFETCH(bool, after);
  QFETCH(QStringList, order);
  program_.NewLayout(DM_AUDIO, 0);
  QStringList wavs;
  for (int i = 1; i <= 5; ++i) {
    wavs << files_.filePath(QStringLiteral("five/t%1.wav").arg(i));
    WriteWav(wavs.last(), 300 + i);  // lengths tell the tracks apart too
  }
  QTreeWidget* tree = program_.Tree().Tree();
  DropOnItem(tree, tree->topLevelItem(0), wavs);
  CListView& list = program_.List();
  QCOMPARE(list.RowCount(), 5);
  program_.Frame().SetActivePane(&list);
  list.SelectRows(moved);
  // ID_MOVE remembers the selected rows, which frees the selection to name the target. The move
  // itself happens with ID_PUT_AFTER or ID_PUT_BEFORE, and until then the list offers the
  // ItemToPut menu.
  QVERIFY(program_.Frame().RouteCommand(ID_MOVE));
  list.SelectRows({target});
  std::unique_ptr<QMenu> menu(list.CreateContextMenu());
  QCOMPARE(menu->objectName(), QStringLiteral("ItemToPut"));
  QVERIFY(program_.Frame().RouteCommand(after ? ID_PUT_AFTER : ID_PUT_BEFORE));
  QCOMPARE(TrackNames(), order);
  // Start addresses follow the new order from 0, and both panes show it.
  uint32_t start = 0;
  for (int t = 0; t < 5; ++t) {
    _zezTrackProp_t track{};
    // A size of 0 with no source pointer asks for the numbers alone, without the path.
    zezGetTrackProp(t, &track, 0);
    // Each start must equal the sum of the lengths before it. As the lengths differ, a track that
    // kept its old address would show up.
    QCOMPARE(track.dwStartAddr, start);
    start += track.dwLength;
    QCOMPARE(tree->topLevelItem(0)->child(t)->text(0), order[t] + QStringLiteral(".wav"));
    QCOMPARE(list.CellText(t, 0), order[t] + QStringLiteral(".wav"));
  }
  // Putting the tracks down ends the move, so a later put needs a new ID_MOVE.
  QVERIFY(!list.MoveArmed());
}

// New folders are named NEWDIR00 to NEWDIR99 under ISO 9660 naming. Once all 100 names are taken,
// the command adds nothing.
void PanesTest::newFolderNames() {
  program_.NewLayout(DM_CDROM, 1, NS_ISO9660);
  CListView& list = program_.List();
  program_.Frame().SetActivePane(&list);
  QVERIFY(program_.Frame().RouteCommand(ID_EDIT_NEW_DIRECTORY));
  QVERIFY(EntryExists("\\NEWDIR00"));
  QVERIFY(Child(DataTrackItem(program_.Tree()), QStringLiteral("NEWDIR00")) != nullptr);
  QVERIFY(Editing(list.DetailsView()->viewport()));
  list.DetailsView()->setFocus();
  // Escape closes the editor and keeps the given name, so NEWDIR00 counts as the first of the 100.
  QTest::keyClick(list.DetailsView()->findChild<QLineEdit*>(QStringLiteral("labelEdit")),
                  Qt::Key_Escape);
  // Fills the other 99 names; the number is padded to two digits, so 1 gives NEWDIR01.
  for (int n = 1; n < 100; ++n) {
    QCOMPARE(
        vfsMakeDir(
            0, QStringLiteral("\\NEWDIR%1").arg(n, 2, 10, QLatin1Char('0')).toLatin1().constData(),
            nullptr, 0),
        0);
  }
  program_.app->Document()->UpdateAllViews(HINT_REBUILD);
  QCOMPARE(list.RowCount(), 100);
  program_.Frame().SetActivePane(&list);
  program_.Frame().RouteCommand(ID_EDIT_NEW_DIRECTORY);
  QCOMPARE(list.RowCount(), 100);
  // The engine is asked as well, since an unchanged list alone would not show that no entry was
  // added.
  QCOMPARE(zezGetTotalEntry(), 100);
}

// The class has Q_OBJECT but is defined in a .cpp file, so moc's output has to be included after
// it.
QTEST_MAIN(PanesTest)
#include "panes_test.moc"
