// CListView: the views, the four forms, update hints, commands and context menus (see
// list_view.h).
#include "list_view.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <dwhost/platform.h>
#include <dwlayout.h>

#include "frame/command_ids.h"
#include "frame/engine_state.h"
#include "frame/main_frame.h"
#include "frame/zez_doc.h"
#include "panes/item_sheets.h"
#include "panes/label_delegate.h"
#include "panes/tree_view.h"
#include "res/icons.h"
#include "res/string_table.h"

using namespace dwgui;

// Shows one item model through two stacked controls, a details tree and an icon list, and turns
// what reaches them into actions on the pane. Hints from the document arrive in OnUpdate, which
// sets scheme_, treeTrack_ and entries_ and has the rows shown again. Commands arrive in
// OnCommand, while OnUpdateCommand decides from the engine, the selection and the tree pane
// whether they are enabled. Drops and context menus come in through eventFilter on the viewports.
// Selected row numbers index entries_ directly, so the list and the model must stay in the same
// order.
CListView::CListView(CMainFrame& frame, CZezDoc& doc, QWidget* parent)
    : CPaneView(frame, doc, parent) {
  setObjectName(QStringLiteral("listPane"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  model_ = new QStandardItemModel(this);
  smallIcons_ = ListImageList(16);
  largeIcons_ = ListImageList(32);

  details_ = new QTreeView;
  details_->setObjectName(QStringLiteral("listControl"));
  details_->setModel(model_);
  details_->setRootIsDecorated(false);
  details_->setUniformRowHeights(true);
  details_->setItemsExpandable(false);
  details_->setAllColumnsShowFocus(true);
  details_->setIconSize(QSize(16, 16));
  details_->header()->setSectionsClickable(true);
  details_->header()->setSortIndicatorShown(false);
  details_->header()->setStretchLastSection(true);
  // The clicked column number is used as the sort key, the same numbering OnCommand derives from
  // the Arrange Icons ids.
  connect(details_->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { Sort(column); });

  icons_ = new QListView;
  icons_->setObjectName(QStringLiteral("iconControl"));
  icons_->setModel(model_);
  // Both controls share one selection, so SelectedRows need not care which form is showing. This
  // must follow both setModel calls: setModel gives a view a new selection model, which would undo
  // the sharing.
  icons_->setSelectionModel(details_->selectionModel());
  icons_->setResizeMode(QListView::Adjust);
  icons_->setMovement(QListView::Static);

  delegate_ = new CLabelDelegate(this);
  // The function itself is stored, not its result, so the limit can follow a later change of the
  // naming standard.
  delegate_->maxLength = &CPaneView::LabelLimit;
  delegate_->commit = [this](const QModelIndex& index, const QString& text) {
    EndLabelEdit(index.row(), text);
  };
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(details_), static_cast<QAbstractItemView*>(icons_)}) {
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    view->setItemDelegateForColumn(0, delegate_);
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    // Drag, drop and context menu events of a scroll area are delivered to its viewport, so the
    // filter sits there and not on the view. eventFilter compares against these same two
    // viewports.
    view->viewport()->installEventFilter(this);
    view->setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(view, &QAbstractItemView::doubleClicked, this, [this] {
      const QList<int> rows = SelectedRows();
      // The scheme test has to come with the kind test: kind starts at 0 in an Entry, which also
      // means folder, so a track row could otherwise pass for a folder.
      if (scheme_ == kFolder && !rows.isEmpty() && entries_[rows.first()].kind == 0) {
        SendHint(HINT_OPEN_FOLDER, entries_[rows.first()].name);
      }
    });
  }
  // One connection serves both controls because they share this selection model. Delete, Rename,
  // Properties and the move commands depend on the selection, so their state is worked out again
  // on each change.
  connect(details_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { Frame().UpdateCommandUI(); });

  stack_ = new QStackedWidget;
  stack_->addWidget(details_);
  stack_->addWidget(icons_);
  layout->addWidget(stack_);
  SetupColumns(kFolder);
  // Comes last because SetForm uses stack_ and both controls and shows the entries, which at this
  // point are still an empty list.
  SetForm(ID_VIEW_DETAILS);
}

