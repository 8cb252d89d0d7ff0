// Checking before a recording that every source file of the layout can still be read, with a
// notification to the front end's window for each file as it goes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "common/source_files.h"
#include "dwhost/window_c.h"
#include "dwlayout/recording.h"
#include "dwlayout/results.h"
#include "dwlayout/layout.h"
#include "isofs/el_torito.h"
#include "isofs/relocation.h"
#include "isofs/rock_ridge.h"
#include "layout/disc_layout.h"

namespace {

// True when path is a regular file of size bytes (opened without waiting on it).
bool SizeIs(const std::string& path, std::uint64_t size) {
  const dwengine::OpenedSource source = dwengine::OpenRegularSource(path);
  if (source.fd < 0) return false;
  ::close(source.fd);
  return source.size == size;
}

// A link kept as a link: one read as such, or, in a layout opened without Rock Ridge, an empty
// entry whose source is a link that does not lead to an empty file (a followed link has its
// target's size).
bool IsKeptLink(const CVfsNode& file) {
  if (!file.strLink.empty()) return true;
  if (file.dwSize != 0 || (file.bFlags & 0x02) != 0) return false;
  struct stat st {};
  if (::lstat(file.strSource.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  return ::stat(file.strSource.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0;
}

// Walks the local and modified nodes of a tree in pre-order, children in list order (the order
// in which the image is written), testing each local file.
class SourceWalk {
 public:
  SourceWalk(HWND window, int& failed) : m_window(window), m_failed(failed) {}

  // 0 when the walk ran to its end, else the pump's result (201, 299). level: dir's level in
  // the tree (the root is 1); path: dir's path in the tree.
  int Walk(const CVfsDirNode* dir, int level = 1, const std::string& path = {}) {
    for (const auto& child : dir->Children()) {
      const CVfsNode* node = child.get();
      if (!node->bLocal && !node->bModified) continue;
      if (node->IsDirectory()) {
        const std::string childPath = path + "\\" + node->strName;
        // Relocation keeps the primary tree within its levels only with Rock Ridge on.
        if (level + 1 == isofs::kPrimaryLevels + 1 && !isofs::RockRidgeOn())
          SendMessage(m_window, ZEZ_VERIFY_TOO_DEEP,
                      reinterpret_cast<WPARAM>(node->strName.c_str()),
                      reinterpret_cast<LPARAM>(childPath.c_str()));
        if (int rc = Walk(static_cast<const CVfsDirNode*>(node), level + 1, childPath)) return rc;
        continue;
      }
      if (!node->bLocal) continue;
      if (int rc = zezBkgroundRefresh()) return rc;
      Test(*node);
    }
    return 0;
  }

 private:
  void Test(const CVfsNode& file) {
    UINT message = ZEZ_VERIFY_READABLE;
    if (!isofs::RockRidgeOn() && IsKeptLink(file)) {
      // Without Rock Ridge the image has no way to hold the link: it would become an empty file.
      message = ZEZ_VERIFY_LINK_NEEDS_ROCK_RIDGE;
      ++m_failed;
    } else if (!file.strLink.empty()) {
      // A link kept as a link needs only its target, which the layout holds.
    } else if (::access(file.strSource.c_str(), R_OK) != 0) {
      // A file that exists but cannot be read for any reason other than being absent is
      // reported as not accessible.
      message = errno == ENOENT || errno == ENOTDIR ? ZEZ_VERIFY_NOT_FOUND : ZEZ_VERIFY_NO_ACCESS;
      ++m_failed;
    } else if ((file.bFlags & 0x02) == 0 && !SizeIs(file.strSource, file.dwSize)) {
      // The recording would stop at this file: a size changed since it was laid out.
      message = ZEZ_VERIFY_SIZE_CHANGED;
      ++m_failed;
    }
    SendMessage(m_window, message, reinterpret_cast<WPARAM>(file.strName.c_str()),
                reinterpret_cast<LPARAM>(file.strSource.c_str()));
  }

  HWND m_window;
  int& m_failed;
};

// The boot images the layout names that its tree no longer holds, each notified.
int MissingBootImages(HWND window, CVfsVolume& tree) {
  const isofs::BootSettings& boot = isofs::BootNow();
  const isofs::BootImages images = isofs::ResolveBootImages(tree);
  int missing = 0;
  const struct {
    const char* kind;
    const std::string& path;
    const CVfsNode* node;
  } wanted[] = {{"BIOS", boot.biosImage, images.bios}, {"EFI", boot.efiImage, images.efi}};
  for (const auto& image : wanted) {
    if (image.path.empty() || image.node != nullptr) continue;
    ++missing;
    SendMessage(window, ZEZ_VERIFY_BOOT_IMAGE_MISSING, reinterpret_cast<WPARAM>(image.kind),
                reinterpret_cast<LPARAM>(image.path.c_str()));
  }
  return missing;
}

bool CanOpen(const std::string& path) {
  const int fd = dwengine::OpenRegularFd(path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

int zezVerifySource(HWND window, CEdit* /*unused*/) {
  CDiscLayout& layout = CDiscLayout::Instance();
  int failed = 0;
  int stopped = 0;
  zezEnableBkground(1);
  for (int i = 0; i < layout.TrackCount() && stopped == 0; ++i) {
    CLayoutTrack* track = layout.Track(i);
    if (track->IsFileSourced()) {
      if (!CanOpen(track->m_source)) {
        ++failed;
        SendMessage(window, ZEZ_VERIFY_TRACK_NOT_OPENED, static_cast<WPARAM>(i),
                    reinterpret_cast<LPARAM>(track->m_source.c_str()));
      }
      continue;
    }
    if (CVfsVolume* tree = layout.TreeOf(i)) {
      stopped = SourceWalk(window, failed).Walk(tree->Root());
      failed += MissingBootImages(window, *tree);
    }
  }
  zezEnableBkground(0);
  // A walk that the front end stopped has not shown that the sources are there: it fails,
  // so that a recording that asked for the check does not start.
  return stopped != 0 ? stopped : failed;
}
