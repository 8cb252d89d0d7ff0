// CTreeView: building the tree, selection, update hints, commands and context menus (see
// tree_view.h).
#include "tree_view.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <dwhost/ui.h>
#include <dwlayout.h>

#include "app/modal_host.h"
#include "frame/command_ids.h"
#include "frame/dialog_seams.h"
#include "frame/document_actions.h"
#include "frame/engine_state.h"
#include "frame/main_frame.h"
#include "frame/zez_doc.h"
#include "panes/item_sheets.h"
#include "panes/label_delegate.h"
#include "res/icons.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

// Each tree item stores its ItemKind as an int under this role. InsertItem writes it and KindOf
// reads it back, so the selection, menu and availability rules never have to look at an item's
// text.
constexpr int kKindRole = Qt::UserRole;
constexpr int kPathLimit = 260 - 2;  // the item path buffer, with room for two more characters
constexpr int kSourceBuffer = 256;
constexpr uint8_t kDirectoryFlag = 0x02;

// A null item and an item without a stored kind both give 0, a number no ItemKind uses. Callers
// can therefore pass currentItem() or parent() unchecked, and every kind test below then answers
// false.
int KindOf(const QTreeWidgetItem* item) {
  return item != nullptr ? item->data(0, kKindRole).toInt() : 0;
}
// Tests a range, so a new ItemKind numbered from 6 to 8 would count as a track. kDataTrack (9)
// lies outside it, which is why Delete is not offered for the data track.
bool IsTrackKind(int kind) { return kind >= CTreeView::kAudio && kind <= CTreeView::kImage2; }
bool IsFolderKind(int kind) {
  return kind == CTreeView::kFolder || kind == CTreeView::kMediumFolder;
}
// The kinds that can have a path in the data track, which ItemPath turns into a directory for the
// vfs calls.
bool IsTreeKind(int kind) { return kind == CTreeView::kDataTrack || IsFolderKind(kind); }

}  // namespace

// Sets up the widgets and their handlers but inserts no items; the tree is filled when a hint or a
// caller runs BuildTree. The image check has to come before that, because BuildTree leaves the
// tree empty while imagesLoaded_ is false.
CTreeView::CTreeView(CMainFrame& frame, CZezDoc& doc, QWidget* parent)
    : CPaneView(frame, doc, parent) {
  setObjectName(QStringLiteral("treePane"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tree_ = new QTreeWidget;
  tree_->setObjectName(QStringLiteral("treeControl"));
  tree_->setHeaderHidden(true);
  // Deep folders scroll sideways rather than eliding their names in the narrow pane.
  tree_->header()->setStretchLastSection(false);
  tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  tree_->setRootIsDecorated(true);
  tree_->setIconSize(QSize(16, 16));
  tree_->setUniformRowHeights(true);
  // These triggers open an editor only on items flagged editable, and InsertItem gives that flag
  // to folders alone.
  tree_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setContextMenuPolicy(Qt::DefaultContextMenu);
  tree_->setAcceptDrops(true);
  tree_->viewport()->setAcceptDrops(true);
  // eventFilter handles drags, drops and context menus on the viewport but loss of focus on the
  // tree itself, so both objects are filtered.
  tree_->viewport()->installEventFilter(this);
  tree_->installEventFilter(this);
  layout->addWidget(tree_);

  delegate_ = new CLabelDelegate(tree_);
  delegate_->maxLength = &CPaneView::LabelLimit;
  delegate_->commit = [this](const QModelIndex& index, const QString& text) {
    EndLabelEdit(tree_->itemFromIndex(index), text);
  };
  tree_->setItemDelegate(delegate_);

  // The data track's sheet that Write ISO Image shows first.
  if (!Seams().trackProperties)
    Seams().trackProperties = [](CMainFrame&, int track) { TrackSheet(track); };

  // The image list: exactly one (normal, selected) pair per item kind.
  imagesLoaded_ = TreeImageList().size() == kTreeImageCount;
  if (!imagesLoaded_) ShowMessage(Text(IDS_FAIL_LOAD_BITMAP), Text(IDS_APP_NAME), MB_OK);

  // Runs for changes made in code as well as by the user, unless signals of tree_ are blocked.
  // That is how BuildTree and HINT_OPEN_FOLDER get their hints sent with a plain setCurrentItem. A
  // null current item sends nothing.
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
            if (current == nullptr) return;
            // The session of a CD-ROM layout built on its tree track cannot be selected.
            if (current == SessionItem() && SessionLocked()) {
              // Without the block, putting the selection back would run this handler again.
              // OnSelect is skipped too, so no hint goes out for the refused session.
              QSignalBlocker block(tree_);
              tree_->setCurrentItem(previous != nullptr ? previous : current->child(0));
              return;
            }
            OnSelect(current);
            Frame().UpdateCommandUI();
          });
  // The locked session is opened again at once, so the tracks below it stay reachable.
  connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
    if (item == SessionItem() && SessionLocked()) item->setExpanded(true);
  });
}

