// CListView: the two column schemes, filling them from the engine and sorting (see
// list_view.h).
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <ctime>

#include <dwlayout.h>

#include "app/zez_app.h"
#include "frame/command_ids.h"
#include "pages/track_page.h"
#include "panes/list_view.h"
#include "res/icons.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

// Fills the list pane from the engine and shows it. FillTracks and FillFolder first call
// SetupColumns, which empties entries_ and the model and sets scheme_, then collect entries, and
// ShowEntries turns these into rows. Row i shows entries_[i], and the editing methods depend on
// that, so a change of order in entries_ must be followed by ShowEntries, as Sort does. The sort
// key outlives a refill and is applied again to folders.
constexpr int kEntryRole = Qt::UserRole;
constexpr int kSourceBuffer = 256;

QString Position(uint32_t blocks, bool absolute) {
  CZezApp* app = ZezApp();
  // Without the application object the bare block number is shown.
  if (app == nullptr) return QString::number(blocks);
  return QString::fromStdString(
      app->FormatPosition(static_cast<int32_t>(blocks), false, true, absolute));
}

}  // namespace

// Gives month/day/year and a 12-hour time, such as 3/5/01 1:07 and the PM text for 13:07 on 5
// March 2001. A time of -1, or one localtime_r cannot convert, shows as zeros.
QString CListView::DateTimeText(int32_t time) {
  if (time == -1) return QStringLiteral("0/0/0 0:00 %1").arg(Text(IDS_AM));
  const std::time_t when = time;
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr)
    return QStringLiteral("0/0/0 0:00 %1").arg(Text(IDS_AM));
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  return QString::asprintf("%d/%d/%02d %d:%.2d ", local.tm_mon + 1, local.tm_mday,
                           local.tm_year % 100, hour12, local.tm_min) +
         Text(local.tm_hour < 12 ? IDS_AM : IDS_PM);
}

void CListView::SetupColumns(Scheme scheme) {
  scheme_ = scheme;
  entries_.clear();
  model_->clear();
  // Counts a narrower view as 300 wide, so the columns keep a usable size.
  const int width = std::max(details_->width(), 300);
  QStringList headers;
  QList<int> widths;
  if (scheme == kTracks) {
    headers = {Text(IDS_COL_NAME), Text(IDS_COL_SIZE), Text(IDS_COL_MODE),
               Text(IDS_COL_CD_POSITION)};
    // One width fewer than there are headers, here and for folders: the last column is not sized.
    widths = {width * 2 / 5, width / 5, width / 5};
  } else {
    headers = {Text(IDS_COL_NAME), Text(IDS_COL_SIZE), Text(IDS_COL_TYPE), Text(IDS_COL_DATE_TIME),
               Text(IDS_COL_CD_POSITION)};
    // The date and time column is never narrower than a full date and time in the list's font.
    const QString widest = QStringLiteral("12/28/88 12:58 ") + Text(IDS_PM);
    const int dateWidth = details_->fontMetrics().horizontalAdvance(widest) + 16;
    // The name column gives up what the date column needs beyond its share, down to one share.
    const int extra = std::max(0, dateWidth - width / 6);
    // At a width of 600 each share is 100. A date needing 130 makes extra 30, so the name column
    // gets 170 instead of 200 and the date column 130.
    widths = {std::max(width / 6, width * 2 / 6 - extra), width / 6, width / 6, width / 6 + extra};
  }
  model_->setHorizontalHeaderLabels(headers);
  for (int i = 0; i < widths.size(); ++i) details_->header()->resizeSection(i, widths[i]);
}

void CListView::FillTracks() {
  SetupColumns(kTracks);
  _zezSessionProp_t session{};
  if (zezGetSessionProp(0, &session) == 0) {
    for (int t = session.bFirstTrack; t < session.bLastTrack; ++t) {
      _zezTrackProp_t track{};
      char source[kSourceBuffer] = {};
      track.lpszSource = source;
      // Stops at the first track that cannot be read; the tracks before it are still shown.
      if (zezGetTrackProp(t, &track, kSourceBuffer) != 0) break;
      if (track.eSource == TS_TREE) break;  // a data track built from folders is no list line
      Entry entry;
      entry.name = QFileInfo(QString::fromLocal8Bit(source)).fileName();
      entry.track = t;
      entry.length = track.dwLength;
      entry.start = track.dwStartAddr;
      entry.mode = track.bMode;
      entry.option1 = track.dwOption1;
      entries_.push_back(entry);
    }
  }
  ShowEntries();  // tracks keep the layout's order
}

void CListView::FillFolder() {
  SetupColumns(kFolder);
  ForEachEntry(treeTrack_, [this](const QString& name, const _vfsfinddata_t& data) {
    Entry entry;
    entry.name = name;
    // Folders get kind 0 and files 1, so an ascending sort by kind puts folders first.
    entry.kind = (data.bFlags & 0x02) ? 0 : 1;
    entry.size = data.dwSize;
    entry.time = data.tmTime;
    entry.position = data.dwExtent;
    entry.local = data.bLocal != 0;
    entries_.push_back(entry);
  });
  // Sort also builds the rows, so no ShowEntries call is needed here.
  Sort(sortKey_);
}

// Rebuilds the list in its current scheme; a cleared list, or a folder list without a tree track,
// stays as it is.
void CListView::Refill() {
  if (scheme_ == kTracks) FillTracks();
  if (scheme_ == kFolder && treeTrack_ >= 0) FillFolder();
}

