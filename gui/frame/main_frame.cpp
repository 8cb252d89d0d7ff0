// CMainFrame (see main_frame.h).
#include "main_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <dwdrive.h>
#include <dwhost/platform.h>
#include <dwhost/ui.h>
#include <dwlayout.h>

#include "app/drive_names.h"
#include "app/help.h"
#include "app/modal_host.h"
#include "app/qt_host.h"
#include "app/zez_app.h"
#include "frame/add_commands.h"
#include "frame/capacity_bar.h"
#include "frame/command_ids.h"
#include "frame/dialog_seams.h"
#include "frame/document_actions.h"
#include "frame/engine_state.h"
#include "dwjobs/layout_status.h"
#include "frame/zez_doc.h"
#include "res/drive_strings.h"
#include "panes/list_view.h"
#include "panes/tree_view.h"
#include "res/app_icons.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

// Wide enough for a session label and folder names such as "2024 Summer holiday"; the pane
// grows further to fit its names until the user moves the divider.
constexpr int kTreePaneWidth = 200;
constexpr int kListPaneWidth = 300;
constexpr int kPane1Width = 150;
constexpr int kPane2Width = 250;
// The product field is read by this length, not up to a terminating zero.
constexpr int kProductIdLength = 16;

// The tool bar: command ids, 0 for a gap.
// clang-format off
constexpr int kToolBarButtons[] = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0,
    ID_EDIT_ADD_FILES, ID_EDIT_ADD_FOLDER, 0,
    ID_WRITE_CDR, ID_READ_CDR, ID_WRITE_ISO, ID_SELECT_DRIVE, 0,
    ID_APP_ABOUT, ID_HELP_INDEX, ID_CONTEXT_HELP};
// clang-format on

// The menus: a popup title and its entries (0 for a separator, -1 for the recent files).
struct MenuSpec {
  int title;
  std::vector<int> entries;
};

// CreateActions and CreateMenus both walk this table, so an id added here gets its action and its
// menu place together. The list is built on the first call and then shared.
const std::vector<MenuSpec>& Menus() {
  static const std::vector<MenuSpec> menus = {
      {IDS_MENU_FILE,
       {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, 0, ID_WRITE_ISO, 0, -1,
        ID_APP_EXIT}},
      {IDS_MENU_EDIT,
       {ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_EDIT_ADD_FILES, ID_EDIT_ADD_FOLDER, ID_EDIT_PASTE, 0,
        ID_EDIT_DELETE, ID_EDIT_RENAME, ID_EDIT_NEW_DIRECTORY, 0, ID_TARGET_SIZE,
        ID_CDR_PROPERTIES}},
      {IDS_MENU_VIEW,
       {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, 0, ID_VIEW_LARGE_ICONS, ID_VIEW_SMALL_ICONS,
        ID_VIEW_LIST, ID_VIEW_DETAILS, 0, ID_VIEW_OPTIONS}},
      {IDS_MENU_TOOLS, {ID_VERIFY_SOURCE, ID_LAUNCH_OPTIONS, 0, ID_VIRTUAL_RECORDER}},
      // One command a line, so that a new entry is one added line.
      // clang-format off
      {IDS_MENU_CDR, {
          ID_READ_CDR,
          ID_WRITE_CDR,
          ID_CLOSE_CDR,
          ID_BLANK_CDRW,
          ID_EJECT,
          ID_CLOSE_TRAY,
          0,
          ID_SELECT_DRIVE,
          ID_ABOUT_CDR,
      }},
      // clang-format on
      {IDS_MENU_HELP, {ID_HELP_INDEX, ID_HELP_TIPS, 0, ID_APP_ABOUT}},
  };
  return menus;
}

// Commands that have an action of their own besides the menu entries.
constexpr int kExtraCommands[] = {
    ID_PROPERTIES, ID_MOVE, ID_PUT_AFTER, ID_PUT_BEFORE, ID_CONTEXT_HELP, ID_HELP, ID_NEXT_PANE,
    ID_PREV_PANE,  32802,   32803,        32804,         32805,           32806};

// This is a range test, so the ids of the small icon and list forms must stay between those of
// large icons and details.
bool IsFormCommand(int id) { return id >= ID_VIEW_LARGE_ICONS && id <= ID_VIEW_DETAILS; }

}  // namespace

