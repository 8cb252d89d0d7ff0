// What dwright adds to the program it follows, each through its menu entry and its key: Add
// Files, Add Folder and Paste of files a file manager copied; the unsaved-changes mark, Ctrl+Q;
// Undo and Redo of every kind of layout edit; the capacity bar with the 80-minute target; the
// track page's pre-emphasis and copy permission switches; a tree pane that fits its names; the
// Linux lines beside the older texts.
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QStatusBar>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QtTest>

#include <functional>

#include <dwhost/ui.h>

#include "app/qt_host.h"
#include "dialogs/startup_notice_dlg.h"
#include "dialogs/target_size_dlg.h"
#include "frame/capacity_bar.h"
#include "frame/command_ids.h"
#include "pages/tool_options_page.h"
#include "pages/track_page.h"
#include "panes_support.h"

using dwtest::ScriptedModalHost;
using dwtest::WriteFile;
using dwtest::WriteWav;
using namespace dwgui;

namespace {

// A file dialog answered with several files of one folder, as a user picks them.
ScriptedModalHost::Answer Files(const QStringList& paths) {
  // The paths are captured by value, because the answer runs later, when the dialog opens. A
  // dialog of another kind, or an empty list, is answered as Cancel.
  return [paths](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    if (files == nullptr || paths.isEmpty()) return int(QDialog::Rejected);
    // The names selected below carry no path, so the folder has to be set first. Only the first
    // path's folder is used: all paths must lie in the same one.
    files->setDirectory(QFileInfo(paths.first()).absolutePath());
    QStringList names;
    for (const QString& path : paths)
      names << QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"');
    // Several files are given as one text of quoted names with blanks between them: pick/a.txt and
    // pick/b.txt become "a.txt" "b.txt". The quotes keep names with blanks in one piece.
    files->selectFile(names.join(QLatin1Char(' ')));
    return int(QDialog::Accepted);
  };
}

// Names the tracks of session 0 in disc order, giving a tree track the fixed name "<tree>" and the
// others the file name of their source. The loop takes bLastTrack as one past the end, so equal
// bounds give an empty list.
QStringList TrackNames() {
  QStringList names;
  _zezSessionProp_t session{};
  zezGetSessionProp(0, &session);
  for (int t = session.bFirstTrack; t < session.bLastTrack; ++t) {
    char source[256] = {};
    _zezTrackProp_t track{};
    track.lpszSource = source;
    // The engine fills the buffer through lpszSource, so the pointer must be set before the call
    // and the size passed along. The buffer is cleared for each track, so no name is carried over
    // from the track before.
    zezGetTrackProp(t, &track, sizeof source);
    names << (track.eSource == TS_TREE ? QStringLiteral("<tree>")
                                       : QFileInfo(QString::fromLocal8Bit(source)).fileName());
  }
  return names;
}

// Every entry of the tree track below `folder`, as "\A\b.txt", in the layout's order.
void ListTree(const QString& folder, QStringList& out) {
  // Names are relative to the engine's current folder, so it is changed first. A folder that can't
  // be entered adds nothing to the list, and the caller's comparison then shows the gap. The
  // current folder stays changed on return; Layout() puts it back.
  if (vfsChangeDir(0, folder.toLocal8Bit().constData()) != 0) return;
  // Sub-folders are only noted during the enumeration and entered after it, because the recursion
  // changes the engine's current folder. All entries of a folder therefore come before the
  // contents of its sub-folders: "\A", "\b.txt", then "\A\c.txt".
  QStringList folders;
  CPaneView::ForEachEntry(0, [&](const QString& name, const _vfsfinddata_t& data) {
    out << folder + name;
    if (data.bFlags & 0x02) folders << folder + name + QLatin1Char('\\');
  });
  for (const QString& sub : folders) ListTree(sub, out);
}

// The layout as a user sees it: the tracks and the data track's entries. The engine's current
// folder is the tree's selection again afterwards, as the panes expect.
QStringList Layout(CTreeView& tree) {
  // An audio layout ends here with its track names, as there is no tree track whose folders could
  // be entered.
  QStringList state = TrackNames();
  if (!state.contains(QStringLiteral("<tree>"))) return state;
  ListTree(QStringLiteral("\\"), state);
  // ListTree() leaves the engine in the last folder it entered. An item without a path, such as
  // the session, puts it back in the root.
  const QString selected = tree.ItemPath(tree.Tree()->currentItem());
  vfsChangeDir(0, (selected.isEmpty() ? QStringLiteral("\\") : selected).toLocal8Bit().constData());
  return state;
}

// Finds a direct child by its exact text and gives the first match, or null. A null parent is
// accepted, so calls can be nested without a check at each level.
QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text) {
  for (int i = 0; parent != nullptr && i < parent->childCount(); ++i) {
    if (parent->child(i)->text(0) == text) return parent->child(i);
  }
  return nullptr;
}