int CTreeView::SelectedKind() const { return KindOf(tree_->currentItem()); }

// Takes the first top-level item, or null in an empty tree. SessionLocked and TrackIndexOf match
// it with the properties of session 0.
QTreeWidgetItem* CTreeView::SessionItem() const {
  return tree_->topLevelItemCount() > 0 ? tree_->topLevelItem(0) : nullptr;
}

// bLastTrack is one past the last track, as the loop in BuildTree shows: first 0 and last 1 is a
// session of one track, first 0 and last 0 an empty one. A failed property call counts as not
// locked.
bool CTreeView::SessionLocked() const {
  _zezSessionProp_t session{};
  if (zezGetSessionProp(0, &session) != 0 || session.eMode != DM_CDROM) return false;
  return treeTrack_ == session.bFirstTrack && session.bLastTrack > session.bFirstTrack;
}

void CTreeView::MarkModified() { Doc().SetModifiedFlag(true); }

// A null parent makes a top-level item. The kind decides the icon and whether the label can be
// edited, so it must be right at insertion.
QTreeWidgetItem* CTreeView::InsertItem(QTreeWidgetItem* parent, const QString& text, int kind) {
  auto* item =
      parent != nullptr ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(tree_, {text});
  item->setData(0, kKindRole, kind);
  // The images are fetched once, on the first insertion. They lie in pairs, the normal picture
  // first, so kFolder (10) takes entry 20. A kind whose index falls past the end gets no icon.
  static const QList<QIcon> images = TreeImageList();
  if (kind * 2 < images.size()) item->setIcon(0, images[kind * 2]);
  // setFlags replaces Qt's default flags, so leaving out ItemIsDragEnabled keeps items from being
  // dragged, while each of them can still receive a drop.
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
  if (IsFolderKind(kind)) flags |= Qt::ItemIsEditable;  // only folders are renamed in place
  item->setFlags(flags);
  return item;
}

// Climbs from the item to the data track, putting each folder name in front. For B in A the path
// grows from "\" to "\B\" to "\A\B\", and the data track ends the walk. A null item, or any other
// kind on the way up, gives an empty string, which callers must test before using the path.
QString CTreeView::ItemPath(const QTreeWidgetItem* item) const {
  QString path = QStringLiteral("\\");
  for (const QTreeWidgetItem* i = item; i != nullptr; i = i->parent()) {
    const int kind = KindOf(i);
    if (kind == kDataTrack) return path;
    if (!IsFolderKind(kind)) return QString();
    path.prepend(QLatin1Char('\\') + i->text(0));
    // The length includes the separators and is checked after each name, so 258 characters pass
    // and 259 give up at once.
    if (path.size() > kPathLimit) return QString();
  }
  return QString();
}

// Only a direct child of the first session has an index; anything else gives -1. The position
// among the children is added to bFirstTrack, so with bFirstTrack 0 the third child is track 2.
// This relies on the children standing in track order, one for each track.
int CTreeView::TrackIndexOf(const QTreeWidgetItem* item) const {
  const QTreeWidgetItem* session = SessionItem();
  if (item == nullptr || session == nullptr || item->parent() != session) return -1;
  _zezSessionProp_t s{};
  zezGetSessionProp(0, &s);
  return s.bFirstTrack + session->indexOfChild(const_cast<QTreeWidgetItem*>(item));
}

