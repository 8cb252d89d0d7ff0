// The dialogs that plug into the main frame's seams. Each room adds its registration here when
// its dialog lands; until then the command that opens it stays disabled.
#include "frame/dialog_seams.h"
#include "panes/item_sheets.h"

#include <QDialog>

#include <algorithm>

#include <dwhost/ui.h>

#include "dialogs/about_cdr_dlg.h"
#include "dialogs/blank_cdrw_dlg.h"
#include "dialogs/close_cdr_dlg.h"
#include "dialogs/read_cdr_dlg.h"
#include "dialogs/select_cdr_dlg.h"
#include "dialogs/target_size_dlg.h"
#include "dialogs/verify_source_dlg.h"
#include "dialogs/virtual_recorder_dlg.h"
#include "dialogs/write_cdr_dlg.h"
#include "dwjobs/position.h"
#include "app/zez_app.h"
#include "frame/main_frame.h"

namespace dwgui {

// Fills the shared table of dialog seams with functions that the main frame can call without
// knowing the dialog classes. Each of the dialog lambdas here builds its dialog on the stack, runs
// it modally and copies any results out before the dialog is destroyed. It has to run before a
// command uses a seam, and running it again just assigns the same functions.
void RegisterDialogs() {
  DialogSeams& seams = Seams();
  // The drive dialogs.
  seams.selectCdr = [](QWidget* parent, const std::vector<_cdrDriveEntry_t>& drives, int& chosen) {
    CSelectCdrDlg dialog(parent);
    // The dialog borrows the caller's array, which stays valid because DoModal returns before the
    // vector can go away.
    dialog.m_list = drives.data();
    // The count has eight bits: 256 drives would wrap to 0, so the list is cut at 255.
    dialog.m_count = static_cast<uint8_t>(std::min<size_t>(drives.size(), 255));
    const bool ok = dialog.DoModal() == QDialog::Accepted;
    // The index is copied on Cancel too, so the caller must check the returned code before using
    // it.
    chosen = dialog.m_index;
    return ok ? IDOK : IDCANCEL;
  };
  seams.aboutCdr = [](QWidget* parent, uint8_t host, uint8_t target, uint8_t lun) {
    CAboutCdrDlg dialog(host, target, lun, parent);
    dialog.DoModal();
  };
  seams.closeCdr = [](QWidget* parent) {
    CCloseCdrDlg dialog(parent);
    dialog.DoModal();
  };
  seams.blankCdrw = [](QWidget* parent) {
    CBlankCdrwDlg dialog(parent);
    dialog.DoModal();
  };
  seams.targetSize = [](QWidget* parent, uint32_t capacity, int& choice, uint32_t& newCapacity) {
    CTargetSizeDlg dialog(parent);
    dialog.m_capacity = capacity;
    dialog.m_choice = choice;
    // Cancel returns before the outputs are written, so the caller's choice and capacity keep
    // their values.
    if (dialog.DoModal() != QDialog::Accepted) return IDCANCEL;
    choice = dialog.m_choice;
    newCapacity = dialog.m_capacity;
    return IDOK;
  };
  seams.readCdr = [](QWidget* parent, bool hasTreeTrack, int& chosenTrack) {
    // A parent that is not the main frame gives null here; positions are then shown in blocks and
    // the closing step on the frame is skipped.
    auto* frame = qobject_cast<CMainFrame*>(parent);
    CReadCdrDlg dialog(frame != nullptr ? frame->App().PositionForm() : dwjobs::kPositionBlocks,
                       hasTreeTrack, parent);
    const int result = dialog.DoModal();
    chosenTrack = dialog.SelectedNumber();
    // Runs after the dialog has closed, whatever its result, while the dialog object still exists.
    if (frame != nullptr) frame->FinishBackgroundOperation();
    return result;
  };
  seams.writeCdr = [](CMainFrame& frame) {
    CWriteCdrDlg dialog(frame, &frame);
    dialog.DoModal();
  };
  seams.verifySource = [](CMainFrame& frame, bool autoClose) {
    return RunVerification(frame, autoClose);
  };
  seams.virtualRecorder = [](QWidget* parent, uint8_t host, uint8_t target, uint8_t lun) {
    CVirtualRecorderDlg dialog(host, target, lun, parent);
    dialog.DoModal();
  };
  seams.isEmulated = &CVirtualRecorderDlg::IsEmulated;
}

}  // namespace dwgui
