// The volume descriptor pages' field check (see vd_name_page_field.h).
#include "vd_name_page_field.h"

#include <QLineEdit>

#include <dwhost/ui.h>

#include "app/modal_host.h"
#include "res/string_table.h"

namespace dwgui {

void CVDFieldSet::Add(QLineEdit* edit, QString* value, int maximum, const char* allowed,
                      int message, bool upperCase) {
  fields_.push_back(
      {edit, value, QString(), maximum, QString::fromLatin1(allowed), message, upperCase});
  edit->setMaxLength(maximum);
  const size_t index = fields_.size() - 1;
  // textEdited reports the user's changes only, so refreshing the controls starts no check.
  connect(edit, &QLineEdit::textEdited, this, [this, index] { Check(index); });
}

void CVDFieldSet::Refresh() {
  for (Field& f : fields_) {
    const int cursor = f.edit->cursorPosition();
    f.edit->setText(*f.value);
    f.edit->setCursorPosition(std::min(cursor, static_cast<int>(f.value->size())));
  }
}

void CVDFieldSet::Check(size_t index) {
  Field& changed = fields_[index];
  if (changed.upperCase) {
    // The upper-case edit style: lower-case letters never reach the check.
    const QString upper = changed.edit->text().toUpper();
    if (upper != changed.edit->text()) {
      const int cursor = changed.edit->cursorPosition();
      changed.edit->setText(upper);
      changed.edit->setCursorPosition(cursor);
    }
  }
  // 1. Every field's text into its value, with the width check.
  for (Field& f : fields_) {
    if (f.edit->text().size() > f.maximum && &f == &changed) {
      ShowMessage(Text(IDS_FIELD_TOO_LONG, QString::number(f.maximum)), Text(IDS_APP_NAME),
                  MB_OK | MB_ICONEXCLAMATION);
      *f.value = f.lastFull;
      Refresh();
      return;
    }
    *f.value = f.edit->text();
  }
  // 2. The first character outside the field's set goes, after its message.
  QString& value = *changed.value;
  for (int i = 0; i < value.size(); ++i) {
    if (!changed.allowed.contains(value[i])) {
      ShowMessage(RawText(changed.message), Text(IDS_APP_NAME), MB_OK | MB_ICONEXCLAMATION);
      const int cursor = changed.edit->cursorPosition();
      value.remove(i, 1);
      Refresh();
      changed.edit->setCursorPosition(
          std::max(0, std::min(cursor - 1, static_cast<int>(value.size()))));
      return;
    }
  }
  // 3. At exactly its width the content is remembered.
  if (value.size() == changed.maximum) changed.lastFull = value;
}

}  // namespace dwgui