// The column numbers must match the header order in SetupColumns and the keys in Sort.
QString CListView::EntryText(const Entry& e, int column) const {
  if (scheme_ == kTracks) {
    switch (column) {
      case 0:
        return e.name;
      case 1:
        return Position(e.length, true);
      case 2:
        return TrackModeLabel(e.mode);
      case 3:
        return Position(e.start, false);
      default:
        return QString();
    }
  }
  switch (column) {
    case 0:
      return e.name;
    case 1:
      return QString::number(e.size);
    case 2:
      return Text(e.kind == 0 ? IDS_TYPE_FOLDER : IDS_TYPE_FILE);
    case 3:
      return DateTimeText(e.time);
    case 4:
      return Position(e.position, false);
    default:
      return QString();
  }
}

int CListView::IconOf(const Entry& e) const {
  if (scheme_ == kTracks) {
    int icon = kIconOtherTrack;
    if (e.mode == TM_MODE1 || e.mode == TM_M2F1) icon = kIconDataTrack;
    if (e.mode == TM_CDDA) icon = kIconAudioTrack;
    // An option1 of 0 picks the icon three places further on, so the track icons must keep that
    // spacing.
    return e.option1 == 0 ? icon + 3 : icon;
  }
  if (e.kind == 0) return e.local ? kIconFolder : kIconMediumFolder;
  return e.local ? kIconFile : kIconMediumFile;
}

void CListView::ShowEntries() {
  // Drops the rows but keeps the columns, whose number SetupColumns has fixed through the headers.
  model_->setRowCount(0);
  const int columns = model_->columnCount();
  const QList<QIcon>& icons = form_ == ID_VIEW_LARGE_ICONS ? largeIcons_ : smallIcons_;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    QList<QStandardItem*> row;
    for (int c = 0; c < columns; ++c) {
      auto* item = new QStandardItem(EntryText(e, c));
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
      if (c == 0 && scheme_ == kFolder)
        flags |= Qt::ItemIsEditable;  // labels are edited in folders only
      item->setFlags(flags);
      if (c == 0) {
        // Column 0 carries the entry's index in entries_.
        item->setData(static_cast<int>(i), kEntryRole);
        const int icon = IconOf(e);
        // An icon number beyond the loaded list leaves the row without an icon.
        if (icon < icons.size()) item->setIcon(icons[icon]);
      }
      row << item;
    }
    model_->appendRow(row);
  }
}

// Orders entries_ by one column and shows the result. The sort is stable, so ties keep their
// earlier order: a folder sorted by name and then by type lists folders first, each group still by
// name.
void CListView::Sort(int key) {
  if (scheme_ == kCleared) return;
  auto byName = [](const Entry& a, const Entry& b) {
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
  };
  std::function<bool(const Entry&, const Entry&)> less;
  if (scheme_ == kTracks) {
    switch (key) {
      case 0:
        less = byName;
        break;
      case 1:
        less = [](const Entry& a, const Entry& b) { return a.length < b.length; };
        break;
      case 2:
        less = [](const Entry& a, const Entry& b) { return a.mode < b.mode; };
        break;
      case 3:
        less = [](const Entry& a, const Entry& b) { return a.start < b.start; };
        break;
      default:
        break;  // any other key keeps the order
    }
  } else {
    switch (key) {
      case 0:
        less = byName;
        break;
      case 1:
        less = [](const Entry& a, const Entry& b) { return a.size < b.size; };
        break;
      case 2:
        less = [](const Entry& a, const Entry& b) { return a.kind < b.kind; };
        break;  // folders first
      case 3:
        less = [](const Entry& a, const Entry& b) { return a.time < b.time; };
        break;
      case 4:
        less = [](const Entry& a, const Entry& b) { return a.position < b.position; };
        break;
      default:
        break;
    }
  }
  // Remembered even when the key has no comparison; less is then empty and the order stays.
  sortKey_ = key;
  if (less) std::stable_sort(entries_.begin(), entries_.end(), less);
  ShowEntries();
}

int CListView::RowCount() const { return model_->rowCount(); }

// Gives an empty string for a cell that does not exist.
QString CListView::CellText(int row, int column) const {
  const QStandardItem* item = model_->item(row, column);
  return item != nullptr ? item->text() : QString();
}

void CListView::SelectRows(const QList<int>& rows) {
  QItemSelectionModel* selection = details_->selectionModel();
  selection->clearSelection();
  for (int row : rows) {
    selection->select(model_->index(row, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Makes the first row current; NoUpdate keeps this from changing the selection just made.
  if (!rows.isEmpty())
    selection->setCurrentIndex(model_->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
}

QList<int> CListView::SelectedRows() const {
  QList<int> rows;
  // selectedRows reports only rows selected across all columns.
  for (const QModelIndex& index : details_->selectionModel()->selectedRows(0)) rows << index.row();
  if (rows.isEmpty()) {
    // The icon forms select single cells of column 0.
    for (const QModelIndex& index : details_->selectionModel()->selectedIndexes()) {
      if (index.column() == 0) rows << index.row();
    }
  }
  // Selections come in the order they were made, while MoveFolderEntries needs its rows ascending.
  std::sort(rows.begin(), rows.end());
  return rows;
}
