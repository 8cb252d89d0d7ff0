// CListView: renaming, deleting, new folders, properties and changing the order of entries and
// tracks (see list_view.h).
#include <QListView>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

#include <dwhost/ui.h>
#include <dwlayout.h>

#include "app/modal_host.h"
#include "dialogs/invalid_name_dlg.h"
#include "frame/main_frame.h"
#include "frame/zez_doc.h"
#include "panes/item_sheets.h"
#include "panes/list_view.h"
#include "panes/tree_view.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {
// Carries out the list pane's edits: renaming, deleting, new folders, property sheets and moves.
// The methods look at scheme_ to tell tracks from folder entries, change the engine's layout by
// track index or entry name, and then rebuild the rows through Refill or tell the rest of the
// window through SendHint. Row numbers index entries_, so they hold only until the next refill. A
// move takes two steps: ArmMove records the rows, then Put takes the one selected row as the
// target.
constexpr int kNameBuffer = 512;
constexpr int kSourceBuffer = 256;
// Equals the key under which CListView::Sort orders folder entries by position; the two must
// change together.
constexpr int kSortByPosition = 4;
constexpr int kNewFolderTries = 100;
}  // namespace

void CListView::StartLabelEdit(int row) {
  if (scheme_ != kFolder || row < 0 || row >= RowCount()) return;
  const QModelIndex index = model_->index(row, 0);
  ActiveView()->scrollTo(index);
  ActiveView()->setCurrentIndex(index);
  ActiveView()->edit(index);
}

// Turns the typed text into a name the engine accepts, either as vfsCheckName converted it or as
// the dialog suggests, and renames the entry. Empty text and rows outside entries_ are ignored.
void CListView::EndLabelEdit(int row, const QString& typed) {
  if (scheme_ != kFolder || typed.isEmpty() || row < 0 || row >= static_cast<int>(entries_.size()))
    return;
  // A copy, so the old name stays valid even if entries_ is rebuilt while the dialog is open.
  const Entry entry = entries_[row];
  const bool isFolder = entry.kind == 0;
  QString name = typed;
  char converted[kNameBuffer] = {};
  // At most 256 bytes of the typed name go in, half of what the converted name has room for.
  const QByteArray bytes = typed.toLocal8Bit().left(kNameBuffer / 2);
  const int check = vfsCheckName(treeTrack_, bytes.constData(), converted, isFolder ? 1 : 0, 0);
  if (check != 0) {
    CInvalidNameDlg dialog(typed, QString::fromLocal8Bit(converted), check, isFolder ? 1 : 0,
                           treeTrack_, DialogParent());
    // Any result but kRenameResult gives up the edit and leaves the label as it was.
    if (dialog.DoModal() != CInvalidNameDlg::kRenameResult) return;
    name = dialog.SuggestedName();
  } else {
    name = QString::fromLocal8Bit(converted);
  }
  // Only a change of more than case reaches the layout; the label keeps the layout's name.
  if (name.compare(entry.name, Qt::CaseInsensitive) == 0) return;
  const int result =
      vfsRename(treeTrack_, entry.name.toLocal8Bit().constData(), name.toLocal8Bit().constData());
  if (result == 0) {
    model_->item(row, 0)->setText(name);
    if (isFolder) {
      // Old and new name travel as one string with a backslash between them, such as OLD\NEW.
      SendHint(HINT_RENAMED, entry.name + QLatin1Char('\\') + name);
    } else {
      SendHint(HINT_REFRESH_STATUS);
    }
    Doc().SetModifiedFlag(true);
    // The folder is listed afresh once the closing editor is gone.
    QTimer::singleShot(0, this, [this] { Refill(); });
  } else if (result == ZEZ_NAME_EXISTS) {
    ShowMessage(Text(IDS_RENAME_EXISTS, entry.name, name), Text(IDS_ERROR_RENAMING),
                MB_OK | MB_ICONSTOP);
    // Deferred so that the current editor can close first; StartLabelEdit checks the row again, as
    // the list may have changed by then.
    QTimer::singleShot(0, this, [this, row] { StartLabelEdit(row); });
  }
}

