// The Virtual Recorder dialog (see virtual_recorder_dlg.h).
#include "virtual_recorder_dlg.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <dwbridge/hosting.h>
#include <dwemu/image_io.h>
#include <dwemu/media.h>

#include "app/busy_cursor.h"
#include "app/file_dialogs.h"
#include "app/modal_host.h"
#include "res/drive_strings.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

// Operates an emulated recorder from a dialog: it makes blank discs, presses images into discs,
// moves the tray and exports the disc. The buttons lead to public methods that can also be called
// directly. Each of these checks device_, does its work through dwemu and ends in Finish, which
// shows the outcome and calls UpdateState to read the drive again. Every new disc gets its own
// folder from NewDiscFolder, and the exports find the current disc through the folder named in the
// drive status.
enum Button { kInsert, kLoad, kEject, kCloseTray, kExportRaw, kExportData };

// A button's text as the title of the file dialog it opens: no mnemonic mark, no "...".
QString TitleOf(int id) {
  // "&Open image..." becomes "Open image". The dots are cut before the trim, so a space left in
  // front of them goes too.
  QString title = Text(id);
  title.remove(QLatin1Char('&'));
  if (title.endsWith(QLatin1String("..."))) title.chop(3);
  return title.trimmed();
}

QString WithExtension(const QString& path, const QString& extension) {
  const QFileInfo info(path);
  // Only the last suffix is replaced, and the folder is kept: "disc.v1.bin" with "cue" gives
  // "disc.v1.cue" in the same folder.
  return info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + extension);
}

}  // namespace

