// Where the dialogs that live in their own rooms plug into the main frame: the Write CD-R and
// Verify Source dialogs, the Read CD-R dialog, drive selection and information, Close CD-R and
// the target size dialog. Each is registered once at start-up (app/register_dialogs.cpp); a
// command whose dialog is not registered stays disabled.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <dwdrive.h>

class CMainFrame;
class QWidget;

namespace dwgui {

struct DialogSeams {
  // CSelectCdrDlg: the recorders found; returns 1 (OK) with the chosen index, else 2.
  std::function<int(QWidget* parent, const std::vector<_cdrDriveEntry_t>& drives, int& chosen)>
      selectCdr;
  // CAboutCdrDlg for a recorder.
  std::function<void(QWidget* parent, uint8_t host, uint8_t target, uint8_t lun)> aboutCdr;
  // CCloseCdrDlg.
  std::function<void(QWidget* parent)> closeCdr;
  // CBlankCdrwDlg.
  std::function<void(QWidget* parent)> blankCdrw;
  // CTargetSizeDlg: the capacity and the remembered choice in, the new ones out; returns 1 for OK.
  std::function<int(QWidget* parent, uint32_t capacity, int& choice, uint32_t& newCapacity)>
      targetSize;
  // The Read CD-R dialog: told whether the layout has a tree track; returns 1039 (Load) with
  // the data track chosen on the medium, or any other result.
  std::function<int(QWidget* parent, bool hasTreeTrack, int& chosenTrack)> readCdr;
  // The Write CD-R dialog for the tree pane's layout.
  std::function<void(CMainFrame& frame)> writeCdr;
  // Verify Source: 1 when every source exists. autoClose closes the dialog by itself when
  // nothing is missing.
  std::function<int(CMainFrame& frame, bool autoClose)> verifySource;
  // The data track's property sheet (track 0), shown before Write ISO Image.
  std::function<void(CMainFrame& frame, int track)> trackProperties;
  // The Virtual Recorder dialog for the selected recorder when it is an emulated one; isEmulated
  // tells whether it is.
  std::function<void(QWidget* parent, uint8_t host, uint8_t target, uint8_t lun)> virtualRecorder;
  std::function<bool(uint8_t host, uint8_t target, uint8_t lun)> isEmulated;
};

DialogSeams& Seams();
// Registers the dialogs of this build (app/register_dialogs.cpp).
void RegisterDialogs();

}  // namespace dwgui