QAbstractItemView* CListView::ActiveView() const {
  return form_ == ID_VIEW_DETAILS ? static_cast<QAbstractItemView*>(details_)
                                  : static_cast<QAbstractItemView*>(icons_);
}

void CListView::SetForm(int commandId) {
  // Relies on the four form ids being consecutive, 32780 to 32783. Any other id leaves the present
  // form untouched.
  if (commandId < ID_VIEW_LARGE_ICONS || commandId > ID_VIEW_DETAILS) return;
  form_ = commandId;
  switch (commandId) {
    case ID_VIEW_LARGE_ICONS:
      icons_->setViewMode(QListView::IconMode);
      icons_->setFlow(QListView::LeftToRight);
      icons_->setWrapping(true);
      icons_->setIconSize(QSize(32, 32));
      icons_->setGridSize(QSize(104, 72));
      icons_->setTextElideMode(Qt::ElideMiddle);
      icons_->setWordWrap(true);
      icons_->setSpacing(0);
      break;
    case ID_VIEW_SMALL_ICONS:
      icons_->setViewMode(QListView::ListMode);
      icons_->setFlow(QListView::LeftToRight);
      icons_->setWrapping(true);
      icons_->setIconSize(QSize(16, 16));
      icons_->setGridSize(QSize(150, 20));
      // Word wrap is switched off explicitly because the same control may still have it on from
      // the large icon form.
      icons_->setWordWrap(false);
      break;
    case ID_VIEW_LIST:
      icons_->setViewMode(QListView::ListMode);
      // The flow is what separates this form from small icons: both use 16-pixel icons in a 150 by
      // 20 grid, but here the items run down a column before the next column begins.
      icons_->setFlow(QListView::TopToBottom);
      icons_->setWrapping(true);
      icons_->setIconSize(QSize(16, 16));
      icons_->setGridSize(QSize(150, 20));
      icons_->setWordWrap(false);
      break;
    default:
      break;
  }
  // Read before the switch, since the control being left is hidden by it and loses the focus. The
  // focus is then handed to the new control, so keyboard work continues in the list.
  const bool wasFocused = stack_->currentWidget() != nullptr && stack_->currentWidget()->hasFocus();
  stack_->setCurrentWidget(commandId == ID_VIEW_DETAILS ? static_cast<QWidget*>(details_) : icons_);
  ShowEntries();  // the icons follow the form's size
  if (wasFocused) stack_->currentWidget()->setFocus();
  // Outside the Windows 95 family the icon forms sort by size.
  if ((commandId == ID_VIEW_LARGE_ICONS || commandId == ID_VIEW_SMALL_ICONS) &&
      dwhost::PlatformKind() != dwhost::kPlatformWin95) {
    // Key 1 is the column after the name. The constructor does not get here, as it starts with the
    // details form.
    Sort(1);
  }
}

void CListView::OnUpdate(int hint, const QVariant& argument) {
  // This return comes before the disarming below, so a hint this pane sends itself neither refills
  // the list nor cancels a pending move.
  if (IsOwnHint(hint)) return;
  moveArmed_ = false;  // any hint disarms a pending move
  switch (hint) {
    case HINT_CLEAR:
      entries_.clear();
      ShowEntries();
      break;
    case HINT_SHOW_SESSION:
      FillTracks();
      break;
    case HINT_SHOW_TRACK:
      // Unlike HINT_CLEAR, which keeps the scheme, this marks the pane as having nothing to list:
      // CreateContextMenu then returns no menu and the Arrange commands are disabled.
      scheme_ = kCleared;
      entries_.clear();
      ShowEntries();
      break;
    case HINT_SHOW_FOLDER:
      // Stored before filling because it names the tree track whose current folder is listed. The
      // folder properties and the depth rule of New Directory use it later as well.
      treeTrack_ = argument.toInt();
      FillFolder();
      break;
    case HINT_NEW_FOLDER:
      NewFolder();
      break;
    case HINT_FOLDER_PROPERTIES:
      if (scheme_ == kFolder && treeTrack_ >= 0) {
        // The list is read again only when the sheet returns true; otherwise the rows stay as they
        // are.
        if (FileSheet(treeTrack_, argument.toString())) Refill();
      }
      break;
    default:
      break;
  }
}