CMainFrame::CMainFrame(CZezApp& app, CZezDoc& doc) : app_(app), doc_(doc) {
  setObjectName(QStringLiteral("mainFrame"));
  setWindowIcon(ProgramIcon());
  window_ = std::make_unique<QtWindow>([this](UINT msg, WPARAM, LPARAM) -> std::intptr_t {
    if (msg == WM_UPDATESTATUS) UpdateStatus();
    return 0;
  });
  connect(&doc_, &CZezDoc::TitleChanged, this, &CMainFrame::UpdateTitle);
  // Paste follows what a file manager copies, also while no menu is open.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
          &CMainFrame::UpdateCommandUI);
  // The focused widget is usually a child inside a pane, so the loop climbs the parents until it
  // meets one. When the focus leaves the program, now is null, the loop does not run and the last
  // pane stays active, so commands still have their target afterwards.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    for (QWidget* w = now; w != nullptr; w = w->parentWidget()) {
      if (w == tree_ || w == list_) {
        SetActivePane(static_cast<CPaneView*>(w));
        break;
      }
    }
  });
}

// The drive interface is closed only when a drive is selected at the end.
CMainFrame::~CMainFrame() {
  if (driveSelected_) ctrlClose();
}

void* CMainFrame::Handle() const { return window_->Handle(); }

// Packs the address one byte each, with the low byte fixed at 0xFF: host 1, target 2, lun 0 gives
// 0x010200FF. SelectDrive unpacks the upper three bytes with the same shifts, so the two must
// change together.
uint32_t CMainFrame::DriveId() const {
  return (static_cast<uint32_t>(host_) << 24) | (static_cast<uint32_t>(target_) << 16) |
         (static_cast<uint32_t>(lun_) << 8) | 0xFFu;
}

// The order matters. The panes come first because the availability rules read the list pane's
// form, and the actions come before the menus and the tool bar that place them. The window is
// shown before the drive is looked for, so a warning from InitDrive appears over a visible frame.
bool CMainFrame::Create() {
  // Client area: the splitter with the tree pane (active) and the list pane.
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName(QStringLiteral("splitter"));
  tree_ = new CTreeView(*this, doc_);
  list_ = new CListView(*this, doc_);
  splitter_->addWidget(tree_);
  splitter_->addWidget(list_);
  splitter_->setSizes({kTreePaneWidth, kListPaneWidth});
  splitter_->setStretchFactor(1, 1);
  connect(splitter_, &QSplitter::splitterMoved, this, [this] { treeWidthChosen_ = true; });
  // The capacity bar under the panes.
  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(splitter_, 1);
  capacity_ = new CCapacityBar(client);
  column->addWidget(capacity_);
  setCentralWidget(client);
  active_ = tree_;
  for (CPaneView* pane : {static_cast<CPaneView*>(tree_), static_cast<CPaneView*>(list_)}) {
    connect(&doc_, &CZezDoc::Update, pane, &CPaneView::OnUpdate);
  }

  CreateActions();
  CreateMenus();
  if (!CreateToolBar() || !CreateStatusBar()) return false;
  // The TitleChanged connection brings later changes only, so the first title is set by hand.
  UpdateTitle(doc_.Title());
  PlaceWindow();
  show();
  SetDialogParent(this);
  tree_->setFocus();
  InitDrive();
  UpdateCommandUI();
  return true;
}

void CMainFrame::PlaceWindow() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
  if (area.width() > 640) {
    setGeometry(area.left() + (area.width() - 640) / 2, area.top() + (area.height() - 480) / 2, 640,
                360);
  } else {
    // On a screen no wider than 640 the window takes the full width and three quarters of the
    // height: 640 by 480 gives a window of 640 by 360.
    setGeometry(area.left(), area.top(), area.width(), area.height() * 3 / 4);
  }
}