// Goes by the item kind stored under Qt::UserRole, so the track's label does not matter. Gives
// null for an empty tree or a session without a data track; Child() accepts that null.
QTreeWidgetItem* DataTrackItem(CTreeView& tree) {
  QTreeWidgetItem* session = tree.Tree()->topLevelItem(0);
  for (int i = 0; session != nullptr && i < session->childCount(); ++i) {
    if (session->child(i)->data(0, Qt::UserRole).toInt() == CTreeView::kDataTrack)
      return session->child(i);
  }
  return nullptr;
}

// Types a new name into the open label editor and commits it with Return. More than one
// "labelEdit" may exist under the view, so only visible ones count and the last of them is taken.
void TypeLabel(QWidget* view, const QString& text) {
  QLineEdit* editor = nullptr;
  for (QLineEdit* e : view->findChildren<QLineEdit*>(QStringLiteral("labelEdit"))) {
    if (e->isVisible()) editor = e;
  }
  // A failed check leaves only this helper, before the null pointer is used; the calling test goes
  // on but is marked as failed.
  QVERIFY(editor != nullptr);
  editor->setText(text);
  QTest::keyClick(editor, Qt::Key_Return);
  // Work that the commit has queued runs here, before the caller reads the layout.
  QCoreApplication::processEvents();
}

// A progress bar whose clock the test moves.
class ClockedProgress : public QtProgressCtrl {
 public:
  using QtProgressCtrl::QtProgressCtrl;
  // Milliseconds. Set it before each SetPos(), so that the position is taken with the intended
  // time.
  std::int64_t now = 0;

 protected:
  std::int64_t NowMs() const override { return now; }
};

}  // namespace

// Qt Test calls init() and cleanup() around each test function and, for the table-driven ones,
// around each row. The files_ folder lives as long as the test object, so files of earlier tests
// stay in it and the tests use names of their own.
class AdditionsTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup() { program_.StopExpectingNoOtherDialog(); }
  void addFilesAndFolder();
  void addFilesAsTracks();
  void pasteCopiedFiles();
  void modifiedMarkAndQuit();
  void undoRedo_data();
  void undoRedo();
  void capacityBar();
  void progressFigures_data();
  void progressFigures();
  void writeIsoPaneProgress();
  void trackEmphasisAndCopy();
  void treePaneFitsItsNames();
  void statusBarReadable();
  void linuxLines();

 private:
  // Shows the window and gives it the keys, as a user at the keyboard.
  void ShowFrame();
  // Triggers a command through its menu entry (the Edit menu's action) or its key.
  void ThroughMenu(int id);

  dwtest::RunningProgram program_;
  QTemporaryDir files_;
};

// If a check fails here, Qt Test skips the test function, so the tests can rely on a started
// program and a usable folder.
void AdditionsTest::init() {
  QVERIFY(files_.isValid());
  QVERIFY(program_.Start());
}

// Shortcuts reach their actions only in an active window, so tests call this before they send keys
// to the frame. Commands triggered through ThroughMenu() work without it.
void AdditionsTest::ShowFrame() {
  CMainFrame& frame = program_.Frame();
  frame.show();
  frame.activateWindow();
  QVERIFY(QTest::qWaitForWindowExposed(&frame));
}

void AdditionsTest::ThroughMenu(int id) {
  CMainFrame& frame = program_.Frame();
  // Brings the enabled states up to date, as opening the menu would; otherwise the check below
  // could see the state from before the last edit.
  frame.UpdateCommandUI();
  QAction* action = frame.Action(id);
  QVERIFY(action != nullptr);
  // The entry is in a menu of the menu bar, not only an accelerator.
  QVERIFY(!action->associatedObjects().isEmpty());
  // trigger() does nothing on a disabled action, so without this check a command that is wrongly
  // disabled would pass unnoticed here.
  QVERIFY2(action->isEnabled(), qPrintable(action->text()));
  action->trigger();
}

