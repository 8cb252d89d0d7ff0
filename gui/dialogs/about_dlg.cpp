// The About box (see about_dlg.h).
#include "about_dlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/dialog_parts.h"
#include "res/string_table.h"

using namespace dwgui;

// Builds the whole About box in its constructor: the icon at the left, the version line above the
// wrapped description, and a column with only an OK button, which accepts the dialog.
CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("aboutDialog"));
  setWindowTitle(Text(IDS_ABOUT_CAPTION));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(ProgramIconLabel(48));
  auto* texts = new QVBoxLayout;
  auto* name = new QLabel(Text(IDS_ABOUT_VERSION, QApplication::applicationVersion()));
  // Starts from the label's own font so that only the weight changes, not the family or size.
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  texts->addWidget(name);
  auto* about = new QLabel(Text(IDS_ABOUT_TEXT));
  about->setWordWrap(true);
  texts->addWidget(about);
  texts->addStretch(1);
  layout->addLayout(texts, 1);
  connect(AddButtonColumn(*this, *layout, false).ok, &QPushButton::clicked, this, &QDialog::accept);
  setMinimumWidth(380);
}