// An exact match wins over one that differs in case, so with "Readme" and "README" side by side
// each is found by its own spelling. Among equal names the first child is taken.
QTreeWidgetItem* CTreeView::ChildNamed(QTreeWidgetItem* parent, const QString& name) const {
  if (parent == nullptr) return nullptr;
  for (int i = 0; i < parent->childCount(); ++i) {
    if (parent->child(i)->text(0) == name) return parent->child(i);
  }
  for (int i = 0; i < parent->childCount(); ++i) {
    if (parent->child(i)->text(0).compare(name, Qt::CaseInsensitive) == 0) return parent->child(i);
  }
  return nullptr;
}

// Follows the path down from the data track and stops at the deepest folder that exists: "\A\X\"
// without an X gives A. Empty parts are skipped, so "\" gives the data track itself. The result is
// null when there is no session or tree track.
QTreeWidgetItem* CTreeView::FindByPath(const QString& path) const {
  QTreeWidgetItem* session = SessionItem();
  if (session == nullptr || treeTrack_ < 0) return nullptr;
  QTreeWidgetItem* item = nullptr;
  for (int i = 0; i < session->childCount(); ++i) {
    if (KindOf(session->child(i)) == kDataTrack) item = session->child(i);
  }
  for (const QString& part : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
    QTreeWidgetItem* child = ChildNamed(item, part);
    if (child == nullptr) return item;
    item = child;
  }
  return item;
}

void CTreeView::BuildTree(bool announce) {
  QTreeWidgetItem* selection = nullptr;
  {
    // Clearing and refilling must not reach OnSelect, which would send hints about a half-built
    // tree. The inner scope ends the block before the final selection is made.
    QSignalBlocker block(tree_);
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    // clear() deletes the items, so pointers kept to them have to be dropped with it.
    dropTarget_ = nullptr;
    lastInserted_ = nullptr;
    treeTrack_ = -1;
    if (!imagesLoaded_) {
      tree_->setUpdatesEnabled(true);
      return;
    }
    QTreeWidgetItem* dataTrack = nullptr;
    const int sessions = zezGetNrSession();
    for (int s = 0; s < sessions; ++s) {
      _zezSessionProp_t session{};
      if (zezGetSessionProp(s, &session) != 0) continue;
      QTreeWidgetItem* root = InsertItem(nullptr, Text(IDS_TREE_SESSION), kSession);
      bool lastIsTree = false;
      for (int t = session.bFirstTrack; t < session.bLastTrack; ++t) {
        _zezTrackProp_t track{};
        char source[kSourceBuffer] = {};
        // The track structure holds only a pointer for the source name, so the buffer has to be
        // attached before the call, and its size is passed separately.
        track.lpszSource = source;
        if (zezGetTrackProp(t, &track, sizeof source) != 0) continue;
        // Ends up describing the last track read. If that is the tree track, its item is selected;
        // with an audio track after it, the session item is selected instead.
        lastIsTree = track.eSource == TS_TREE;
        if (lastIsTree) {
          // Must be set before FillFolders, which changes directory in the track with this index.
          treeTrack_ = t;
          dataTrack = InsertItem(root, RawText(IDS_TREE_INDEX_FILE), kDataTrack);
          root->setExpanded(true);
          FillFolders(dataTrack);
          dropTarget_ = dataTrack;
          selection = dataTrack;
          continue;
        }
        // kImage2 is the fallback for a source that neither test below names.
        int kind = kImage2;
        if (track.eSource == TS_WAV || track.eSource == TS_DECODED) kind = kAudio;
        if (track.eSource == TS_ISO_M1 || track.eSource == TS_IMG_M2F1) kind = kImage1;
        InsertItem(root, QFileInfo(QString::fromLocal8Bit(source)).fileName(), kind);
        dropTarget_ = root;
      }
      root->setExpanded(true);
      if (!lastIsTree) selection = root;
    }
    tree_->setUpdatesEnabled(true);
  }
  if (selection == nullptr) return;
  // An announced selection runs the currentItemChanged handler and so sends its hints and sets the
  // drop target. A silent one leaves that to the caller's own selection.
  if (announce) {
    tree_->setCurrentItem(selection);
  } else {
    QSignalBlocker block(tree_);
    tree_->setCurrentItem(selection);
  }
  if (KindOf(selection) == kDataTrack) tree_->setFocus();
}