void CListView::DeleteSelected() {
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty() || scheme_ == kCleared) return;
  int answer = IDNO;
  if (rows.size() == 1) {
    const int text = scheme_ == kFolder ? IDS_DELETE_FOLDER : IDS_DELETE_ONE;
    answer = ShowMessage(Text(text, entries_[rows.first()].name), Text(IDS_CONFIRM_DELETE),
                         MB_YESNO | MB_ICONQUESTION);
  } else {
    answer = ShowMessage(Text(IDS_DELETE_MANY, QString::number(rows.size())),
                         Text(IDS_CONFIRM_DELETE_MANY), MB_YESNO | MB_ICONQUESTION);
  }
  if (answer == IDNO) return;
  if (scheme_ == kTracks) {
    // Exactly the selected tracks go, last first so that the indexes of the others hold.
    std::vector<Entry> tracks;
    for (int row : rows) tracks.push_back(entries_[row]);
    std::sort(tracks.begin(), tracks.end(),
              [](const Entry& a, const Entry& b) { return a.track > b.track; });
    // With tracks 1 and 3 selected, 3 goes first; deleting 1 first would turn track 3 into track
    // 2. A hint is sent only for a track the engine did delete.
    for (const Entry& track : tracks) {
      if (zezDeleteTrack(track.track) == 0) SendHint(HINT_TRACK_DELETED, track.name);
    }
  } else {
    // Copied before the first deletion, so the loop holds whatever a hint's receiver does to
    // entries_.
    std::vector<Entry> chosen;
    for (int row : rows) chosen.push_back(entries_[row]);
    for (const Entry& entry : chosen) {
      if (entry.kind == 0) {
        SendHint(HINT_DELETE_FOLDER, entry.name);  // the tree pane removes the folder and its item
      } else {
        vfsDelete(treeTrack_, entry.name.toLocal8Bit().constData());
      }
    }
  }
  UpdateStatus();
  Doc().SetModifiedFlag(true);
  Refill();
}

// Tries the base name with 00 to 99 appended and keeps the first one vfsMakeDir accepts, then
// opens its label for editing.
void CListView::NewFolder() {
  if (scheme_ != kFolder || treeTrack_ < 0) return;
  const QString base = Text(zezGetNamingStd() == NS_JOLIET ? IDS_NEWDIR_JOLIET : IDS_NEWDIR_ISO);
  QString made;
  for (int n = 0; n < kNewFolderTries && made.isEmpty(); ++n) {
    const QString name = base + QString::asprintf("%02d", n);
    const QByteArray path = (QStringLiteral(".\\") + name).toLocal8Bit();
    if (vfsMakeDir(treeTrack_, path.constData(), nullptr, 0) == 0) made = name;
  }
  if (made.isEmpty()) return;  // 100 names taken: nothing is made, no message
  char name[kNameBuffer] = {};
  _vfsfinddata_t data{};
  data.lpszName = name;
  data.lpszSource = nullptr;
  if (vfsGet(treeTrack_, made.toLocal8Bit().constData(), &data, kNameBuffer, 0) == 0) {
    Entry entry;
    entry.name = QString::fromLocal8Bit(name);
    entry.kind = 0;
    entry.size = data.dwSize;
    entry.time = data.tmTime;
    entry.position = data.dwExtent;
    entry.local = data.bLocal != 0;
    // Appended without sorting, so the new folder is the last row, which is where StartLabelEdit
    // looks for it below.
    entries_.push_back(entry);
    ShowEntries();
  }
  SendHint(HINT_FOLDER_MADE, made);
  StartLabelEdit(RowCount() - 1);
}

void CListView::Properties() {
  const QList<int> rows = SelectedRows();
  if (scheme_ == kTracks) {
    for (int row : rows) SendHint(HINT_TRACK_PROPERTIES, entries_[row].track);
    Refill();
    return;
  }
  if (scheme_ != kFolder) return;
  std::vector<Entry> chosen;
  for (int row : rows) chosen.push_back(entries_[row]);
  bool changed = false;
  // FileSheet stands left of the ||, so every chosen entry gets its sheet even after an earlier
  // one reported a change.
  for (const Entry& entry : chosen) changed = FileSheet(treeTrack_, entry.name) || changed;
  if (changed) {
    Doc().SetModifiedFlag(true);
    Refill();
  }
}

// Tracks can always be moved. Folder entries can be moved only while the list is sorted by
// position, when row order stands for layout order, and one entry that is not local rules out the
// whole selection.
bool CListView::MoveAllowed() const {
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty() || scheme_ == kCleared) return false;
  if (scheme_ == kTracks) return true;
  if (sortKey_ != kSortByPosition) return false;
  return std::none_of(rows.begin(), rows.end(), [this](int row) { return !entries_[row].local; });
}

bool CListView::PutAllowed() const {
  const QList<int> rows = SelectedRows();
  if (!moveArmed_ || rows.size() != 1 || scheme_ == kCleared) return false;
  const int target = rows.first();
  // A row cannot be placed relative to itself.
  if (moveRows_.contains(target)) return false;
  if (scheme_ == kTracks) return true;
  return sortKey_ == kSortByPosition && entries_[target].local;
}