void CListView::OnPositionFormChanged() { Refill(); }

bool CListView::OnCommand(int id) {
  switch (id) {
    case ID_EDIT_DELETE:
      DeleteSelected();
      return true;
    case ID_EDIT_RENAME: {
      const QList<int> rows = SelectedRows();
      // With several rows selected, the first one in SelectedRows is edited. With none, the
      // command still counts as handled.
      if (!rows.isEmpty()) StartLabelEdit(rows.first());
      return true;
    }
    case ID_EDIT_NEW_DIRECTORY:
      NewFolder();
      return true;
    case ID_PROPERTIES:
      Properties();
      return true;
    case ID_CDR_PROPERTIES:
      SendHint(HINT_SESSION_PROPERTIES);
      return true;
    case ID_MOVE:
      ArmMove();
      return true;
    case ID_PUT_AFTER:
      Put(true);
      return true;
    case ID_PUT_BEFORE:
      Put(false);
      return true;
    default:
      if (id >= ID_ARRANGE_FIRST && id <= ID_ARRANGE_LAST) {
        // The distance from the first id is the sort key, so ID_ARRANGE_FIRST + 2 sorts by key 2,
        // just as a click on column 2 does.
        Sort(id - ID_ARRANGE_FIRST);
        return true;
      }
      return false;
  }
}

bool CListView::OnUpdateCommand(int id, CmdUI& ui) {
  const bool idle = !EngineBusy();
  const bool selected = !SelectedRows().isEmpty();
  // Without a tree pane the kind is 0, the value CTreeView uses for no item.
  const int treeKind = Frame().TreePane() != nullptr ? Frame().TreePane()->SelectedKind() : 0;
  const bool treeIsData = treeKind == CTreeView::kDataTrack || treeKind == CTreeView::kFolder ||
                          treeKind == CTreeView::kMediumFolder;
  switch (id) {
    case ID_EDIT_DELETE:
      ui.enabled = idle && selected;
      return true;
    case ID_EDIT_RENAME:
      ui.enabled = idle && selected && treeIsData;
      return true;
    case ID_EDIT_NEW_DIRECTORY:
      // Beyond a data track or folder in the tree, the depth rule must agree: under ISO 9660 a
      // current folder at level 7 still takes a new folder, one at level 8 does not.
      ui.enabled = idle && treeIsData && FolderDepthAllowsNewFolder(treeTrack_);
      return true;
    case ID_PROPERTIES:
      ui.enabled = idle && selected;
      return true;
    case ID_CDR_PROPERTIES:
      ui.enabled = idle;
      return true;
    case ID_MOVE:
      ui.enabled = idle && MoveAllowed();
      return true;
    case ID_PUT_AFTER:
    case ID_PUT_BEFORE:
      ui.enabled = idle && PutAllowed();
      return true;
    default:
      if (id >= ID_ARRANGE_FIRST && id <= ID_ARRANGE_LAST) {
        ui.enabled = scheme_ != kCleared;
        return true;
      }
      return false;
  }
}