// Works by changing the track's current directory to the folder and listing it, then doing the
// same for each subfolder. A folder without a usable path, or one that cannot be entered, stays
// without children. Afterwards the current directory is the last folder entered; OnSelect sets it
// again.
void CTreeView::FillFolders(QTreeWidgetItem* folder) {
  const QString path = ItemPath(folder);
  if (path.isEmpty() || vfsChangeDir(treeTrack_, path.toLocal8Bit().constData()) != 0) return;
  struct Child {
    QString name;
    bool local;
  };
  // The names are collected before descending, because each recursive call moves the current
  // directory that the listing reads.
  QList<Child> children;
  ForEachEntry(treeTrack_, [&children](const QString& name, const _vfsfinddata_t& data) {
    if (data.bFlags & kDirectoryFlag) children.append({name, data.bLocal != 0});
  });
  for (const Child& child : children) {
    // The child is inserted before its own folders are read, since ItemPath needs its parents to
    // build the path.
    FillFolders(InsertItem(folder, child.name, child.local ? kFolder : kMediumFolder));
  }
  folder->setExpanded(true);
}

// Translates a selection into the hint for what should be shown, and makes the selected item the
// drop target, so a drop that hits no item still has a destination.
void CTreeView::OnSelect(QTreeWidgetItem* item) {
  const int kind = KindOf(item);
  if (kind == kSession) {
    SendHint(HINT_SHOW_SESSION, item->text(0));
  } else if (IsTrackKind(kind)) {
    SendHint(HINT_SHOW_TRACK, TrackIndexOf(item));
  } else if (IsTreeKind(kind)) {
    const QString path = ItemPath(item);
    // The directory has to change before the hint goes out, because the hint carries only the
    // track index and not the path. If the path is empty or the change fails, the session is shown
    // instead.
    if (!path.isEmpty() && vfsChangeDir(treeTrack_, path.toLocal8Bit().constData()) == 0) {
      SendHint(HINT_SHOW_FOLDER, treeTrack_);
    } else {
      SendHint(HINT_SHOW_SESSION, item->text(0));
    }
  }
  SetDropTarget(item);
}

// The highlight is drawn and removed only while dragOver_ is true, so callers set that flag before
// the call and reset it after. Setting the same item again does nothing.
void CTreeView::SetDropTarget(QTreeWidgetItem* item) {
  if (dropTarget_ == item) return;
  // The drop target is drawn highlighted while files are dragged over the pane.
  if (dropTarget_ != nullptr && dragOver_) dropTarget_->setBackground(0, QBrush());
  dropTarget_ = item;
  if (dropTarget_ != nullptr && dragOver_)
    dropTarget_->setBackground(0, palette().highlight().color().lighter(160));
}