// Makes one action for each command id and keeps it in actions_, where the menus, the tool bar and
// UpdateCommandUI look it up. A triggered action only passes its id to RouteCommand, so menu,
// button and key take the same path.
void CMainFrame::CreateActions() {
  std::vector<int> ids;
  for (const MenuSpec& menu : Menus()) {
    for (int id : menu.entries) {
      // Separators (0) and the place of the recent files (-1) are not commands.
      if (id > 0) ids.push_back(id);
    }
  }
  ids.insert(ids.end(), std::begin(kExtraCommands), std::end(kExtraCommands));
  for (int id : ids) {
    // An id may stand in more than one list; a second action with the same key would make the
    // shortcut ambiguous in Qt.
    if (actions_.contains(id)) continue;
    QString text = MenuText(id);
    QString shortcut;
    // A menu text may carry its key after a tab, as in "Name\tCtrl+N". The part after the tab
    // becomes the shortcut and the part before it the label.
    const int tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
      shortcut = text.mid(tab + 1);
      text = text.left(tab);
    }
    auto* action = new QAction(CommandIcon(id), text.isEmpty() ? TextField(id, 1) : text, this);
    action->setObjectName(QStringLiteral("action%1").arg(id));
    action->setData(id);
    action->setStatusTip(TextField(id, 0));
    action->setToolTip(TextField(id, 1));
    action->setWhatsThis(TextField(id, 0));
    if (!shortcut.isEmpty()) action->setShortcut(QKeySequence(shortcut));
    if (IsFormCommand(id) || id == ID_VIEW_TOOLBAR || id == ID_VIEW_STATUS_BAR)
      action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
    addAction(action);  // accelerators work without the menu
    actions_.insert(id, action);
  }
  // Accelerators of table 128 that have no menu entry.
  actions_[ID_HELP]->setShortcut(QKeySequence(Qt::Key_F1));
  actions_[ID_CONTEXT_HELP]->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
  actions_[ID_NEXT_PANE]->setShortcut(QKeySequence(Qt::Key_F6));
  actions_[ID_PREV_PANE]->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
  // The keys of today's programs beside the menu's own.
  actions_[ID_PROPERTIES]->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
  actions_[ID_APP_EXIT]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Setting the list replaces a key taken from the menu text, so both keys have to be named here.
  actions_[ID_EDIT_REDO]->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  actions_[ID_EDIT_PASTE]->setShortcuts(QKeySequence::Paste);
  // The recent-file actions start hidden and without text; SetRecentFiles fills them. They are
  // made here because CreateMenus places them in the File menu.
  for (int i = 0; i < 4; ++i) {
    const int id = ID_FILE_MRU_FIRST + i;
    auto* action = new QAction(this);
    action->setObjectName(QStringLiteral("action%1").arg(id));
    action->setData(id);
    action->setStatusTip(Text(IDS_RECENT_FILE_PROMPT));
    action->setVisible(false);
    connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
    actions_.insert(id, action);
    recentActions_.append(action);
  }
}

// Needs the finished actions_ and recentActions_. Looking up an id that has no action would add a
// null entry to the hash, so each id in the menu table must have passed through CreateActions.
void CMainFrame::CreateMenus() {
  for (const MenuSpec& spec : Menus()) {
    QMenu* menu = menuBar()->addMenu(Text(spec.title));
    menu->setObjectName(QStringLiteral("menu%1").arg(spec.title));
    for (int id : spec.entries) {
      if (id == 0) {
        menu->addSeparator();
      } else if (id == -1) {
        for (QAction* recent : recentActions_) menu->addAction(recent);
        menu->addSeparator();
      } else {
        menu->addAction(actions_[id]);
      }
    }
    // The rules are asked again as a menu opens, because engine state such as a running operation
    // can change without a signal to the frame.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
  }
}

bool CMainFrame::CreateToolBar() {
  toolBar_ = addToolBar(QString());
  if (toolBar_ == nullptr) return false;
  toolBar_->setObjectName(QStringLiteral("toolBar"));
  toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
  toolBar_->setMovable(true);
  toolBar_->setIconSize(QSize(20, 20));
  // These ids must also stand in the menu table or in kExtraCommands, since the buttons reuse the
  // actions made from those.
  for (int id : kToolBarButtons) {
    if (id == 0) {
      toolBar_->addSeparator();
    } else {
      toolBar_->addAction(actions_[id]);
    }
  }
  return true;
}