QMenu* CListView::CreateContextMenu() {
  if (scheme_ == kCleared) return nullptr;
  // The menu borrows the frame's shared actions, so this pane is made active and their state
  // updated first. Otherwise they could show the enabled state of the other pane and be routed
  // there.
  Frame().SetActivePane(this);
  Frame().UpdateCommandUI();
  // The pane is the parent, but PopUp deletes the menu as soon as it closes. Other callers have to
  // delete it themselves or leave it to the pane.
  auto* menu = new QMenu(this);
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty()) {
    menu->setObjectName(scheme_ == kTracks ? QStringLiteral("SessionPopup")
                                           : QStringLiteral("DirPopup"));
    AddCommands(*menu,
                {ID_VIEW_LARGE_ICONS, ID_VIEW_SMALL_ICONS, ID_VIEW_LIST, ID_VIEW_DETAILS, 0});
    QMenu* arrange = menu->addMenu(Text(IDS_ARRANGE_ICONS));
    arrange->setObjectName(QStringLiteral("arrangeIcons"));
    struct Arrange {
      int id;
      int text;
    };
    // The same id means a different column in each scheme: 32804 is the mode for tracks and the
    // type in a folder. The order here must therefore match the column order of the scheme.
    const QList<Arrange> entries = scheme_ == kTracks
                                       ? QList<Arrange>{{32802, IDS_ARRANGE_NAME},
                                                        {32803, IDS_ARRANGE_SIZE},
                                                        {32804, IDS_ARRANGE_MODE},
                                                        {32805, IDS_ARRANGE_POSITION}}
                                       : QList<Arrange>{{32802, IDS_ARRANGE_NAME},
                                                        {32803, IDS_ARRANGE_SIZE},
                                                        {32804, IDS_ARRANGE_TYPE},
                                                        {32805, IDS_ARRANGE_DATE},
                                                        {32806, IDS_ARRANGE_POSITION}};
    for (const Arrange& a : entries) {
      QAction* action = arrange->addAction(Text(a.text));
      action->setData(a.id);
      const int id = a.id;
      // These entries are made here rather than taken from the frame's actions, so they are sent
      // through RouteCommand and return to OnCommand like other commands.
      connect(action, &QAction::triggered, this, [this, id] { Frame().RouteCommand(id); });
    }
    if (scheme_ == kFolder) {
      AddCommands(*menu, {0, ID_EDIT_NEW_DIRECTORY});
    }
    // Into what the pane shows: the tree's selection.
    AddCommands(*menu, {0, ID_EDIT_ADD_FILES, ID_EDIT_ADD_FOLDER, ID_EDIT_PASTE});
  } else if (moveArmed_ && rows.size() == 1) {
    menu->setObjectName(QStringLiteral("ItemToPut"));
    AddCommands(*menu,
                {ID_PUT_BEFORE, ID_PUT_AFTER, 0, ID_EDIT_DELETE, ID_EDIT_RENAME, 0, ID_PROPERTIES});
  } else {
    menu->setObjectName(QStringLiteral("ItemToMove"));
    AddCommands(*menu, {ID_MOVE, 0, ID_EDIT_DELETE, ID_EDIT_RENAME, 0, ID_PROPERTIES});
  }
  return menu;
}

bool CListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == details_->viewport() || watched == icons_->viewport()) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // Returning false leaves a drag without local files to the view's own handling. The cast
        // is valid for both events, as Qt derives them from QDropEvent.
        if (LocalPaths(drag->mimeData()).isEmpty()) return false;
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = LocalPaths(drop->mimeData());
        if (paths.isEmpty()) return false;
        drop->acceptProposedAction();
        SendHint(HINT_DROPPED_FILES, paths);  // the tree pane adds them
        return true;
      }
      case QEvent::ContextMenu: {
        auto* click = static_cast<QContextMenuEvent*>(event);
        // A click beside the items clears the selection, as the old control did.
        if (!ActiveView()->indexAt(click->pos()).isValid()) ActiveView()->clearSelection();
        // Built after the selection was adjusted, because the menu is chosen by the selected rows.
        // In the cleared scheme there is no menu, and the event is consumed all the same.
        PopUp(CreateContextMenu(), click->globalPos());
        return true;
      }
      default:
        break;
    }
  }
  return CPaneView::eventFilter(watched, event);
}