// The device is looked up once and shared for the dialog's lifetime. The pointer can be null, so
// each operation tests it before use.
CVirtualRecorderDlg::CVirtualRecorderDlg(uint8_t host, uint8_t target, uint8_t lun, QWidget* parent)
    : CInitDialog(parent), device_(dwbridge::DeviceAt(host, target, lun)) {
  setObjectName(QStringLiteral("virtualRecorderDialog"));
  setWindowTitle(Text(IDS_VR_CAPTION));
  auto* layout = new QVBoxLayout(this);
  auto* stateGroup = new QGroupBox(Text(IDS_VR_STATE_GROUP));
  auto* stateLayout = new QVBoxLayout(stateGroup);
  state_ = new QLabel;
  state_->setObjectName(QStringLiteral("state"));
  state_->setWordWrap(true);
  state_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  state_->setMinimumWidth(420);
  stateLayout->addWidget(state_);
  layout->addWidget(stateGroup);

  auto* blankGroup = new QGroupBox(Text(IDS_VR_BLANK_GROUP));
  auto* blankLayout = new QHBoxLayout(blankGroup);
  const int sizeTexts[3] = {IDS_VR_63, IDS_VR_74, IDS_VR_80};
  const char* sizeNames[3] = {"minutes63", "minutes74", "minutes80"};
  // The index order 63, 74, 80 is relied on by the insert handler below, which reads entries 0 and
  // 2 by number.
  for (int i = 0; i < 3; ++i) {
    sizes_[i] = new QRadioButton(Text(sizeTexts[i]));
    sizes_[i]->setObjectName(QString::fromLatin1(sizeNames[i]));
    blankLayout->addWidget(sizes_[i]);
  }
  // Radio buttons with the same parent exclude each other, so one size is selected from here on.
  sizes_[1]->setChecked(true);
  blankLayout->addStretch(1);
  layout->addWidget(blankGroup);

  auto* grid = new QHBoxLayout;
  auto* discColumn = new QVBoxLayout;
  auto* exportColumn = new QVBoxLayout;
  const int texts[6] = {IDS_VR_INSERT_BLANK, IDS_VR_LOAD_IMAGE, IDS_VR_EJECT,
                        IDS_VR_CLOSE_TRAY,   IDS_VR_EXPORT_RAW, IDS_VR_EXPORT_DATA};
  const char* names[6] = {"insertBlank", "loadImage", "eject",
                          "closeTray",   "exportRaw", "exportData"};
  // texts, names and the Button enum must keep the same order, because the handlers and
  // UpdateState find the buttons by enum value. Indexes 0 to 3 go to the disc column, 4 and 5 to
  // the export column.
  for (int i = 0; i < 6; ++i) {
    buttons_[i] = new QPushButton(Text(texts[i]));
    buttons_[i]->setObjectName(QString::fromLatin1(names[i]));
    (i < kExportRaw ? discColumn : exportColumn)->addWidget(buttons_[i]);
  }
  exportColumn->addStretch(1);
  grid->addLayout(discColumn);
  grid->addLayout(exportColumn);
  layout->addLayout(grid);
  result_ = new QLabel;
  result_->setObjectName(QStringLiteral("result"));
  result_->setWordWrap(true);
  layout->addWidget(result_);
  auto* close = new QPushButton(Text(IDS_VR_CLOSE));
  close->setObjectName(QStringLiteral("close"));
  close->setDefault(true);
  layout->addWidget(close, 0, Qt::AlignRight);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  connect(buttons_[kInsert], &QPushButton::clicked, this, [this] {
    // 74 is the fallback when neither the first nor the last button is checked.
    InsertBlank(sizes_[0]->isChecked() ? 63 : sizes_[2]->isChecked() ? 80 : 74);
  });
  connect(buttons_[kLoad], &QPushButton::clicked, this, [this] {
    FileDialogSpec spec;
    spec.objectName = QStringLiteral("loadImageDialog");
    spec.title = TitleOf(IDS_VR_LOAD_IMAGE);
    spec.filter = RawText(IDS_VR_LOAD_FILTER);
    spec.mustExist = true;
    const QString path = RunFileDialog(spec);
    // An empty path means no file was chosen; the recorder and the result line then stay as they
    // are.
    if (!path.isEmpty()) LoadImage(path);
  });
  connect(buttons_[kEject], &QPushButton::clicked, this, &CVirtualRecorderDlg::Eject);
  connect(buttons_[kCloseTray], &QPushButton::clicked, this, &CVirtualRecorderDlg::CloseTray);
  connect(buttons_[kExportRaw], &QPushButton::clicked, this, [this] {
    FileDialogSpec spec;
    spec.objectName = QStringLiteral("exportRawDialog");
    spec.title = TitleOf(IDS_VR_EXPORT_RAW);
    spec.filter = RawText(IDS_VR_EXPORT_RAW_FILTER);
    spec.defaultExtension = QStringLiteral("bin");
    spec.save = true;
    const QString path = RunFileDialog(spec);
    if (!path.isEmpty()) ExportRaw(path);
  });
  connect(buttons_[kExportData], &QPushButton::clicked, this, [this] {
    FileDialogSpec spec;
    spec.objectName = QStringLiteral("exportDataDialog");
    spec.title = TitleOf(IDS_VR_EXPORT_DATA);
    spec.filter = RawText(IDS_VR_EXPORT_DATA_FILTER);
    spec.defaultExtension = QStringLiteral("iso");
    spec.save = true;
    const QString path = RunFileDialog(spec);
    if (!path.isEmpty()) ExportUserData(path);
  });
}

CVirtualRecorderDlg::~CVirtualRecorderDlg() = default;

bool CVirtualRecorderDlg::IsEmulated(uint8_t host, uint8_t target, uint8_t lun) {
  auto device = dwbridge::DeviceAt(host, target, lun);
  // The null test must come first, since the status call dereferences the device.
  return device != nullptr && dwemu::GetDriveStatus(*device).emulated;
}

QString CVirtualRecorderDlg::DiscsFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
      .filePath(QStringLiteral("discwright/discs"));
}