bool CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  if (bar == nullptr) return false;
  bar->setObjectName(QStringLiteral("statusBar"));
  // Arial at the bar's own size: six sevenths of it (the old program's rule) is too small to
  // read on a screen at scale 1.
  QFont font(QStringLiteral("Arial"));
  // A font set in pixels reports a point size of -1; the lower bound of 7 covers that case too.
  font.setPointSizeF(std::max(bar->font().pointSizeF(), 7.0));
  const int widths[3] = {0, kPane1Width, kPane2Width};
  const QString initial[3] = {QString(), Text(IDS_PANE1_INITIAL), Text(IDS_PANE2_INITIAL)};
  for (int i = 0; i < 3; ++i) {
    panes_[i] = new QLabel(initial[i]);
    panes_[i]->setObjectName(QStringLiteral("pane%1").arg(i));
    panes_[i]->setFont(font);
    panes_[i]->setFrameShape(QFrame::Panel);
    panes_[i]->setFrameShadow(QFrame::Sunken);
    panes_[i]->setContentsMargins(3, 0, 3, 0);
    // Width 0 marks pane 0, which has no fixed width and takes the space that the other two leave.
    if (widths[i] > 0) panes_[i]->setFixedWidth(widths[i]);
    panes_[i]->setMinimumHeight(QFontMetrics(font).height() + 6);
  }
  // Qt hides ordinary status bar widgets while a temporary message such as a command's status tip
  // is shown. Panes 1 and 2 are permanent widgets and stay visible beside it.
  bar->addWidget(panes_[0], 1);
  bar->addPermanentWidget(panes_[1]);
  bar->addPermanentWidget(panes_[2]);
  return true;
}

QString CMainFrame::PaneText(int pane) const {
  return pane >= 0 && pane < 3 && panes_[pane] ? panes_[pane]->text() : QString();
}

void CMainFrame::SetPaneText(int pane, const QString& text) {
  if (pane < 0 || pane >= 3 || !panes_[pane]) return;
  QLabel* label = panes_[pane];
  label->setText(text);
  // The fixed panes keep their widths unless a text is wider in the bar's font: then the pane
  // grows to show it whole ("CD-ROM/XA [Mode 2 Form 2]", large block counts).
  const int widths[3] = {0, kPane1Width, kPane2Width};
  // The width is worked out anew for each text, so a pane also shrinks back. With a frame of 1, a
  // text 160 wide in pane 1 needs 160 + 6 + 2 + 4 = 172 and the pane grows to 172; a text 100 wide
  // needs 112 and the pane returns to 150.
  if (widths[pane] > 0) {
    const QMargins m = label->contentsMargins();
    const int needed = label->fontMetrics().horizontalAdvance(text) + m.left() + m.right() +
                       2 * label->frameWidth() + 4;
    label->setFixedWidth(std::max(widths[pane], needed));
  }
}

// The bar and its figures are children of pane 0 laid over its text, which is still there when
// they go. The frame can delete them at the next Create call, so a caller must not keep the
// returned pointer beyond that.
QProgressBar* CMainFrame::CreatePaneProgress(int width) {
  RemovePaneControl();
  auto* bar = new QProgressBar(panes_[0]);
  bar->setObjectName(QStringLiteral("paneProgress"));
  bar->setTextVisible(false);
  bar->setGeometry(0, 0, std::min(width, panes_[0]->width()), panes_[0]->height());
  bar->show();
  paneControl_ = bar;
  // The figures that say how long, in the rest of the pane.
  auto* figures = new QLabel(panes_[0]);
  figures->setObjectName(QStringLiteral("paneProgressFigures"));
  figures->setFont(panes_[0]->font());
  // QRect's right edge is the last pixel inside it. In a pane 500 wide, a bar of 200 ends at 199,
  // so the label starts at 205 and is 500 - 199 - 6 = 295 wide, which reaches the pane's edge. The
  // lower bound of 0 serves a bar that fills the pane.
  figures->setGeometry(bar->geometry().right() + 6, 0,
                       std::max(0, panes_[0]->width() - bar->geometry().right() - 6),
                       panes_[0]->height());
  figures->show();
  paneFigures_ = figures;
  return bar;
}

QLineEdit* CMainFrame::CreatePaneTextBox() {
  RemovePaneControl();
  auto* box = new QLineEdit(panes_[0]);
  box->setObjectName(QStringLiteral("paneTextBox"));
  box->setReadOnly(true);
  box->setFrame(false);
  box->setGeometry(panes_[0]->rect());
  box->show();
  paneControl_ = box;
  return box;
}

QLabel* CMainFrame::PaneProgressFigures() const { return paneFigures_.data(); }

// Both members are QPointers and turn null when their widget is deleted, so a second call does
// nothing and PaneProgressFigures then returns nullptr.
void CMainFrame::RemovePaneControl() {
  if (paneControl_) delete paneControl_.data();
  if (paneFigures_) delete paneFigures_.data();
}