void CTreeView::OnUpdate(int hint, const QVariant& argument) {
  if (IsOwnHint(hint)) return;
  // BuildTree and clear() delete this item, so only cases that keep the tree may use it.
  QTreeWidgetItem* selected = tree_->currentItem();
  switch (hint) {
    case HINT_OPEN_INDEX:
      if (OpenIndexFile(Frame(), argument.toString()) == 0) {
        BuildTree();
        UpdateStatus();
      } else {
        tree_->clear();
        treeTrack_ = -1;
        dropTarget_ = nullptr;
      }
      break;
    case HINT_REBUILD:
      BuildTree();
      UpdateStatus();
      break;
    case HINT_CLEAR:
      tree_->clear();
      treeTrack_ = -1;
      dropTarget_ = nullptr;
      lastInserted_ = nullptr;
      break;
    case HINT_WRITE_ISO:
      WriteIsoImage(Frame(), treeTrack_);
      break;
    case HINT_DROPPED_FILES:
      DropFiles(argument.toStringList());
      break;
    case HINT_RENAMED: {
      // The argument is the old and new name joined by a backslash: "Docs\Texts" relabels the
      // child Docs as Texts. Any other number of parts leaves the labels alone.
      const QStringList names = argument.toString().split(QLatin1Char('\\'));
      if (names.size() == 2) {
        if (QTreeWidgetItem* child = ChildNamed(selected, names[0])) child->setText(0, names[1]);
      }
      UpdateStatus();
      break;
    }
    case HINT_DELETE_FOLDER: {
      const QByteArray name = argument.toString().toLocal8Bit();
      // The item goes only after the layout has deleted the folder, so a failed deletion keeps it
      // in the tree.
      if (vfsDeleteTree(treeTrack_, name.constData()) == 0) {
        QSignalBlocker block(tree_);
        delete ChildNamed(selected, argument.toString());
      }
      UpdateStatus();
      MarkModified();
      break;
    }
    case HINT_TRACK_PROPERTIES:
      TrackSheet(argument.toInt());
      break;
    case HINT_FOLDER_MADE:
      if (selected != nullptr) {
        lastInserted_ = InsertItem(selected, argument.toString(), kFolder);
        selected->setExpanded(true);
      }
      UpdateStatus();
      MarkModified();
      break;
    case HINT_TRACK_DELETED: {
      // Removes just the item; no layout call is made here. The block keeps the removal from
      // sending selection hints.
      QSignalBlocker block(tree_);
      delete ChildNamed(selected, argument.toString());
      break;
    }
    case HINT_OPEN_FOLDER:
      // Signals stay on here, so the new selection passes through OnSelect, which enters the
      // folder and sends HINT_SHOW_FOLDER.
      if (QTreeWidgetItem* child = ChildNamed(selected, argument.toString()))
        tree_->setCurrentItem(child);
      break;
    case HINT_REFRESH_STATUS:
      UpdateStatus();
      break;
    case HINT_SESSION_PROPERTIES:
      SessionSheet();
      MarkModified();
      break;
    default:
      break;
  }
  Frame().UpdateCommandUI();
}

void CTreeView::Properties() {
  QTreeWidgetItem* item = tree_->currentItem();
  const int kind = KindOf(item);
  if (kind == kSession) {
    SessionSheet();
  } else if (IsTrackKind(kind)) {
    TrackSheet(TrackIndexOf(item));
  } else if (kind == kDataTrack) {
    DataTrackSheet(treeTrack_);
  } else if (IsFolderKind(kind)) {
    // A folder's sheet is asked for by hint rather than opened here. "." is the usual name of the
    // current directory, which OnSelect has set to the selected folder.
    SendHint(HINT_FOLDER_PROPERTIES, QStringLiteral("."));
  }
  MarkModified();
}

// False means the id is not one of this pane's. ID_CDR_PROPERTIES opens the session sheet whatever
// is selected, while ID_PROPERTIES goes by the selected kind.
bool CTreeView::OnCommand(int id) {
  switch (id) {
    case ID_EDIT_DELETE:
      DeleteSelected();
      return true;
    case ID_EDIT_RENAME:
      StartLabelEdit();
      return true;
    case ID_EDIT_NEW_DIRECTORY:
      NewDirectory();
      return true;
    case ID_PROPERTIES:
      Properties();
      return true;
    case ID_CDR_PROPERTIES:
      SessionSheet();
      MarkModified();
      return true;
    case ID_WRITE_ISO:
      WriteIsoImage(Frame(), treeTrack_);
      return true;
    default:
      return false;
  }
}

// Answers for the same ids as OnCommand, so an id added to one belongs in the other. Apart from
// Write ISO Image, which the frame decides, each command also needs an idle engine.
bool CTreeView::OnUpdateCommand(int id, CmdUI& ui) {
  const bool idle = !EngineBusy();
  const int kind = SelectedKind();
  switch (id) {
    case ID_EDIT_DELETE:
      ui.enabled = idle && (IsTrackKind(kind) || IsFolderKind(kind));
      return true;
    case ID_EDIT_RENAME:
      ui.enabled = idle && IsFolderKind(kind);
      return true;
    case ID_EDIT_NEW_DIRECTORY:
      ui.enabled = idle && IsTreeKind(kind) && FolderDepthAllowsNewFolder(treeTrack_);
      return true;
    case ID_PROPERTIES:
      ui.enabled = idle && kind != 0;
      return true;
    case ID_CDR_PROPERTIES:
      ui.enabled = idle;
      return true;
    case ID_WRITE_ISO:
      ui.enabled = Frame().CanWriteIsoImage();
      return true;
    default:
      return false;
  }
}