// Keeps row numbers, in the ascending order SelectedRows gives them, so they are meaningful only
// while the list keeps its order.
void CListView::ArmMove() {
  moveRows_ = SelectedRows();
  moveArmed_ = !moveRows_.isEmpty();
}

void CListView::Put(bool after) {
  const QList<int> rows = SelectedRows();
  // Must be asked before moveArmed_ is cleared, because PutAllowed reads it. A refused put disarms
  // the move as well.
  const bool allowed = PutAllowed();
  moveArmed_ = false;
  if (!allowed || rows.size() != 1) return;
  if (scheme_ == kTracks) {
    MoveTracks(rows.first(), after);
  } else {
    MoveFolderEntries(rows.first(), after);
  }
  Doc().SetModifiedFlag(true);
}

// Moves the armed rows one by one, counting destinations from the target row. An entry from below
// the target lands ahead of the next one, so k grows: rows 5 and 7 put before row 2 go to 2 and 3.
// Entries from above leave k alone: rows 1 and 2 put after row 5 are both sent to 6. The names
// come from entries_, which stays unchanged until the final Refill.
void CListView::MoveFolderEntries(int target, bool after) {
  int k = after ? 1 : 0;
  for (int row : moveRows_) {
    if (row < 0 || row >= static_cast<int>(entries_.size())) continue;
    int result = 0;
    vfsMoveFileOrder(treeTrack_, entries_[row].name.toLocal8Bit().constData(), target + k, &result);
    if (target < row) ++k;
  }
  // Has to come before Refill, which reads the positions and sorts by them.
  vfsRefreshPosition(treeTrack_, ".", 1);
  Refill();
}

// Reads every track into memory, works out the new order there and only then writes, so the early
// returns leave the layout untouched.
void CListView::MoveTracks(int targetRow, bool after) {
  // The tracks in layout order, as records with their paths.
  struct Record {
    _zezTrackProp_t prop{};
    QByteArray source;
    int copy = 0;  // the track's own copy permission goes with it
  };
  _zezSessionProp_t session{};
  zezGetSessionProp(0, &session);
  const int first = session.bFirstTrack;
  std::vector<Record> records;
  // bLastTrack is one past the last track.
  for (int t = first; t < session.bLastTrack; ++t) {
    Record r;
    r.source = QByteArray(kSourceBuffer, '\0');
    r.prop.lpszSource = r.source.data();
    if (zezGetTrackProp(t, &r.prop, kSourceBuffer) != 0) return;
    if (r.prop.eSource == TS_TREE) return;  // a tree's record cannot carry its tree elsewhere
    r.source.truncate(static_cast<int>(qstrlen(r.source.constData())));
    r.copy = zezGetTrackCopy(t) == 1 ? 1 : 0;
    records.push_back(r);
  }
  std::vector<int> order;  // indexes into records
  for (size_t i = 0; i < records.size(); ++i) order.push_back(static_cast<int>(i));
  std::vector<int> moved;
  // Track indexes become indexes into records: with first at 1, track 3 is record 2.
  for (int row : moveRows_) moved.push_back(entries_[row].track - first);
  std::sort(moved.begin(), moved.end());
  const int target = entries_[targetRow].track - first;
  // The order without the moved tracks, into which they go back as one block. With five records,
  // moving 0 and 1 after 3 leaves 2, 3, 4 and then gives 2, 3, 0, 1, 4.
  std::vector<int> rest;
  for (int i : order) {
    if (std::find(moved.begin(), moved.end(), i) == moved.end()) rest.push_back(i);
  }
  auto at = std::find(rest.begin(), rest.end(), target);
  if (at == rest.end()) return;
  if (after) ++at;
  rest.insert(at, moved.begin(), moved.end());
  // Write the records back in the new order, then the start addresses from 0.
  uint32_t start = 0;
  for (size_t place = 0; place < rest.size(); ++place) {
    Record r = records[rest[place]];
    // The pointer copied with the record still refers to another buffer, so it is set to this
    // copy's own path.
    r.prop.lpszSource = r.source.data();
    r.prop.dwStartAddr = start;
    zezSetTrackProp(first + static_cast<int>(place), &r.prop);
    zezSetTrackCopy(first + static_cast<int>(place), r.copy);
    // The length is read back after the write, so the next start follows what the engine now
    // holds. Lengths of 300 and 200 give starts of 0, 300 and 500.
    _zezTrackProp_t written{};
    zezGetTrackProp(first + static_cast<int>(place), &written, 0);
    start += written.dwLength;
  }
  // The tree shows the tracks in their new order too; it selects the session, which lists them.
  if (Frame().TreePane() != nullptr) {
    Frame().TreePane()->BuildTree();
  } else {
    Refill();
  }
}