void CMainFrame::UpdateTitle(const QString& documentTitle) {
  // A changed layout that is not saved yet is marked with a star before its name.
  const QString mark = doc_.IsModified() ? QStringLiteral("*") : QString();
  // All three texts go into one arg call, so a "%1" inside a document name is left as it is and
  // not taken for a placeholder.
  setWindowTitle(
      QStringLiteral("%1%2 - %3").arg(mark, documentTitle, TextField(IDR_MAINFRAME, 0).trimmed()));
}

void CMainFrame::RefreshCapacity() {
  uint32_t capacity = 0, used = 0;
  zezGetSpace(&capacity, &used);
  if (capacity_ != nullptr) capacity_->SetSpace(capacity, used);
}

// Only ever widens the tree pane. splitterMoved reports the user's drag and not setSizes, so the
// fitting done here does not set treeWidthChosen_ and later names can widen the pane again.
void CMainFrame::FitTreePane() {
  if (treeWidthChosen_ || tree_ == nullptr || splitter_ == nullptr) return;
  QTreeWidget* tree = tree_->Tree();
  // Through the base class, where the hint is public; it counts the indentation.
  const int wanted = static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(0) +
                     2 * tree->frameWidth() + 8;
  const QList<int> sizes = splitter_->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  if (total <= 0 || wanted <= sizes.value(0)) return;
  // The tree gets at most half. With sizes 200 and 440 and names that want 500, it becomes 320 and
  // the list 320; names that want 260 give 260 and 380.
  const int width = std::min(wanted, total / 2);
  splitter_->setSizes({width, total - width});
}

void CMainFrame::SetRecentFiles(const QStringList& files) {
  // The actions set the limit: files beyond the last action are not shown, and actions without a
  // file are hidden. The number in the text is the entry's access key, and the full path goes into
  // the tool tip.
  for (int i = 0; i < recentActions_.size(); ++i) {
    QAction* action = recentActions_[i];
    if (i < files.size()) {
      action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
      action->setToolTip(files[i]);
      action->setVisible(true);
    } else {
      action->setVisible(false);
    }
  }
}

CPaneView* CMainFrame::ActivePane() const { return active_.data(); }

// The active pane is the first target in the command chain, so a change of pane can change what
// each command may do.
void CMainFrame::SetActivePane(CPaneView* pane) {
  if (active_ == pane) return;
  active_ = pane;
  UpdateCommandUI();
}

// Walks the chain twice. The first target that knows the id decides whether it is available, then
// the first that handles it ends the second walk. The result is false when the command is unknown,
// disabled or not handled.
bool CMainFrame::RouteCommand(int id) {
  // A command may only run while it is available.
  CmdUI ui;
  bool known = false;
  CommandTarget* chain[] = {ActivePane(), &doc_, this, &app_};
  for (CommandTarget* target : chain) {
    if (target != nullptr && target->OnUpdateCommand(id, ui)) {
      known = true;
      break;
    }
  }
  // This test also protects calls that do not come from an enabled action, and OnCommand relies on
  // it.
  if (!known || !ui.enabled) return false;
  bool handled = false;
  for (CommandTarget* target : chain) {
    if (target != nullptr && target->OnCommand(id)) {
      handled = true;
      break;
    }
  }
  // The refresh waits for the event loop, so it sees the state after the command has fully
  // returned. It is left out once closeEvent has accepted the close and called ExitInstance.
  if (!closing_) QTimer::singleShot(0, this, &CMainFrame::UpdateCommandUI);
  return handled;
}

// Disabled actions do not answer their shortcuts in Qt, so this decides about keys as well as
// menus and buttons. It must run after each change that a rule depends on, not just when a menu
// opens.
void CMainFrame::UpdateCommandUI() {
  CommandTarget* chain[] = {ActivePane(), &doc_, this, &app_};
  for (auto it = actions_.begin(); it != actions_.end(); ++it) {
    // Each action starts from a fresh CmdUI, so a state set for one command cannot carry over to
    // the next.
    CmdUI ui;
    bool known = false;
    for (CommandTarget* target : chain) {
      if (target != nullptr && target->OnUpdateCommand(it.key(), ui)) {
        known = true;
        break;
      }
    }
    it.value()->setEnabled(known && ui.enabled);
    // setChecked does not emit triggered, so showing the state here does not run the command.
    if (it.value()->isCheckable()) it.value()->setChecked(known && ui.checked);
  }
}