// Goes by the selected item, not the mouse position, so the caller selects first. The menu has
// this pane as its Qt parent and is deleted with it at the latest.
QMenu* CTreeView::CreateContextMenu() {
  const int kind = SelectedKind();
  QList<int> entries;
  QString name;
  if (kind == kSession) {
    if (SessionLocked() && dropTarget_ == SessionItem()) return nullptr;
    name = QStringLiteral("SessionPopup");
    entries = {ID_PROPERTIES, 0, ID_EDIT_ADD_FILES, ID_EDIT_PASTE};
  } else if (IsTrackKind(kind)) {
    name = QStringLiteral("TrackPopup");
    entries = {ID_EDIT_DELETE, 0, ID_PROPERTIES};
  } else if (kind == kDataTrack) {
    name = QStringLiteral("CdromTrackPopup");
    entries = {ID_WRITE_ISO,       ID_EDIT_NEW_DIRECTORY, 0, ID_PROPERTIES, 0, ID_EDIT_ADD_FILES,
               ID_EDIT_ADD_FOLDER, ID_EDIT_PASTE};
  } else if (IsFolderKind(kind)) {
    name = QStringLiteral("DirectoryPopup");
    entries = {ID_EDIT_DELETE,    ID_EDIT_RENAME,     ID_EDIT_NEW_DIRECTORY, 0, ID_PROPERTIES, 0,
               ID_EDIT_ADD_FILES, ID_EDIT_ADD_FOLDER, ID_EDIT_PASTE};
  } else {
    return nullptr;
  }
  // The entries are the frame's actions, evaluated with this pane active.
  Frame().SetActivePane(this);
  Frame().UpdateCommandUI();
  auto* menu = new QMenu(this);
  menu->setObjectName(name);
  AddCommands(*menu, entries);
  return menu;
}

bool CTreeView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_ && event->type() == QEvent::FocusOut && dragOver_) {
    // The target is cleared while dragOver_ is still true; in the other order SetDropTarget would
    // leave the highlight painted.
    SetDropTarget(nullptr);
    dragOver_ = false;
  }
  if (watched == tree_->viewport()) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Enter and move events both derive from QDropEvent, so one cast serves the two cases.
        auto* drag = static_cast<QDropEvent*>(event);
        if (LocalPaths(drag->mimeData()).isEmpty()) return false;
        // The item under the cursor becomes the drop target.
        QTreeWidgetItem* under = tree_->itemAt(drag->position().toPoint());
        if (under != nullptr) {
          dragOver_ = true;
          if (dropTarget_ != nullptr) dropTarget_->setBackground(0, QBrush());
          // Resetting the target gets past the early return in SetDropTarget. When a drag first
          // enters over the selected item, that item is already the target and would otherwise
          // stay unpainted.
          dropTarget_ = nullptr;
          SetDropTarget(under);
        }
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = LocalPaths(drop->mimeData());
        if (paths.isEmpty()) return false;
        if (QTreeWidgetItem* under = tree_->itemAt(drop->position().toPoint()))
          SetDropTarget(under);
        // The highlight and the flag are cleared while the target is still known to exist, before
        // DropFiles works on the tree.
        if (dropTarget_ != nullptr) dropTarget_->setBackground(0, QBrush());
        dragOver_ = false;
        drop->acceptProposedAction();
        DropFiles(paths);
        return true;
      }
      case QEvent::ContextMenu: {
        auto* click = static_cast<QContextMenuEvent*>(event);
        // The item under the cursor is selected first.
        if (QTreeWidgetItem* under = tree_->itemAt(click->pos())) tree_->setCurrentItem(under);
        // The menu is made after the selection has moved. A click on a locked session gets the
        // menu of the item the selection was returned to.
        PopUp(CreateContextMenu(), click->globalPos());
        return true;
      }
      default:
        break;
    }
  }
  return CPaneView::eventFilter(watched, event);
}
