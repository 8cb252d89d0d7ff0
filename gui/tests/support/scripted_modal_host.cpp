// The scripted modal host (see scripted_modal_host.h).
#include "scripted_modal_host.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <dwhost/ui.h>

namespace dwtest {

// Stands in for the user: once installed, it receives each dialog the program runs and returns a
// result at once. Run records the dialog, calls the onShow hook, then takes the first script entry
// if its name fits, or else falls back to a default. Tests queue entries with Expect before the
// dialog appears and afterwards look at the recorded lists and at AllAnswered.
ScriptedModalHost::ScriptedModalHost() { dwgui::InstallModalHost(this); }
// Only uninstalls itself: a replacement made before this one is destroyed stays installed.
ScriptedModalHost::~ScriptedModalHost() {
  if (dwgui::InstalledModalHost() == this) dwgui::InstallModalHost(nullptr);
}

void ScriptedModalHost::Expect(const QString& objectName, Answer answer) {
  script_.push_back({objectName, std::move(answer)});
}

int ScriptedModalHost::Run(QDialog& dialog) {
  auto* box = qobject_cast<QMessageBox*>(&dialog);
  shown_.append({dialog.objectName(), dialog.windowTitle(), box ? box->text() : QString()});
  if (onShow) onShow(dialog);
  // Only the front entry is compared. If startupNotice is queued and a message box comes first,
  // the box gets its default button and the entry stays, so AllAnswered remains false until the
  // notice runs.
  if (!script_.empty() && script_.front().objectName == dialog.objectName()) {
    Answer answer = std::move(script_.front().answer);
    // The entry is removed before its answer runs, so a dialog opened from within the answer meets
    // the next entry.
    script_.pop_front();
    return answer(dialog);
  }
  if (box != nullptr) {
    // The default button, as a user pressing Enter would.
    if (QAbstractButton* button = box->defaultButton()) button->click();
    return QDialog::Accepted;
  }
  unexpected_.append(dialog.objectName() + QStringLiteral(" \"") + dialog.windowTitle() +
                     QLatin1Char('"'));
  return QDialog::Rejected;
}

QStringList ScriptedModalHost::MessageTexts() const {
  QStringList texts;
  for (const Shown& s : shown_) {
    if (s.objectName == QLatin1String("messageBox")) texts << s.text;
  }
  return texts;
}

ScriptedModalHost::Answer ScriptedModalHost::Accept() {
  return [](QDialog& dialog) {
    dialog.accept();
    return int(QDialog::Accepted);
  };
}

ScriptedModalHost::Answer ScriptedModalHost::Reject() {
  return [](QDialog& dialog) {
    dialog.reject();
    return int(QDialog::Rejected);
  };
}

ScriptedModalHost::Answer ScriptedModalHost::Button(int answer) {
  return [answer](QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    QMessageBox::StandardButton which = QMessageBox::Ok;
    switch (answer) {
      case IDYES:
        which = QMessageBox::Yes;
        break;
      case IDNO:
        which = QMessageBox::No;
        break;
      case IDCANCEL:
        which = QMessageBox::Cancel;
        break;
      default:
        break;
    }
    // IDOK and unlisted numbers both click Ok. The given number is returned even if the box lacks
    // that button.
    if (box != nullptr && box->button(which) != nullptr) box->button(which)->click();
    return answer;
  };
}

ScriptedModalHost::Answer ScriptedModalHost::File(const QString& path) {
  return [path](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    // A dialog of another kind is reported as cancelled, without being closed here.
    if (files == nullptr) return int(QDialog::Rejected);
    files->selectFile(path);
    return int(QDialog::Accepted);
  };
}

}  // namespace dwtest
