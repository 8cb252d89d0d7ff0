// Loading the directory of the medium's last data session into a tree track, so that the next
// session carries the old files forward.
#include <cstdint>

#include "dwdrive.h"
#include "dwlayout/results.h"
#include "dwlayout/vfs.h"
#include "layout/disc_layout.h"
#include "layout/session_load_source.h"

int vfsLoadTrack(int track, unsigned char cdTrack, CEdit* status) {
  CDiscLayout& layout = CDiscLayout::Instance();
  CVfsVolume* tree = layout.TreeOf(track);
  if (tree == nullptr || layout.Session() == nullptr) return ZEZ_NO_SUCH_ITEM;
  CCdTrackBlockSource source;
  if (!source.Open(cdTrack)) return ZEZ_CD_UNREADABLE;
  if (int rc = LoadCdTrackTree(track, source, status)) return rc;
  // The next session starts at the first writable address: a disc that takes none cannot
  // carry the old files forward, and the load counts as failed.
  std::uint8_t address[4] = {};
  if (cdrGetFirstWritableAddr(0, 0, 1, address) != CDR_OK) return ZEZ_CD_UNREADABLE;
  layout.Session()->m_prop.dwStartAddr = vcdrConvertAddress(address);
  layout.RefreshPositions();
  layout.m_previousSession = true;
  return 0;
}