// A selected folder counts as well as the data track itself. Without a tree the kind is 0.
bool CMainFrame::CanWriteIsoImage() const {
  const int kind = tree_ != nullptr ? tree_->SelectedKind() : 0;
  const bool dataTrack = kind == CTreeView::kDataTrack || kind == CTreeView::kFolder ||
                         kind == CTreeView::kMediumFolder;
  return dataTrack && !EngineBusy() && HasEntries();
}

// All texts come from one reading of the layout, made before the message box. Pane 2 is set first,
// so its new text is already on screen while the box about missing space waits for an answer; pane
// 1, the capacity bar and the command states follow.
void CMainFrame::UpdateStatus() {
  const dwjobs::StatusTexts texts =
      dwjobs::ComputeStatus(dwjobs::ReadLayoutFacts(), app_.PositionForm());
  SetPaneText(2, QString::fromStdString(texts.pane2));
  if (texts.spaceExhausted) {
    ShowMessage(RawText(IDS_SPACE_NOT_ENOUGH), Text(IDS_APP_NAME),
                MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL | MB_SETFOREGROUND);
  }
  SetPaneText(1, QString::fromStdString(texts.pane1));
  RefreshCapacity();
  FitTreePane();
  UpdateCommandUI();
}

void CMainFrame::PositionFormChanged() {
  for (CPaneView* pane : {static_cast<CPaneView*>(tree_), static_cast<CPaneView*>(list_)}) {
    pane->OnPositionFormChanged();
  }
  UpdateStatus();
}

// When this fails, driveSelected_ stays false and the commands that need a drive stay disabled;
// the program goes on without one.
void CMainFrame::InitDrive() {
  const uint32_t result = ctrlInit();
  if (result == CDR_OK) {
    SelectDrive(true);
    return;
  }
  if (result == CDR_NO_RECORDER) {
    ShowWarning(Text(IDS_CDR_NOT_FOUND_ON_BUS));
  } else {
    ShowWarning(Text(dwhost::PlatformKind() == dwhost::kPlatformWin32s ? IDS_WINASPI_MISSING
                                                                       : IDS_WNASPI32_MISSING));
  }
}

// Scans for recorders, chooses one and opens it. The old address is overwritten only after the
// scan has succeeded and the choice is valid, so a cancelled dialog or an empty scan keeps the
// former drive. A chosen drive that cannot be opened does replace it and leaves none selected.
void CMainFrame::SelectDrive(bool automatic) {
  char manager[16] = {};
  char adapter[16] = {};
  uint8_t count = 0;
  std::vector<_cdrDriveEntry_t> list(56);
  const bool scanned = ctrlHostInq(0, manager, adapter) == CDR_OK &&
                       ctrlGetCdrID(&count, list.data()) == CDR_OK && count > 0;
  QString product;
  QString ownName;
  if (scanned) {
    // The count comes from the engine and is held to the 56 entries provided, so the dialog sees
    // just the filled part.
    list.resize(std::min<size_t>(count, list.size()));
    int chosen = 0;
    if (!automatic) {
      if (!Seams().selectCdr) return;
      if (Seams().selectCdr(this, list, chosen) != IDOK) return;  // nothing changes
      if (chosen < 0 || chosen >= static_cast<int>(list.size())) return;
    }
    const _cdrDriveEntry_t& entry = list[chosen];
    host_ = static_cast<uint8_t>(entry.dwDriveId >> 24);
    target_ = static_cast<uint8_t>(entry.dwDriveId >> 16);
    lun_ = static_cast<uint8_t>(entry.dwDriveId >> 8);
    driveIndex_ = chosen;
    // A failed selection is tried once more before the drive is given up.
    if (ctrlSelDrive(DriveId(), nullptr) == CDR_OK || ctrlSelDrive(DriveId(), nullptr) == CDR_OK) {
      driveSelected_ = true;
    } else {
      driveSelected_ = false;
    }
    // The product identification cut at its first space.
    const QString id = QString::fromLatin1(entry.strProductId, kProductIdLength);
    // "ABC100 X" becomes "ABC100"; a name without a space is kept at its full 16 characters.
    product = id.left(id.indexOf(QLatin1Char(' ')) >= 0 ? id.indexOf(QLatin1Char(' '))
                                                        : kProductIdLength);
    ownName = OwnDriveName(entry.dwDriveId);
  }
  // Asks for both conditions because driveSelected_ may still be true from an earlier choice,
  // while product and ownName are filled only by this scan.
  if (driveSelected_ && scanned) {
    SetPaneText(0, ownName.isEmpty() ? Text(IDS_DRIVE_SELECTED, product)
                                     : Text(IDS_OWN_DRIVE_SELECTED, ownName));
  } else if (!driveSelected_) {
    ShowWarning(Text(IDS_CDR_NOT_FOUND_ON_BUS));
    SetPaneText(0, Text(IDS_NO_DRIVE_FOUND));
  }
  // A failed manual re-scan keeps an earlier selection and its pane text.
  UpdateCommandUI();
}

