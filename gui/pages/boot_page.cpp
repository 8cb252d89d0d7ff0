// CBootPage (see boot_page.h).
#include "boot_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <dwhost/ui.h>
#include <dwlayout.h>

#include "app/help.h"
#include "app/modal_host.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

// Edits the boot settings of the layout through a set of plain values, the m_ fields, that stand
// between the engine and the controls. LoadBoot fills them from the engine and must run before
// OnInitDialog, which copies them into the controls. From then on the controls' signals call
// ReadBack, so the values follow the user's typing. OnKillActive checks the image paths against
// the track's tree, and SaveBoot hands the values to the engine.
constexpr unsigned kTemplateId = 191;  // the data track's help context
constexpr int kPathBuffer = 256;

// A tree path as the layout keeps it: "\" separators, "/" taken as one.
QString TreePath(QString path) {
  // For example " boot/boot.img" becomes "\boot\boot.img". Blank text stays empty and gets no
  // leading separator, so it still means that no image is named.
  path = path.trimmed();
  path.replace(QLatin1Char('/'), QLatin1Char('\\'));
  if (!path.isEmpty() && !path.startsWith(QLatin1Char('\\'))) path.prepend(QLatin1Char('\\'));
  return path;
}

// True when path names a file (no folder) of the track's tree.
bool IsTreeFile(int track, const QString& path) {
  char name[kPathBuffer] = {};
  char source[kPathBuffer] = {};
  _vfsfinddata_t data{};
  data.lpszName = name;
  data.lpszSource = source;
  const QByteArray bytes = path.toUtf8();
  // The find record holds pointers, so name and source must be given buffers even though just the
  // flags are used here. Bit 0x02 marks a folder.
  return vfsGet(track, bytes.constData(), &data, kPathBuffer, kPathBuffer) == 0 &&
         (data.bFlags & 0x02) == 0;
}

}  // namespace

CBootPage::CBootPage(int track, QWidget* parent)
    : CPropPage(IDS_PAGE_BOOT, kHelpResourceBase + kTemplateId, parent), track_(track) {
  setObjectName(QStringLiteral("bootPage"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  bios_ = new QLineEdit;
  bios_->setObjectName(QStringLiteral("biosImage"));
  bios_->setPlaceholderText(QStringLiteral("\\boot\\boot.img"));
  infoTable_ = new QCheckBox(Text(IDS_BOOT_INFO_TABLE));
  infoTable_->setObjectName(QStringLiteral("bootInfoTable"));
  loadSize_ = new QSpinBox;
  loadSize_->setObjectName(QStringLiteral("loadSize"));
  loadSize_->setRange(1, 0xFFFF);
  efi_ = new QLineEdit;
  efi_->setObjectName(QStringLiteral("efiImage"));
  form->addRow(Text(IDS_BOOT_BIOS_IMAGE), bios_);
  form->addRow(QString(), infoTable_);
  form->addRow(Text(IDS_BOOT_LOAD_SIZE), loadSize_);
  form->addRow(Text(IDS_BOOT_EFI_IMAGE), efi_);
  layout->addLayout(form);
  layout->addStretch(1);
  connect(bios_, &QLineEdit::textChanged, this, [this] {
    ReadBack();
    EnableBiosOptions();
  });
  connect(infoTable_, &QCheckBox::toggled, this, [this] { ReadBack(); });
  connect(loadSize_, &QSpinBox::valueChanged, this, [this] { ReadBack(); });
  connect(efi_, &QLineEdit::textChanged, this, [this] { ReadBack(); });
}

void CBootPage::LoadBoot() {
  char bios[kPathBuffer] = {};
  char efi[kPathBuffer] = {};
  int infoTable = 0;
  // Matches the page's initial m_loadSize.
  int loadSize = 4;
  zezGetBoot(bios, sizeof bios, &infoTable, &loadSize, efi, sizeof efi);
  m_bios = QString::fromUtf8(bios);
  m_infoTable = infoTable != 0;
  m_loadSize = loadSize;
  m_efi = QString::fromUtf8(efi);
}

void CBootPage::SaveBoot() const {
  const QByteArray bios = TreePath(m_bios).toUtf8();
  const QByteArray efi = TreePath(m_efi).toUtf8();
  zezSetBoot(bios.constData(), m_infoTable ? 1 : 0, m_loadSize, efi.constData());
}

void CBootPage::OnInitDialog() {
  // The controls' signals write back into the values: take copies first.
  const QString bios = m_bios, efi = m_efi;
  const bool infoTable = m_infoTable;
  const int loadSize = m_loadSize;
  // This already fires ReadBack, which reads all the controls, including those not yet filled. A
  // stored load size of 4 would be overwritten by the box's initial 1, hence the copies.
  bios_->setText(bios);
  infoTable_->setChecked(infoTable);
  // The box clamps to 1..65535, and the ReadBack below stores the clamped value.
  loadSize_->setValue(loadSize);
  efi_->setText(efi);
  ReadBack();
  // Setting an empty path on an empty edit fires no textChanged, so without this call the options
  // would stay enabled with no BIOS image.
  EnableBiosOptions();
}

// Works on the normalised form but leaves the fields as typed; SaveBoot normalises again. The
// first bad path is reported and ends the check.
bool CBootPage::OnKillActive() {
  for (const QString& path : {m_bios, m_efi}) {
    const QString tree = TreePath(path);
    if (tree.isEmpty() || IsTreeFile(track_, tree)) continue;
    ShowMessage(Text(IDS_BOOT_NOT_IN_TREE, tree), Text(IDS_APP_NAME), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

void CBootPage::ReadBack() {
  m_bios = bios_->text();
  m_infoTable = infoTable_->isChecked();
  m_loadSize = loadSize_->value();
  m_efi = efi_->text();
}

// Disabling leaves the values in place, so they return when a path is typed again, and SaveBoot
// passes them on either way.
void CBootPage::EnableBiosOptions() {
  const bool bios = !bios_->text().trimmed().isEmpty();
  infoTable_->setEnabled(bios);
  loadSize_->setEnabled(bios);
}
