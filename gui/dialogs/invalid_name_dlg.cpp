// CInvalidNameDlg (see invalid_name_dlg.h).
#include "invalid_name_dlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <dwhost/ui.h>
#include <dwlayout.h>

#include "app/modal_host.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

// Shows a rejected name with a suggested replacement and the reasons, and lets the user edit the
// suggestion. It works in two modes, told apart by request_. Without a request, PressRename checks
// the typed name with vfsCheckName and keeps the dialog open until a name passes;
// RebuildExplanation and ShowValues refresh the form after each try. With a request, the engine
// supplies texts and button labels, each button stores its answer and the edited name, and nothing
// is checked here. DoModal returns the result in both modes.
constexpr int kTooDeep = 0x20;
constexpr int kNameBuffer = 512;  // room for any conversion of a name the edit box can hold

// Explanation lines by check bit, in the order they are listed.
struct FlagLine {
  int bit;
  int text;
};
constexpr FlagLine kFlagLines[] = {{0x01, IDS_DIR_NO_EXTENSION},
                                   {0x02, IDS_NAME_TOO_LONG},
                                   {0x04, IDS_EXT_TOO_LONG},
                                   {0x08, IDS_LOWER_CASE},
                                   {0x10, IDS_INVALID_CHARS}};

}  // namespace

// The order matters: BuildForm makes the edit boxes and the button row, RebuildExplanation
// switches the Rename button on or off, and ShowValues reads that state.
CInvalidNameDlg::CInvalidNameDlg(const QString& name, const QString& suggested, int flags,
                                 int isDirectory, int track, QWidget* parent)
    : QDialog(parent),
      name_(name),
      suggested_(suggested),
      flags_(flags),
      isDirectory_(isDirectory),
      track_(track) {
  BuildForm();
  setWindowTitle(Text(IDS_INVALID_NAME_CAPTION));
  rename_ = new QPushButton(Text(IDS_BTN_RENAME));
  rename_->setObjectName(QStringLiteral("rename"));
  rename_->setDefault(true);
  cancel_ = new QPushButton(Text(IDS_BTN_CANCEL));
  cancel_->setObjectName(QStringLiteral("cancel"));
  // BuildForm leaves an empty row under this object name, since the two modes put different
  // buttons in it.
  auto* buttons = findChild<QHBoxLayout*>(QStringLiteral("buttons"));
  buttons->addWidget(rename_);
  buttons->addWidget(cancel_);
  connect(rename_, &QPushButton::clicked, this, &CInvalidNameDlg::PressRename);
  connect(cancel_, &QPushButton::clicked, this, [this] { done(kCancelResult); });
  RebuildExplanation();
  ShowValues();
}

// The request is kept by pointer and written to when a button is pressed, so it must outlive the
// dialog. The answer starts at Cancel for the case that no button is pressed.
CInvalidNameDlg::CInvalidNameDlg(dwhost::EngineDialog& request, QWidget* parent)
    : QDialog(parent), request_(&request), engineAnswer_(dwhost::kDialogCancel) {
  auto it = request.fields.find("Name:");
  name_ = QString::fromStdString(it != request.fields.end() ? it->second : request.name);
  suggested_ = QString::fromStdString(request.name);
  QStringList lines;
  for (const std::string& line : request.lines) lines << DisplayText(QString::fromStdString(line));
  explanation_ = lines.join(QLatin1Char('\n'));
  BuildForm();
  setWindowTitle(request.caption.empty() ? Text(IDS_INVALID_NAME_CAPTION)
                                         : QString::fromStdString(request.caption));
  // The engine names its buttons; those it lists as disabled stay off.
  QStringList labels = {Text(IDS_BTN_RENAME), Text(IDS_BTN_RENAME_ALL), Text(IDS_BTN_SKIP),
                        Text(IDS_BTN_CANCEL)};
  if (auto b = request.fields.find("buttons"); b != request.fields.end()) {
    const QStringList given = QString::fromStdString(b->second).split(QLatin1Char('|'));
    // Any count other than four keeps the stock labels, so labels[i] below stays in range.
    if (given.size() == 4) labels = given;
  }
  QStringList disabled;
  if (auto d = request.fields.find("disabled"); d != request.fields.end()) {
    disabled = QString::fromStdString(d->second).split(QLatin1Char('|'));
  }
  const int answers[4] = {dwhost::kDialogRename, dwhost::kDialogRenameAll, dwhost::kDialogSkip,
                          dwhost::kDialogCancel};
  const char* names[4] = {"rename", "renameAll", "skip", "cancel"};
  auto* buttons = findChild<QHBoxLayout*>(QStringLiteral("buttons"));
  for (int i = 0; i < 4; ++i) {
    auto* button = new QPushButton(labels[i]);
    button->setObjectName(QString::fromLatin1(names[i]));
    // Buttons are matched by their whole label, not by position: a disabled list of "Skip|Cancel"
    // turns off just the buttons with exactly those labels.
    button->setEnabled(!disabled.contains(labels[i]));
    // A copy for each pass, so each button's handler keeps its own answer.
    const int answer = answers[i];
    connect(button, &QPushButton::clicked, this, [this, answer] {
      engineAnswer_ = answer;
      suggested_ = suggestedEdit_->text();
      // The edited name goes back to the engine with every button, not just with the renaming
      // ones.
      request_->name = suggested_.toStdString();
      done(answer == dwhost::kDialogCancel ? QDialog::Rejected : QDialog::Accepted);
    });
    buttons->addWidget(button);
    if (i == 0) rename_ = button;
    if (i == 3) cancel_ = button;
  }
  // When renaming is not possible, Enter falls to Cancel.
  rename_->setDefault(rename_->isEnabled());
  if (!rename_->isEnabled()) cancel_->setDefault(true);
  ShowValues();
  suggestedEdit_->setEnabled(rename_->isEnabled());
}