void CMainFrame::TargetCdrSize() { ::TargetCdrSize(*this, targetSizeChoice_); }

// Second half of closing during an operation: closeEvent has refused the close and left a quit
// request. The request is cleared first, then close is queued, so that the operation's own calls
// can return before the window goes through closeEvent again.
void CMainFrame::FinishBackgroundOperation() {
  if (Pump().QuitPending()) {
    Pump().ClearQuit();
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

// Several cases call a seam without testing that it is set. OnUpdateCommand makes that test and
// RouteCommand asks it first, so a direct call has to check the same conditions. True ends the
// walk along the chain, false passes the id on to the application.
bool CMainFrame::OnCommand(int id) {
  // A recording ejects the disc: the disc commands close the tray first, as dwcli does (a
  // drive that cannot load its tray refuses, and the command then finds what it finds).
  if (id == ID_READ_CDR || id == ID_WRITE_CDR || id == ID_CLOSE_CDR || id == ID_BLANK_CDRW ||
      id == ID_TARGET_SIZE)
    cdrLoadDisc(0);
  switch (id) {
    case ID_TARGET_SIZE:
      TargetCdrSize();
      return true;
    case ID_VIEW_LARGE_ICONS:
    case ID_VIEW_SMALL_ICONS:
    case ID_VIEW_LIST:
    case ID_VIEW_DETAILS:
      list_->SetForm(id);
      return true;
    case ID_VERIFY_SOURCE:
      Seams().verifySource(*this, false);
      return true;
    case ID_READ_CDR:
      ReadCdr(*this);
      return true;
    case ID_WRITE_CDR:
      // Recording starts only when the check of the source files returns 1; any other result ends
      // the command here.
      if (Seams().verifySource(*this, true) == 1) Seams().writeCdr(*this);
      return true;
    case ID_CLOSE_CDR:
      Seams().closeCdr(this);
      return true;
    case ID_BLANK_CDRW:
      Seams().blankCdrw(this);
      return true;
    case ID_EJECT:
    case ID_CLOSE_TRAY:
      if ((id == ID_EJECT ? cdrUnloadDisc(0) : cdrLoadDisc(0)) != 0)
        ShowWarning(Text(IDS_DRIVE_NOT_READY));
      return true;
    case ID_SELECT_DRIVE:
      SelectDrive(false);
      return true;
    case ID_ABOUT_CDR:
      Seams().aboutCdr(this, host_, target_, lun_);
      return true;
    case ID_VIRTUAL_RECORDER:
      Seams().virtualRecorder(this, host_, target_, lun_);
      return true;
    case ID_HELP_TIPS:
      ShowHelpTopic(9);
      return true;
    case ID_HELP_INDEX:
      ShowHelpTopic(1);
      return true;
    case ID_HELP:
      ShowContextHelp(kHelpResourceBase + 128);
      return true;
    case ID_CONTEXT_HELP:
      QWhatsThis::enterWhatsThisMode();
      return true;
    case ID_VIEW_TOOLBAR:
      toolBar_->setVisible(!toolBar_->isVisible());
      return true;
    case ID_VIEW_STATUS_BAR:
      statusBar()->setVisible(!statusBar()->isVisible());
      return true;
    case ID_NEXT_PANE:
    case ID_PREV_PANE: {
      // With two panes, next and previous come to the same thing: the other one.
      CPaneView* next =
          ActivePane() == tree_ ? static_cast<CPaneView*>(list_) : static_cast<CPaneView*>(tree_);
      next->setFocus();
      // The focus change may already have made this pane active, and the call then returns at
      // once. Calling it here makes the switch hold even when the focus did not move.
      SetActivePane(next);
      return true;
    }
    case ID_APP_EXIT:
      close();
      return true;
    default:
      if (IsAddCommand(id)) {
        RunAddCommand(*this, id);
        return true;
      }
      if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) {
        // The list is read again at the time of the click, and an index past its end opens
        // nothing.
        const QStringList files = app_.RecentFiles();
        const int index = id - ID_FILE_MRU_FIRST;
        if (index < files.size()) doc_.OpenDocumentFile(files[index]);
        return true;
      }
      return false;
  }
}

// The counterpart of OnCommand: a command added there needs its case here too, or RouteCommand
// finds it unknown and refuses it. True means that the id belongs to the frame, even when
// ui.enabled is false, and stops the search.
bool CMainFrame::OnUpdateCommand(int id, CmdUI& ui) {
  const bool idle = !EngineBusy();
  switch (id) {
    case ID_TARGET_SIZE:
      // Testing the seam disables a command whose dialog has not been set, which keeps OnCommand
      // from calling an empty function.
      ui.enabled = driveSelected_ && idle && bool(Seams().targetSize);
      return true;
    case ID_VIEW_LARGE_ICONS:
    case ID_VIEW_SMALL_ICONS:
    case ID_VIEW_LIST:
    case ID_VIEW_DETAILS:
      ui.checked = list_->Form() == id;
      return true;
    case ID_VERIFY_SOURCE:
      ui.enabled = idle && HasEntries() && bool(Seams().verifySource);
      return true;
    case ID_READ_CDR:
      ui.enabled = driveSelected_ && idle && bool(Seams().readCdr);
      return true;
    case ID_WRITE_CDR:
      ui.enabled =
          HasEntries() && driveSelected_ && idle && Seams().writeCdr && Seams().verifySource;
      return true;
    case ID_CLOSE_CDR:
      ui.enabled = bool(Seams().closeCdr);
      return true;
    case ID_BLANK_CDRW:
      ui.enabled = driveSelected_ && idle && bool(Seams().blankCdrw);
      return true;
    case ID_EJECT:
    case ID_CLOSE_TRAY:
      ui.enabled = driveSelected_ && idle;
      return true;
    case ID_SELECT_DRIVE:
      ui.enabled = bool(Seams().selectCdr);
      return true;
    case ID_ABOUT_CDR:
      ui.enabled = driveSelected_ && idle && bool(Seams().aboutCdr);
      return true;
    case ID_VIRTUAL_RECORDER:
      // The address is handed to isEmulated only after the drive and idle tests have passed, so a
      // running operation or a missing drive ends the test early.
      ui.enabled = driveSelected_ && idle && Seams().virtualRecorder && Seams().isEmulated &&
                   Seams().isEmulated(host_, target_, lun_);
      return true;
    case ID_HELP_TIPS:
    case ID_HELP_INDEX:
    case ID_HELP:
    case ID_CONTEXT_HELP:
    case ID_APP_EXIT:
    case ID_NEXT_PANE:
    case ID_PREV_PANE:
      ui.enabled = true;
      return true;
    case ID_VIEW_TOOLBAR:
      ui.checked = toolBar_ != nullptr && toolBar_->isVisible();
      return true;
    case ID_VIEW_STATUS_BAR:
      ui.checked = statusBar()->isVisible();
      return true;
    default:
      if (IsAddCommand(id)) {
        ui.enabled = AddCommandEnabled(*this, id);
        return true;
      }
      // Known without a further test, because SetRecentFiles already hides the entries that have
      // no file.
      if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) return true;
      return false;
  }
}

// The busy test comes before the question about saving, so the user is not asked while an
// operation still runs. That question comes with the second close, which FinishBackgroundOperation
// queues.
void CMainFrame::closeEvent(QCloseEvent* event) {
  if (EngineBusy()) {
    // The running operation sees the quit through the message pump (299) and ends; the window
    // closes after it (FinishBackgroundOperation).
    Pump().RequestQuit();
    event->ignore();
    return;
  }
  // A false answer keeps the window and the document open.
  if (!doc_.SaveModified()) {
    event->ignore();
    return;
  }
  // Set before ExitInstance, so that RouteCommand, which is still on the stack when the exit
  // command led here, does not queue another refresh.
  closing_ = true;
  app_.ExitInstance();
  event->accept();
}