QString CVirtualRecorderDlg::NewDiscFolder() const {
  const QString base =
      QDir(DiscsFolder())
          .filePath(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
  QString folder = base;
  // The name has a resolution of one second, so a second disc within that second needs a suffix:
  // if the base and base-2 exist, the result is base-3. This only finds a free name; the callers
  // create the folder.
  for (int n = 2; QFileInfo::exists(folder); ++n)
    folder = base + QLatin1Char('-') + QString::number(n);
  return folder;
}

void CVirtualRecorderDlg::OnInitDialog() {
  result_->clear();
  UpdateState();
}

QString CVirtualRecorderDlg::StateText() const { return state_->text(); }
QString CVirtualRecorderDlg::Result() const { return result_->text(); }

// Reads the drive anew and derives both the text and the enabled buttons from that one status. It
// leaves result_ alone, so the outcome of the last operation stays visible.
void CVirtualRecorderDlg::UpdateState() {
  const dwemu::DriveStatus status =
      device_ ? dwemu::GetDriveStatus(*device_) : dwemu::DriveStatus{};
  const bool usable = status.emulated && !status.inUse;
  // This is the coarse setting. The two early returns below rely on it to leave everything
  // disabled for a recorder that is not emulated or is in use.
  for (QPushButton* b : buttons_) b->setEnabled(usable);
  for (QRadioButton* r : sizes_) r->setEnabled(usable);
  if (!status.emulated) {
    state_->setText(Text(IDS_VR_NOT_EMULATED));
    return;
  }
  if (status.inUse) {
    state_->setText(Text(IDS_VR_IN_USE));
    return;
  }
  QStringList lines;
  dwemu::MediumInfo info;
  uint64_t written = 0;
  if (!status.hasMedium) {
    lines << Text(IDS_VR_TRAY_EMPTY);
  } else {
    // When the medium cannot be inspected the report is left out, but the line with its folder is
    // still shown.
    if (dwemu::InspectMedium(status.mediumDir, &info, &written)) {
      // The medium's own report: kind, capacity, sessions, tracks, PMA and written blocks.
      const QStringList report =
          QString::fromStdString(dwemu::DescribeMedium(info, written)).split(QLatin1Char('\n'));
      for (const QString& line : report) {
        if (!line.trimmed().isEmpty()) lines << line;
      }
    }
    lines << Text(IDS_VR_MEDIUM_LINE, status.mediumDir.c_str());
  }
  // Put in front last, so it heads the text whether a medium's report or the empty-tray line
  // follows.
  if (status.trayOpen) lines.prepend(Text(IDS_VR_TRAY_OPEN));
  // From here the general setting is narrowed: the tray can be closed only when open, ejected only
  // when closed with a medium in it, and exported only when the medium is not blank. Insert and
  // load stay enabled.
  buttons_[kCloseTray]->setEnabled(status.trayOpen);
  buttons_[kEject]->setEnabled(!status.trayOpen && status.hasMedium);
  buttons_[kExportRaw]->setEnabled(status.hasMedium && !info.IsBlank());
  buttons_[kExportData]->setEnabled(status.hasMedium && !info.IsBlank());
  while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
  state_->setText(lines.join(QLatin1Char('\n')));
}

// Common end of the operations: error is shown only when ok is false, and ok is passed through so
// that callers can return it directly.
bool CVirtualRecorderDlg::Finish(bool ok, const QString& doneText, const std::string& error) {
  result_->setText(ok ? doneText : Text(IDS_VR_FAILED, QString::fromStdString(error)));
  UpdateState();
  return ok;
}

bool CVirtualRecorderDlg::InsertBlank(int minutes) {
  if (!device_) return false;
  CBusyCursor busy(this);
  // Pass only 63, 74 or 80: another number would make a 74-minute disc while the message below
  // shows the number given.
  const dwemu::BlankDisc disc = minutes == 63   ? dwemu::BlankDisc::Min63
                                : minutes == 80 ? dwemu::BlankDisc::Min80
                                                : dwemu::BlankDisc::Min74;
  const QString folder = NewDiscFolder();
  QDir().mkpath(folder);
  std::string error;
  const std::string dir = folder.toStdString();
  // The disc is inserted only if it was created, so error comes from the first step that failed.
  const bool ok =
      dwemu::CreateBlankMedium(dir, disc, &error) && dwemu::InsertMedium(*device_, dir, &error);
  return Finish(ok, Text(IDS_VR_DONE_INSERTED, QString::number(minutes)), error);
}

bool CVirtualRecorderDlg::LoadImage(const QString& path) {
  if (!device_) return false;
  CBusyCursor busy(this);
  const QString folder = NewDiscFolder();
  QDir().mkpath(folder);
  std::string error;
  const std::string dir = folder.toStdString();
  std::unique_ptr<dwemu::Medium> medium;
  // The suffix decides the importer, in any letter case: "DISC.CUE" is read as a cue sheet, and
  // everything else is taken as an ISO image with no audio files.
  if (QFileInfo(path).suffix().compare(QLatin1String("cue"), Qt::CaseInsensitive) == 0) {
    medium = dwemu::ImportCueImage(path.toStdString(), dir, &error);
  } else {
    medium = dwemu::ImportIsoAndWav(path.toStdString(), {}, dir, dwemu::PressLayout(), &error);
  }
  // Remembered before the reset, which clears the pointer that told whether the import worked.
  const bool pressed = medium != nullptr;
  // The imported medium is released before the drive gets the same folder, and before the folder
  // may be removed below.
  medium.reset();
  const bool ok = pressed && dwemu::InsertMedium(*device_, dir, &error);
  // A failed import or insertion leaves no partly filled folder among the discs.
  if (!ok) QDir(folder).removeRecursively();
  return Finish(ok, Text(IDS_VR_DONE_LOADED, QFileInfo(path).fileName()), error);
}

bool CVirtualRecorderDlg::Eject() {
  if (!device_) return false;
  std::string error;
  const bool ok = dwemu::EjectMedium(*device_, false, &error);
  // Success has no text of its own: the result line is emptied and the state text shows the
  // change.
  return Finish(ok, QString(), error);
}

bool CVirtualRecorderDlg::CloseTray() {
  if (!device_) return false;
  std::string error;
  const bool ok = dwemu::LoadMedium(*device_, &error);
  return Finish(ok, QString(), error);
}

bool CVirtualRecorderDlg::ExportRaw(const QString& bin) {
  if (!device_) return false;
  CBusyCursor busy(this);
  // The status is read at the time of the export, so the folder is that of the disc in the drive
  // now.
  const dwemu::DriveStatus status = dwemu::GetDriveStatus(*device_);
  std::string error;
  auto medium = dwemu::Medium::Open(status.mediumDir, &error);
  dwemu::RawImagePaths paths;
  paths.bin = bin.toStdString();
  // "disc.bin" yields "disc.cue" and "disc.toc" beside it; the file dialog asked only about the
  // first name.
  paths.cue = WithExtension(bin, QStringLiteral("cue")).toStdString();
  paths.toc = WithExtension(bin, QStringLiteral("toc")).toStdString();
  const bool ok = medium != nullptr && dwemu::ExportRawImage(*medium, paths, &error);
  return Finish(ok, Text(IDS_VR_DONE_EXPORTED, bin), error);
}

bool CVirtualRecorderDlg::ExportUserData(const QString& path) {
  if (!device_) return false;
  CBusyCursor busy(this);
  const dwemu::DriveStatus status = dwemu::GetDriveStatus(*device_);
  std::string error;
  auto medium = dwemu::Medium::Open(status.mediumDir, &error);
  // A null medium skips the export, and the error from opening it is what Finish shows.
  const bool ok =
      medium != nullptr && dwemu::ExportUserDataImage(*medium, path.toStdString(), &error);
  return Finish(ok, Text(IDS_VR_DONE_EXPORTED, path), error);
}