// Builds the part both modes share. It sets no values and adds no buttons, so each constructor
// must do both afterwards.
void CInvalidNameDlg::BuildForm() {
  setObjectName(QStringLiteral("invalidNameDialog"));
  setModal(true);
  setWindowModality(Qt::ApplicationModal);  // system-modal in the old framework
  auto* layout = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  auto* icon = new QLabel;
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  body->addWidget(icon);
  auto* form = new QFormLayout;
  nameEdit_ = new QLineEdit;
  nameEdit_->setObjectName(QStringLiteral("name"));
  nameEdit_->setReadOnly(true);
  form->addRow(Text(IDS_NAME_LABEL), nameEdit_);
  suggestedEdit_ = new QLineEdit;
  suggestedEdit_->setObjectName(QStringLiteral("suggestedName"));
  form->addRow(Text(IDS_SUGGESTED_NAME_LABEL), suggestedEdit_);
  explanationEdit_ = new QPlainTextEdit;
  explanationEdit_->setObjectName(QStringLiteral("explanation"));
  explanationEdit_->setReadOnly(true);
  // Keeps the read-only explanation out of the Tab order.
  explanationEdit_->setFocusPolicy(Qt::NoFocus);
  // Room for five lines, as many as kFlagLines can list; a line spacing of 16 gives 90 pixels.
  explanationEdit_->setFixedHeight(explanationEdit_->fontMetrics().lineSpacing() * 5 + 10);
  explanationEdit_->setStyleSheet(
      QStringLiteral("QPlainTextEdit { background: palette(window); }"));
  form->addRow(explanationEdit_);
  body->addLayout(form, 1);
  layout->addLayout(body);
  auto* buttons = new QHBoxLayout;
  buttons->setObjectName(QStringLiteral("buttons"));
  buttons->addStretch(1);
  layout->addLayout(buttons);
  setMinimumWidth(400);
}

void CInvalidNameDlg::RebuildExplanation() {
  explanation_.clear();
  // Depth overrides the other bits: no new name can cure it, so the suggestion is emptied, Rename
  // goes off and only this reason is shown.
  if (flags_ & kTooDeep) {
    suggested_.clear();
    explanation_ = Text(IDS_TOO_DEEP);
    if (rename_ != nullptr) rename_->setEnabled(false);
    if (cancel_ != nullptr) cancel_->setDefault(true);
    return;
  }
  // The bits are independent and each set one adds a line. Flags 0x12 hold 0x02 and 0x10, so the
  // text lists the name length first and the invalid characters second.
  for (const FlagLine& line : kFlagLines) {
    if (flags_ & line.bit) explanation_ += Text(line.text) + QStringLiteral("\r\n");
  }
  // Undoes the disabling of an earlier pass that found the name too deep.
  if (rename_ != nullptr) rename_->setEnabled(true);
}

void CInvalidNameDlg::ShowValues() {
  nameEdit_->setText(name_);
  suggestedEdit_->setText(suggested_);
  // Works on a copy, so explanation_ keeps its own line ends; trimming then drops the break after
  // the last line.
  QString shown = explanation_;
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  explanationEdit_->setPlainText(shown.trimmed());
  // The suggestion can be edited only while Rename is available.
  suggestedEdit_->setEnabled(rename_ == nullptr || rename_->isEnabled());
}

void CInvalidNameDlg::PressRename() {
  if (request_ != nullptr) {
    // In engine mode the button's own handler does the work, so a direct call to PressRename ends
    // the same way as a click.
    rename_->click();
    return;
  }
  suggested_ = suggestedEdit_->text();
  char converted[kNameBuffer] = {};
  // Passes at most 256 bytes, half the size of the buffer that receives the conversion.
  const QByteArray typed = suggested_.toLocal8Bit().left(kNameBuffer / 2);
  // Zero means the name is acceptable; otherwise the result holds the same check bits as flags_,
  // and converted holds the next suggestion.
  const int result = vfsCheckName(track_, typed.constData(), converted, isDirectory_, 0);
  if (result == 0) {
    done(kRenameResult);
    return;
  }
  // Still not acceptable: the rejected name moves up, its conversion becomes the suggestion.
  name_ = suggested_;
  suggested_ = QString::fromLocal8Bit(converted);
  flags_ = result;
  RebuildExplanation();
  ShowValues();
}

int CInvalidNameDlg::DoModal() {
  const int code = RunModal(*this);
  // Engine answers bypass the dialog code, which cannot tell Skip from Rename.
  if (request_ != nullptr) return engineAnswer_;
  // Picks up the edit box again, so the name is right even if the dialog was ended with the rename
  // code and PressRename did not run.
  if (code == kRenameResult) suggested_ = suggestedEdit_->text();
  // Every other code, such as the one from Escape, becomes kCancelResult.
  return code == kRenameResult ? kRenameResult : kCancelResult;
}

// Returns the engine's answer number; the edited name comes back in request.name.
int RunEngineInvalidName(dwhost::EngineDialog& request) {
  // Escape or the window's close box leaves the answer at Cancel.
  CInvalidNameDlg dialog(request, DialogParent());
  return dialog.DoModal();
}