void AdditionsTest::addFilesAndFolder() {
  program_.NewLayout(DM_CDROM, 1, NS_JOLIET);
  WriteFile(files_.filePath(QStringLiteral("pick/a.txt")), "alpha");
  WriteFile(files_.filePath(QStringLiteral("pick/b.txt")), "beta");
  WriteFile(files_.filePath(QStringLiteral("2024 Summer/c.txt")), "gamma");
  WriteFile(files_.filePath(QStringLiteral("2024 Summer/inner/d.txt")), "delta");
  // Edit, Add Files: both files into the data track's root.
  program_.host->Expect(QStringLiteral("addFilesDialog"),
                        Files({files_.filePath(QStringLiteral("pick/a.txt")),
                               files_.filePath(QStringLiteral("pick/b.txt"))}));
  ThroughMenu(ID_EDIT_ADD_FILES);
  // The dialog opens and closes inside trigger(), so its answer must be queued before the command.
  // This check then proves that the dialog did appear.
  QVERIFY(program_.host->AllAnswered());
  QCOMPARE(Layout(program_.Tree()), (QStringList{"<tree>", "\\a.txt", "\\b.txt"}));
  QVERIFY(program_.app->Document()->IsModified());
  // Ctrl+Shift+D: a whole folder tree into the selected folder; Add Folder is in the tool bar.
  QVERIFY(
      program_.Frame().ToolBar()->actions().contains(program_.Frame().Action(ID_EDIT_ADD_FOLDER)));
  ShowFrame();
  program_.host->Expect(QStringLiteral("addFolderDialog"),
                        ScriptedModalHost::File(files_.filePath(QStringLiteral("2024 Summer"))));
  QTest::keyClick(&program_.Frame(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(program_.host->AllAnswered());
  QCOMPARE(Layout(program_.Tree()),
           (QStringList{"<tree>", "\\a.txt", "\\b.txt", "\\2024 Summer", "\\2024 Summer\\c.txt",
                        "\\2024 Summer\\inner", "\\2024 Summer\\inner\\d.txt"}));
  // The tree shows the new folder, and its context menu offers the additions.
  QTreeWidgetItem* summer = Child(DataTrackItem(program_.Tree()), QStringLiteral("2024 Summer"));
  QVERIFY(summer != nullptr);
  // The selection decides where added files go: this folder is the target of the Add Folder
  // command further down.
  program_.Tree().Tree()->setCurrentItem(summer);
  // The test owns the menu it gets. The actions in it are the frame's own, so the comparison is by
  // pointer and not by text.
  std::unique_ptr<QMenu> menu(program_.Tree().CreateContextMenu());
  QVERIFY(menu->actions().contains(program_.Frame().Action(ID_EDIT_ADD_FILES)));
  QVERIFY(menu->actions().contains(program_.Frame().Action(ID_EDIT_ADD_FOLDER)));
  // Edit, Add Folder: into the selected folder.
  program_.host->Expect(QStringLiteral("addFolderDialog"),
                        ScriptedModalHost::File(files_.filePath(QStringLiteral("pick"))));
  ThroughMenu(ID_EDIT_ADD_FOLDER);
  QVERIFY(program_.host->AllAnswered());
  const QStringList both = Layout(program_.Tree());
  QVERIFY2(both.contains(QStringLiteral("\\2024 Summer\\pick\\b.txt")), qPrintable(both.join(' ')));
  // Seven entries from before, the "<tree>" line included, plus "pick" and its two files.
  QCOMPARE(both.size(), 10);
  // Cancel adds nothing.
  program_.host->Expect(QStringLiteral("addFilesDialog"), ScriptedModalHost::Reject());
  QTest::keyClick(&program_.Frame(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(program_.host->AllAnswered());
  QCOMPARE(Layout(program_.Tree()).size(), 10);
}

void AdditionsTest::addFilesAsTracks() {
  program_.NewLayout(DM_AUDIO, 0);
  const QString one = files_.filePath(QStringLiteral("songs/one.wav"));
  const QString two = files_.filePath(QStringLiteral("songs/two.wav"));
  WriteWav(one, 300);
  WriteWav(two, 310);
  ShowFrame();
  // The session is selected: Add Folder is not available, Add Files makes tracks.
  program_.Frame().UpdateCommandUI();
  // A folder can only go into a tree, and this layout has no data track.
  QVERIFY(!program_.Frame().Action(ID_EDIT_ADD_FOLDER)->isEnabled());
  program_.host->Expect(QStringLiteral("addFilesDialog"), Files({one, two}));
  QTest::keyClick(&program_.Frame(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(program_.host->AllAnswered());
  // The tracks must stand in the order in which the files were picked.
  QCOMPARE(TrackNames(), (QStringList{"one.wav", "two.wav"}));
  QCOMPARE(program_.List().RowCount(), 2);
}

void AdditionsTest::pasteCopiedFiles() {
  program_.NewLayout(DM_CDROM, 1, NS_JOLIET);
  WriteFile(files_.filePath(QStringLiteral("copied/x.txt")), "x");
  WriteFile(files_.filePath(QStringLiteral("copied/y.txt")), "y");
  program_.Frame().UpdateCommandUI();
  // The clipboard may still hold something from outside this test, so it is emptied before the
  // disabled state is checked.
  QGuiApplication::clipboard()->clear();
  program_.Frame().UpdateCommandUI();
  QVERIFY(!program_.Frame().Action(ID_EDIT_PASTE)->isEnabled());  // nothing copied yet
  // A file manager's copy: text/uri-list on the clipboard.
  auto copy = [](const QStringList& paths) {
    // setMimeData() takes ownership of this object, so it is not deleted here.
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    mime->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(mime);
  };
  // Ctrl+V right after the copy: the key follows the clipboard without a menu opened first.
  copy({files_.filePath(QStringLiteral("copied/x.txt"))});
  ShowFrame();
  program_.Tree().Tree()->setFocus();
  // Paste was disabled at the last check and nothing since then has called UpdateCommandUI(), so
  // the key works only if the command follows the clipboard change by itself.
  QTest::keyClick(&program_.Frame(), Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(Layout(program_.Tree()), (QStringList{"<tree>", "\\x.txt"}));
  copy({files_.filePath(QStringLiteral("copied/y.txt"))});
  ThroughMenu(ID_EDIT_PASTE);
  QCOMPARE(Layout(program_.Tree()), (QStringList{"<tree>", "\\x.txt", "\\y.txt"}));
  // The clipboard belongs to the application and outlives this test's program, so the copied files
  // are taken off it for the tests that follow.
  QGuiApplication::clipboard()->clear();
}

void AdditionsTest::modifiedMarkAndQuit() {
  CMainFrame& frame = program_.Frame();
  program_.NewLayout(DM_CDROM, 1, NS_JOLIET);
  QCOMPARE(frame.windowTitle(), QStringLiteral("Untitled - Discwright"));
  WriteFile(files_.filePath(QStringLiteral("m/a.txt")), "a");
  program_.host->Expect(QStringLiteral("addFilesDialog"),
                        Files({files_.filePath(QStringLiteral("m/a.txt"))}));
  ThroughMenu(ID_EDIT_ADD_FILES);
  QCOMPARE(frame.windowTitle(), QStringLiteral("*Untitled - Discwright"));
  const QString saved = files_.filePath(QStringLiteral("mark.cdx"));
  // The save keeps the undo history: the next step still undoes the edit made before it.
  QVERIFY(program_.app->Document()->DoSave(saved));
  QCOMPARE(frame.windowTitle(), QStringLiteral("mark.cdx - Discwright"));
  // Undo back past the save marks it again; Redo to the saved layout clears the mark.
  ThroughMenu(ID_EDIT_UNDO);
  QCOMPARE(frame.windowTitle(), QStringLiteral("*mark.cdx - Discwright"));
  ThroughMenu(ID_EDIT_REDO);
  QCOMPARE(frame.windowTitle(), QStringLiteral("mark.cdx - Discwright"));
  // Ctrl+Q is File, Exit: a changed layout asks first; Cancel keeps the window.
  ThroughMenu(ID_EDIT_UNDO);
  ShowFrame();
  program_.host->Expect(QStringLiteral("messageBox"), ScriptedModalHost::Button(IDCANCEL));
  QTest::keyClick(&frame, Qt::Key_Q, Qt::ControlModifier);
  QVERIFY(program_.host->AllAnswered());
  QVERIFY(frame.isVisible());
  // The question uses the file name alone, without its folder. It is read before the second
  // attempt adds another message.
  QCOMPARE(program_.host->MessageTexts().last(), QStringLiteral("Save changes to mark.cdx?"));
  // No drops the change and lets the window close.
  program_.host->Expect(QStringLiteral("messageBox"), ScriptedModalHost::Button(IDNO));
  QTest::keyClick(&frame, Qt::Key_Q, Qt::ControlModifier);
  QVERIFY(program_.host->AllAnswered());
  QVERIFY(!frame.isVisible());
}

// Each kind of layout edit, made through the program; then Undo and Redo through the Edit
// menu and through their keys.
using Edit = std::function<void(dwtest::RunningProgram&, const QString& files)>;
// Lets a QVariant hold the std::function, which the test table needs for its "prepare" and "edit"
// columns.
Q_DECLARE_METATYPE(Edit)

void AdditionsTest::undoRedo_data() {
  // The mode is stored as a plain int and cast back in undoRedo(). "prepare" builds the starting
  // layout and stays outside the history; "edit" must make exactly one undo step, because
  // undoRedo() calls Undo once and expects the starting layout.
  QTest::addColumn<int>("mode");
  QTest::addColumn<Edit>("prepare");
  QTest::addColumn<Edit>("edit");
  auto none = [](dwtest::RunningProgram&, const QString&) {};
  auto folderData = [](dwtest::RunningProgram& p, const QString&) {
    // These calls go straight to the engine, past the program's commands, so the views must be
    // rebuilt before the new item can be found and selected. "Inner" makes Undo bring back a
    // folder with its contents.
    QCOMPARE(vfsMakeDir(0, "\\Data", nullptr, 0), 0);
    QCOMPARE(vfsMakeDir(0, "\\Data\\Inner", nullptr, 0), 0);
    p.app->Document()->UpdateAllViews(HINT_REBUILD);
    p.Tree().Tree()->setCurrentItem(Child(DataTrackItem(p.Tree()), QStringLiteral("Data")));
    // RouteCommand() depends on the active pane, so Rename and Delete act on the tree's selection.
    p.Frame().SetActivePane(&p.Tree());
  };
  QTest::newRow("add") << int(DM_CDROM) << Edit(none)
                       << Edit([](dwtest::RunningProgram& p, const QString& files) {
                            const QString path = files + QStringLiteral("/u/added.txt");
                            WriteFile(path, "added");
                            dwtest::DropOnItem(p.Tree().Tree(), DataTrackItem(p.Tree()), {path});
                          });
  QTest::newRow("new folder") << int(DM_CDROM) << Edit(none)
                              << Edit([](dwtest::RunningProgram& p, const QString&) {
                                   // The command is sent with the list pane active, and the editor
                                   // it opens is looked up in the details view.
                                   p.Frame().SetActivePane(&p.List());
                                   QVERIFY(p.Frame().RouteCommand(ID_EDIT_NEW_DIRECTORY));
                                   // Escape only ends the naming: the folder stays under its
                                   // default name, so there is still a change to undo.
                                   QTest::keyClick(p.List().DetailsView()->findChild<QLineEdit*>(
                                                       QStringLiteral("labelEdit")),
                                                   Qt::Key_Escape);
                                 });
  QTest::newRow("rename") << int(DM_CDROM) << Edit(folderData)
                          << Edit([](dwtest::RunningProgram& p, const QString&) {
                               QVERIFY(p.Frame().RouteCommand(ID_EDIT_RENAME));
                               TypeLabel(p.Tree().Tree()->viewport(), QStringLiteral("Pictures"));
                             });
  QTest::newRow("delete") << int(DM_CDROM) << Edit(folderData)
                          << Edit([](dwtest::RunningProgram& p, const QString&) {
                               // Delete asks first, so the answer has to be waiting before the
                               // command runs.
                               p.host->Expect(QStringLiteral("messageBox"),
                                              ScriptedModalHost::Button(IDYES));
                               QVERIFY(p.Frame().RouteCommand(ID_EDIT_DELETE));
                             });
  QTest::newRow("move") << int(DM_AUDIO)
                        << Edit([](dwtest::RunningProgram& p, const QString& files) {
                             QStringList wavs;
                             for (int i = 1; i <= 3; ++i) {
                               wavs << files + QStringLiteral("/t%1.wav").arg(i);
                               WriteWav(wavs.last(), 300 + i);
                             }
                             QTreeWidget* tree = p.Tree().Tree();
                             dwtest::DropOnItem(tree, tree->topLevelItem(0), wavs);
                             // Marks the first track alone, so that the edit can show whether the
                             // setting travels with its track.
                             QCOMPARE(zezSetTrackCopy(0, 1), 0);
                           })
                        << Edit([](dwtest::RunningProgram& p, const QString&) {
                             CListView& list = p.List();
                             p.Frame().SetActivePane(&list);
                             // A move takes two commands: the first picks up row 0, the second
                             // puts it after the row selected by then. t1, t2, t3 become t2, t3,
                             // t1.
                             list.SelectRows({0});
                             QVERIFY(p.Frame().RouteCommand(ID_MOVE));
                             list.SelectRows({2});
                             QVERIFY(p.Frame().RouteCommand(ID_PUT_AFTER));
                             // The track's own copy permission moved with it.
                             QCOMPARE(zezGetTrackCopy(0), 0);
                             // The permission set on index 0 is now at index 2, and index 0 holds
                             // the former second track, which had none.
                             QCOMPARE(zezGetTrackCopy(2), 1);
                           });
}

// Runs each row of the table through Undo by menu, Redo by key, Undo by key and Redo by menu,
// comparing the whole layout after every step. It ends in the edited state.
void AdditionsTest::undoRedo() {
  QFETCH(int, mode);
  QFETCH(Edit, prepare);
  QFETCH(Edit, edit);
  program_.NewLayout(static_cast<eDiscMode>(mode), mode == DM_CDROM ? 1 : 0);
  prepare(program_, files_.path());
  // The preparation must not be undoable, or the history would reach back past "before".
  program_.app->Document()->ResetHistory();
  const QStringList before = Layout(program_.Tree());
  edit(program_, files_.path());
  const QStringList after = Layout(program_.Tree());
  // An edit without effect would make all comparisons below true for no reason.
  QVERIFY2(after != before, qPrintable(after.join(QLatin1Char(' '))));
  ThroughMenu(ID_EDIT_UNDO);
  QCOMPARE(Layout(program_.Tree()), before);
  ShowFrame();
  program_.Tree().Tree()->setFocus();
  QTest::keyClick(&program_.Frame(), Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(Layout(program_.Tree()), after);
  QTest::keyClick(&program_.Frame(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Layout(program_.Tree()), before);
  ThroughMenu(ID_EDIT_REDO);
  QCOMPARE(Layout(program_.Tree()), after);
  // Undo from the menu while a folder's name is being edited: the edit ends, nothing breaks.
  if (mode == DM_CDROM) {
    // Looked up now and not kept from earlier, since Undo and Redo may have rebuilt the tree's
    // items.
    QTreeWidgetItem* data = DataTrackItem(program_.Tree());
    QVERIFY(data != nullptr);
    // Needs a child item to rename. A row whose edit leaves the data track without one, such as
    // "delete", skips this part.
    if (data->childCount() > 0) {
      program_.Tree().Tree()->setCurrentItem(data->child(0));
      program_.Frame().SetActivePane(&program_.Tree());
      QVERIFY(program_.Frame().RouteCommand(ID_EDIT_RENAME));
      ThroughMenu(ID_EDIT_UNDO);
      // One Undo still takes back the edit under test, so the interrupted renaming has added no
      // step of its own.
      QCOMPARE(Layout(program_.Tree()), before);
      ThroughMenu(ID_EDIT_REDO);
      QCOMPARE(Layout(program_.Tree()), after);
    }
  }
  // The panes show the restored layout.
  program_.Frame().UpdateCommandUI();
  // The last Redo used up the history, so nothing is left to redo.
  QVERIFY(!program_.Frame().Action(ID_EDIT_REDO)->isEnabled());
  if (mode == DM_AUDIO) QCOMPARE(program_.List().RowCount(), 3);
}

void AdditionsTest::capacityBar() {
  CMainFrame& frame = program_.Frame();
  program_.NewLayout(DM_CDROM, 1, NS_JOLIET);
  frame.UpdateStatus();
  CCapacityBar* bar = frame.CapacityBar();
  // The frame has not been shown yet, so isVisible() would be false; isVisibleTo() asks whether
  // the bar would show along with it.
  QVERIFY(bar != nullptr && bar->isVisibleTo(&frame));
  QCOMPARE(bar->TargetText(), QStringLiteral("Target: 74-min CD-R, 650 MB"));
  // 12 MB through Add Files: used and free follow, in minutes and MB.
  WriteFile(files_.filePath(QStringLiteral("cap/big.bin")), QByteArray(12 * 1024 * 1024, 'b'));
  program_.host->Expect(QStringLiteral("addFilesDialog"),
                        Files({files_.filePath(QStringLiteral("cap/big.bin"))}));
  ThroughMenu(ID_EDIT_ADD_FILES);
  uint32_t capacity = 0, used = 0;
  zezGetSpace(&capacity, &used);
  // Compared with the engine's own count, so the bar's figure must include whatever the engine
  // counts besides the file's data.
  QCOMPARE(bar->Used(), used);
  QVERIFY2(bar->UsedText().endsWith(QStringLiteral(", 12 MB used")), qPrintable(bar->UsedText()));
  QVERIFY2(bar->RestText().endsWith(QStringLiteral(" MB free")), qPrintable(bar->RestText()));
  // Target CD-R Size offers the 80-minute disc; the bar names it.
  program_.host->Expect(QStringLiteral("targetSizeDialog"), [](QDialog& dialog) {
    auto& target = static_cast<CTargetSizeDlg&>(dialog);
    target.findChild<QRadioButton*>(QStringLiteral("new80"))->click();
    // The handler is called directly, as the OK button would do it, and the result it leaves in
    // the dialog becomes the scripted answer.
    target.OnOK();
    return target.result();
  });
  ThroughMenu(ID_TARGET_SIZE);
  QVERIFY(program_.host->AllAnswered());
  zezGetSpace(&capacity, &used);
  // 80 minutes * 60 seconds * 75 blocks = 360000 blocks. At 2048 bytes a block, 512 blocks make
  // one MB, so the bar shows 360000 / 512 = 703 MB.
  QCOMPARE(capacity, 360000u);
  QCOMPARE(bar->TargetText(), QStringLiteral("Target: 80-min CD-R, 703 MB"));
  // Over the target: the part that does not fit, in red on the bar.
  zezSetTargetSpace(used - 750);
  // The target was set in the engine directly, so the bar has to be told to read it again.
  frame.UpdateStatus();
  // The layout is 750 blocks too big: 750 / 75 = 10 seconds, and 750 / 512 = 1.46, shown as 1 MB.
  QCOMPARE(bar->RestText(), QStringLiteral("0:10 min, 1 MB over"));
  // This size is none of the standard discs, so the bar calls it measured instead of naming its
  // minutes.
  QVERIFY(bar->TargetText().endsWith(QStringLiteral("(measured), %1 MB").arg((used - 750) / 512)));
  program_.host.reset();  // the space message of the full medium
  program_.host = std::make_unique<ScriptedModalHost>();
  // Undo (Ctrl+Z) takes the file out again, and the bar follows.
  ShowFrame();
  // capacity still holds the 360000 read before the target was narrowed, so Undo runs with a
  // target that the layout fits.
  zezSetTargetSpace(capacity);
  // A single Undo must reach the added file: the target changes made since then are not steps of
  // their own.
  QTest::keyClick(&frame, Qt::Key_Z, Qt::ControlModifier);
  zezGetSpace(&capacity, &used);
  QCOMPARE(bar->Used(), used);
  QVERIFY2(bar->UsedText().endsWith(QStringLiteral(", 0 MB used")), qPrintable(bar->UsedText()));
}

void AdditionsTest::progressFigures_data() {
  QTest::addColumn<unsigned>("blockBytes");
  QTest::addColumn<bool>("beside");
  QTest::addColumn<QString>("figures");
  // 100 blocks a second: 4/3 of a single-speed drive's 75.
  QTest::newRow("data, on the bar") << 2048u << false << "10%  1.3x  200 KB/s  0:09 left";
  // The rate is 100 blocks a second: 100 / 75 = 1.3x, and the remaining 900 blocks take 9 seconds.
  // Only the block size differs between the rows: 100 * 2048 / 1024 = 200 KB/s, and 100 * 2352 /
  // 1024 = 229.7, shown as 230.
  QTest::newRow("audio, beside the bar") << 2352u << true << "10%  1.3x  230 KB/s  0:09 left";
}

void AdditionsTest::progressFigures() {
  QFETCH(unsigned, blockBytes);
  QFETCH(bool, beside);
  QFETCH(QString, figures);
  QProgressBar bar;
  QLabel label;
  // With a label the figures go beside the bar; with null they become the bar's own text.
  ClockedProgress progress(&bar, beside ? &label : nullptr);
  progress.SetWorkBlocks(1000, blockBytes);
  // The range equals the number of work blocks, so one step of the position stands for one block.
  progress.SetRange(0, 1000);
  // Without any progress there is no rate to work out, so the percentage stands alone.
  QCOMPARE(progress.Figures(), QStringLiteral("0%"));
  // 50 blocks in 500 ms and 100 in 1000 ms are the same rate, so the expected speed holds whether
  // it is taken from the start or from the last step.
  progress.now = 500;
  progress.SetPos(50);
  progress.now = 1000;
  progress.SetPos(100);
  QCOMPARE(progress.Figures(), figures);
  QCOMPARE(beside ? label.text() : bar.text(), figures);
  QCOMPARE(bar.toolTip(), figures);
}

void AdditionsTest::writeIsoPaneProgress() {
  program_.NewLayout(DM_CDROM, 1, NS_JOLIET);
  WriteFile(files_.filePath(QStringLiteral("iso/a.bin")), QByteArray(3 * 1024 * 1024, 'a'));
  QCOMPARE(
      vfsAddFile(0, "\\a.bin",
                 files_.filePath(QStringLiteral("iso/a.bin")).toLocal8Bit().constData(), 1, 1, 0),
      0);
  program_.app->Document()->UpdateAllViews(HINT_REBUILD);
  // The pane's figures as the work pumps its events.
  QStringList seen;
  QTimer look;
  connect(&look, &QTimer::timeout, this, [&] {
    // The label exists only while the pane shows progress, so it is looked up on each tick and may
    // be null.
    if (QLabel* figures = program_.Frame().PaneProgressFigures()) seen << figures->text();
  });
  // With an interval of 0 the timer fires whenever events are processed. The write runs inside
  // trigger(), so these ticks are the only chance to see the label during it.
  look.start(0);
  // The property sheet comes before the file dialog, and rejecting it does not stop the write: the
  // image must still exist afterwards.
  program_.host->Expect(QStringLiteral("propSheet"), ScriptedModalHost::Reject());
  program_.host->Expect(QStringLiteral("writeIsoDialog"),
                        ScriptedModalHost::File(files_.filePath(QStringLiteral("out.iso"))));
  ThroughMenu(ID_WRITE_ISO);
  look.stop();
  QVERIFY(program_.host->AllAnswered());
  QVERIFY(QFile::exists(files_.filePath(QStringLiteral("out.iso"))));
  QVERIFY2(!seen.isEmpty() && seen.last().endsWith(QLatin1Char('%')),
           qPrintable(seen.join(QLatin1Char('|'))));
  // The figures are removed from the status bar once the write is over.
  QVERIFY(program_.Frame().PaneProgressFigures() == nullptr);
}

void AdditionsTest::trackEmphasisAndCopy() {
  program_.NewLayout(DM_AUDIO, 0);
  const QString wav = files_.filePath(QStringLiteral("e/song.wav"));
  WriteWav(wav, 300);
  QTreeWidget* tree = program_.Tree().Tree();
  dwtest::DropOnItem(tree, tree->topLevelItem(0), {wav});
  tree->setCurrentItem(tree->topLevelItem(0)->child(0));
  program_.Frame().SetActivePane(&program_.Tree());
  // Makes an answer for the property sheet that flips both switches, provided both are visible and
  // in the expected state. Otherwise it rejects the sheet, nothing is applied, and the comparisons
  // after it fail.
  auto toggle = [](bool expectedBefore) {
    return [expectedBefore](QDialog& sheet) {
      auto* page = sheet.findChild<CTrackPage*>();
      if (page == nullptr) return int(QDialog::Rejected);
      for (QCheckBox* box : {page->EmphasisBox(), page->CopyBox()}) {
        if (!box->isVisibleTo(page) || box->isChecked() != expectedBefore)
          return int(QDialog::Rejected);
        box->click();
      }
      // Accepting the sheet is what applies the page; the returned value only tells the host how
      // the dialog ended.
      sheet.accept();
      return int(QDialog::Accepted);
    };
  };
  auto emphasis = [] {
    _zezTrackProp_t track{};
    // No source buffer is supplied, so its size is given as 0; only the emphasis is wanted.
    zezGetTrackProp(0, &track, 0);
    return track.dwEmphasis;
  };
  // Properties from the context menu's entry, then from Alt+Return.
  program_.host->Expect(QStringLiteral("propSheet"), toggle(false));
  std::unique_ptr<QMenu> menu(program_.Tree().CreateContextMenu());
  QVERIFY(menu->actions().contains(program_.Frame().Action(ID_PROPERTIES)));
  program_.Frame().Action(ID_PROPERTIES)->trigger();
  QVERIFY(program_.host->AllAnswered());
  QCOMPARE(emphasis(), 1u);
  QCOMPARE(zezGetTrackCopy(0), 1);
  // Saved and opened again, the track keeps both.
  const QString index = files_.filePath(QStringLiteral("e.cdx"));
  QVERIFY(program_.app->Document()->DoSave(index));
  // Empties the engine first, so that the values checked next can only come from the saved file.
  zezNew(DM_AUDIO, 0);
  QVERIFY(program_.app->Document()->OpenDocumentFile(index));
  QCOMPARE(emphasis(), 1u);
  QCOMPARE(zezGetTrackCopy(0), 1);
  // Opening a document builds new items, so the track has to be selected again; the tree widget
  // itself is still the same.
  tree->setCurrentItem(tree->topLevelItem(0)->child(0));
  ShowFrame();
  tree->setFocus();
  // Both switches are on by now, so this round expects them checked and turns them off.
  program_.host->Expect(QStringLiteral("propSheet"), toggle(true));
  QTest::keyClick(&program_.Frame(), Qt::Key_Return, Qt::AltModifier);
  QVERIFY(program_.host->AllAnswered());
  QCOMPARE(emphasis(), 0u);
  QCOMPARE(zezGetTrackCopy(0), 0);
}

void AdditionsTest::treePaneFitsItsNames() {
  program_.NewLayout(DM_CDROM, 1, NS_JOLIET);
  QCOMPARE(vfsMakeDir(0, "\\2024 Summer holiday", nullptr, 0), 0);
  QCOMPARE(vfsMakeDir(0, "\\2024 Summer holiday\\Beach pictures", nullptr, 0), 0);
  program_.app->Document()->UpdateAllViews(HINT_REBUILD);
  // The pane has its real width only once the window is shown.
  ShowFrame();
  QTreeWidget* tree = program_.Tree().Tree();
  QTreeWidgetItem* deepest =
      Child(Child(DataTrackItem(program_.Tree()), QStringLiteral("2024 Summer holiday")),
            QStringLiteral("Beach pictures"));
  QVERIFY(deepest != nullptr);
  // The item's text ends inside the pane: nothing is cut.
  const QRect row = tree->visualItemRect(deepest);
  // The row's left edge already includes the indentation of the nested levels. The icon, 8 pixels
  // of spacing and the text width are added to it.
  const int textEnd = row.left() + tree->iconSize().width() + 8 +
                      tree->fontMetrics().horizontalAdvance(deepest->text(0));
  QVERIFY2(textEnd <= tree->viewport()->width(),
           qPrintable(QStringLiteral("%1 > %2").arg(textEnd).arg(tree->viewport()->width())));
}

void AdditionsTest::statusBarReadable() {
  const QLabel* pane = program_.Frame().findChild<QLabel*>(QStringLiteral("pane1"));
  // The pane is found by its object name, so a renamed label ends the test here and not at a null
  // pointer.
  QVERIFY(pane != nullptr);
  // At scale 1 the panes' text is as big as the window's own.
  QVERIFY2(pane->font().pointSizeF() >= program_.Frame().statusBar()->font().pointSizeF(),
           qPrintable(QString::number(pane->font().pointSizeF())));
}

void AdditionsTest::linuxLines() {
  // The Windows 95 variant is asked for explicitly, so the result does not depend on the system
  // the test runs on.
  CStartupNoticeDlg notice(CStartupNoticeDlg::kTemplateWin95, dwhost::kPlatformWin95);
  const auto* autoInsert = notice.findChild<QLabel*>(QStringLiteral("linuxAutoInsert"));
  QVERIFY(autoInsert != nullptr);
  QVERIFY(autoInsert->text().startsWith(QStringLiteral("On Linux: ")));
  CToolOptionsPage options(dwhost::kPlatformWin95);
  const auto* launch = options.findChild<QLabel*>(QStringLiteral("launchLinux"));
  QVERIFY(launch != nullptr);
  QVERIFY(launch->text().contains(QStringLiteral("file manager")));
  // The older texts stay as they were.
  QVERIFY(options.findChild<QRadioButton*>(QStringLiteral("launchExplorer"))->text() ==
          QStringLiteral("Launch &Explorer"));
}

// Supplies main() with a QApplication. The test class is defined in this source file, so the moc
// output must be included after it.
QTEST_MAIN(AdditionsTest)
#include "additions_test.moc"
