// The engine's dialogs in Qt (see engine_dialogs.h).
#include "engine_dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <dwhost/ui.h>

#include "app/modal_host.h"
#include "dialogs/invalid_name_dlg.h"
#include "res/string_table.h"

namespace dwgui {

// Puts a question of the engine on screen and turns the pressed button into the engine's answer
// number. The constructor fills the form by request.kind, and AddButton ties each button to
// Finish, which records the answer, writes an edited name back and closes the dialog.
// RunEngineDialog runs the form and returns the answer. The dialog keeps a reference to the
// request, so the request must outlive it.
CEngineDialog::CEngineDialog(dwhost::EngineDialog& request, QWidget* parent)
    : QDialog(parent), request_(request), answer_(dwhost::DefaultDialogAnswer(request.kind)) {
  using Kind = dwhost::EngineDialog::Kind;
  setWindowTitle(QString::fromStdString(request.caption));
  auto* layout = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  auto* icon = new QLabel;
  icon->setPixmap(style()
                      ->standardIcon(request.kind == Kind::InvalidName
                                         ? QStyle::SP_MessageBoxWarning
                                         : QStyle::SP_MessageBoxQuestion)
                      .pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  body->addWidget(icon);
  auto* texts = new QVBoxLayout;
  body->addLayout(texts, 1);
  layout->addLayout(body);

  // This row must stay the last item of the outer layout, because AddButton finds it by that
  // position.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  layout->addLayout(buttons);

  if (request.kind == Kind::InvalidName) {
    setObjectName(QStringLiteral("invalidNameDialog"));
    // The engine's caption wins; the stock one is used only when it sent none.
    if (windowTitle().isEmpty()) setWindowTitle(Text(IDS_INVALID_NAME_CAPTION));
    auto* form = new QFormLayout;
    auto it = request.fields.find("name");
    auto* name = new QLineEdit(
        QString::fromStdString(it != request.fields.end() ? it->second : request.name));
    name->setReadOnly(true);
    form->addRow(Text(IDS_NAME_LABEL), name);
    // Starts as the engine's suggestion; Finish writes what stands here back to request.name.
    nameEdit_ = new QLineEdit(QString::fromStdString(request.name));
    nameEdit_->setObjectName(QStringLiteral("suggestedName"));
    form->addRow(Text(IDS_SUGGESTED_NAME_LABEL), nameEdit_);
    texts->addLayout(form);
    QStringList lines;
    for (const std::string& line : request.lines)
      lines << DisplayText(QString::fromStdString(line));
    auto* explanation = new QLabel(lines.join(QLatin1Char('\n')));
    explanation->setWordWrap(true);
    texts->addWidget(explanation);
    AddButton(IDS_BTN_RENAME, dwhost::kDialogRename, true);
    AddButton(IDS_BTN_RENAME_ALL, dwhost::kDialogRenameAll, false);
    AddButton(IDS_BTN_SKIP, dwhost::kDialogSkip, false);
    AddButton(IDS_BTN_CANCEL, dwhost::kDialogCancel, false);
  } else {
    // Any kind other than ConfirmFolderReplace takes the file texts from here on.
    setObjectName(request.kind == Kind::ConfirmFolderReplace
                      ? QStringLiteral("confirmFolderReplace")
                      : QStringLiteral("confirmFileReplace"));
    if (windowTitle().isEmpty()) {
      setWindowTitle(Text(request.kind == Kind::ConfirmFolderReplace ? IDS_CONFIRM_FOLDER_REPLACE
                                                                     : IDS_CONFIRM_FILE_REPLACE));
    }
    for (const std::string& line : request.lines) {
      auto* label = new QLabel(DisplayText(QString::fromStdString(line)));
      label->setWordWrap(true);
      texts->addWidget(label);
    }
    // The first button is the default, so Enter answers Yes.
    AddButton(IDS_BTN_YES, dwhost::kDialogYes, true);
    AddButton(IDS_BTN_YES_TO_ALL, dwhost::kDialogYesToAll, false);
    AddButton(IDS_BTN_NO, dwhost::kDialogNo, false);
    AddButton(IDS_BTN_CANCEL, dwhost::kDialogCancel, false);
  }
  setMinimumWidth(420);
}

void CEngineDialog::AddButton(int label, int answer, bool isDefault) {
  auto* button = new QPushButton(Text(label));
  button->setDefault(isDefault);
  connect(button, &QPushButton::clicked, this, [this, answer] { Finish(answer); });
  // With the body and the button row in the layout, count() is 2 and item 1 is the row. The cast
  // holds because that item is a QHBoxLayout.
  static_cast<QBoxLayout*>(layout()->itemAt(layout()->count() - 1)->layout())->addWidget(button);
}

void CEngineDialog::Finish(int answer) {
  answer_ = answer;
  // Tells RunEngineDialog that answer_ was really chosen and is not the preset from
  // DefaultDialogAnswer.
  finished_ = true;
  // Only the name form has this edit box. The text is written back whatever the answer, Cancel
  // included.
  if (nameEdit_ != nullptr) request_.name = nameEdit_->text().toStdString();
  // The dialog code separates only Cancel from the rest: No and Skip also end as Accepted, so
  // callers must read Answer() to tell them apart.
  done(answer == dwhost::kDialogCancel ? QDialog::Rejected : QDialog::Accepted);
}

int RunEngineDialog(dwhost::EngineDialog& request) {
  // The Invalid Name kind is drawn by the panes' Invalid name dialog (dialogs/invalid_name_dlg).
  if (request.kind == dwhost::EngineDialog::Kind::InvalidName) return RunEngineInvalidName(request);
  CEngineDialog dialog(request, DialogParent());
  // The code matters only if the dialog ended without Finish: Accepted then yields the default
  // answer for the kind, anything else Cancel.
  const int code = RunModal(dialog);
  // Escape or the window's close box cancels.
  if (!dialog.Finished())
    return code == QDialog::Accepted ? dialog.Answer() : dwhost::kDialogCancel;
  return dialog.Answer();
}

}  // namespace dwgui
