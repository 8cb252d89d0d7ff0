// CBlankCdrwDlg (see blank_cdrw_dlg.h).
#include "blank_cdrw_dlg.h"

#include <QApplication>

#include <dwdrive.h>
#include <dwhost/ui.h>
#include <dwlayout.h>

#include "dwjobs/recording_plan.h"
#include "dwjobs/texts.h"

#include "app/busy_cursor.h"
#include "app/modal_host.h"
#include "res/drive_strings.h"
#include "res/string_table.h"

using namespace dwgui;

// Erases a rewritable disc using the controls of CCloseCdrDlg, whose protected constructor takes
// this dialog's caption and two choices. The base keeps the radio buttons and m_disc in step and
// calls the overridden OnStart, which asks, blanks and reports in the status line.
CBlankCdrwDlg::CBlankCdrwDlg(QWidget* parent)
    : CCloseCdrDlg(parent, QStringLiteral("blankCdrwDialog"), Text(IDS_BLK_CAPTION),
                   Text(IDS_BLK_FAST), Text(IDS_BLK_ALL)) {}

// Replaces the base version without calling it, so the closing warning does not appear here.
void CBlankCdrwDlg::OnInitDialog() { ShowReadiness(dwjobs::text::kNoCdrwMedium); }

void CBlankCdrwDlg::OnStart() {
  // The result is not used; the outcome shown comes from cdrBlank alone.
  vcdrTestUnitReady();
  if (ShowMessage(QString::fromUtf8(dwjobs::text::kBlankQuestion), Text(IDS_APP_NAME),
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  CBusyCursor busy(this);
  ShowWorking(QString::fromUtf8(dwjobs::text::kBlanking));
  const uint32_t result = cdrBlank(m_disc == 1 ? CDR_BLANK_ALL : CDR_BLANK_FAST);
  QString text;
  if (result == CDR_OK) {
    text = QString::fromUtf8(dwjobs::text::kCompleted);
  } else if (result == CDR_NOT_SUPPORTED) {  // model 1 never blanks
    text = QString::fromUtf8(dwjobs::text::kBlankNotSupported);
  } else if (result == CDR_ILLEGAL_TRACK_MODE) {  // a write-once disc
    text = QString::fromUtf8(dwjobs::text::kBlankNotRewritable);
  } else {
    // The error code is fetched with no other drive call since cdrBlank.
    text = QString::fromStdString(std::string(dwjobs::text::kBlankFailed) +
                                  dwjobs::CodeDetail(GetCDRError()));
  }
  QApplication::beep();
  ShowStatus(text);
}
