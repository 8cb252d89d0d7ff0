// The item property sheets (see item_sheets.h).
#include "item_sheets.h"

#include <dwhost/ui.h>
#include <dwlayout.h>

#include <QTabWidget>

#include "app/modal_host.h"
#include "pages/boot_page.h"
#include "pages/prop_file_page.h"
#include "pages/prop_sheet.h"
#include "pages/rock_ridge_page.h"
#include "pages/session_page.h"
#include "pages/track_page.h"
#include "pages/vd_date_page.h"
#include "pages/vd_name_page.h"
#include "res/string_table.h"

namespace dwgui {
namespace {
// Runs the modal property sheets that edit the engine's records. Each function reads a record,
// loads pages from it and, after OK, lets the pages save into that same record before handing it
// back, so whatever a page does not touch keeps the value that was read. Cancel returns false
// before the engine is written to. TrackSheet passes tree tracks on to DataTrackSheet.
constexpr int kPathBuffer = 256;
}

bool SessionSheet() {
  _zezSessionProp_t session{};
  zezGetSessionProp(0, &session);
  CPropSheet sheet(IDS_PROPERTIES, DialogParent());
  auto* page = new CSessionPage;
  page->LoadSessionProp(session);
  sheet.AddPage(page);
  if (sheet.DoModal() != IDOK) return false;
  page->SaveSessionProp(session);
  zezSetSessionProp(0, &session);
  return true;
}

bool TrackSheet(int track) {
  _zezTrackProp_t record{};
  // Asked with a length of 0, as the record has no path buffer yet; eSource then decides which
  // sheet opens.
  if (zezGetTrackProp(track, &record, 0) != 0) return false;
  if (record.eSource == TS_TREE) return DataTrackSheet(track);
  char source[kPathBuffer] = {};
  // The record points into this stack buffer, so it must not be kept beyond this function.
  record.lpszSource = source;
  zezGetTrackProp(track, &record, kPathBuffer);
  CPropSheet sheet(IDS_PROPERTIES, DialogParent());
  auto* page = new CTrackPage;
  page->m_trackNumber = QString::number(track + 1);
  page->LoadTrackProp(record);
  page->m_copyPermitted = zezGetTrackCopy(track) == 1;
  sheet.AddPage(page);
  if (sheet.DoModal() != IDOK) return false;
  page->SaveTrackProp(record);
  zezSetTrackProp(track, &record);
  // Tested after SaveTrackProp, so the mode now in the record decides whether the copy permission
  // is written.
  if (record.bMode == TM_CDDA) zezSetTrackCopy(track, page->m_copyPermitted ? 1 : 0);
  return true;
}

bool DataTrackSheet(int track) {
  _zezTrackProp_t record{};
  record.lpszSource = nullptr;  // the source field stays empty
  if (zezGetTrackProp(track, &record, 0) != 0) return false;
  record.lpszSource = nullptr;
  CPropSheet sheet(IDS_PROPERTIES, DialogParent());
  auto* general = new CTrackPage;
  general->m_trackNumber = QString::number(track + 1);
  general->LoadTrackProp(record);
  tagIsoVolumeDescriptor desc{};
  vfsGetVolDesc(track, &desc);
  auto* names = new CVDNamePage;
  auto* dates = new CVDDatePage;
  names->LoadVolDesc(desc);
  dates->LoadVolDesc(desc);
  sheet.AddPage(general);
  sheet.AddPage(names);
  // Index 2 is the dates page because it is added third; a page put before it would shift the
  // index.
  sheet.AddPage(dates);
  // A tab reads "&" as its mnemonic mark; the page's title shows the character itself.
  sheet.Tabs()->setTabText(2, dates->Title().replace(QLatin1Char('&'), QLatin1String("&&")));
  auto* rockRidge = new CRockRidgePage;
  rockRidge->m_setting = zezGetRockRidge();
  auto* boot = new CBootPage(track);
  boot->LoadBoot();
  sheet.AddPage(rockRidge);
  sheet.AddPage(boot);
  if (sheet.DoModal() != IDOK) return false;
  zezSetRockRidge(rockRidge->m_setting);
  boot->SaveBoot();
  // Both change the image's length: the layout's positions follow.
  zezRefreshPosition();
  general->SaveTrackProp(record);
  zezSetTrackProp(track, &record);
  // Names and dates save into the one descriptor, so a single vfsSetVolDesc call stores both
  // pages' changes.
  names->SaveVolDesc(desc);
  dates->SaveVolDesc(desc);
  vfsSetVolDesc(track, &desc);
  return true;
}

bool FileSheet(int track, const QString& path) {
  char name[kPathBuffer] = {};
  char source[kPathBuffer] = {};
  _vfsfinddata_t record{};
  record.lpszName = name;
  record.lpszSource = source;
  const QByteArray entry = path.toLocal8Bit();
  // Fills name and source through the record's pointers; both buffers must live until
  // vfsSetFileProp has run.
  if (vfsGet(track, entry.constData(), &record, kPathBuffer, kPathBuffer) != 0) return false;
  CPropSheet sheet(IDS_PROPERTIES, DialogParent());
  auto* page = new CPropFilePage;
  page->LoadFindData(record);
  sheet.AddPage(page);
  if (sheet.DoModal() != IDOK) return false;
  page->SaveFindData(record);
  // Addressed by the name the entry had when the sheet opened, not by the name in the record.
  vfsSetFileProp(track, entry.constData(), &record);
  return true;
}

}  // namespace dwgui
