// vfsWriteIso: the image of a tree track written to a file, after settling where on the medium
// the image will start.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/replacing_file.h"
#include "dwlayout/results.h"

#include "dwhost/controls.h"
#include "dwhost/fs.h"
#include "dwhost/ui.h"
#include "dwlayout/vfs.h"
#include "isofs/el_torito.h"
#include "isofs/iso_block_writer_sink.h"
#include "isofs/iso_start_address.h"
#include "common/strings.h"
#include "isofs/relocation.h"
#include "isofs/rock_ridge.h"
#include "isofs/vfs_volume.h"
#include "layout/disc_layout.h"
#include "recording/block_writer.h"

using dwengine::EngineString;
using dwengine::StringId;

namespace {

bool SameFile(const struct stat& a, const std::string& path) {
  struct stat b {};
  return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the output path is the layout's own index file or one of the tree's sources:
// writing the image there would destroy what it is made from.
bool OutputIsASource(const CDiscLayout& layout, CVfsVolume& tree, const std::string& target) {
  struct stat out {};
  if (::stat(target.c_str(), &out) != 0 || !S_ISREG(out.st_mode)) return false;
  if (!layout.m_indexPath.empty() && SameFile(out, layout.m_indexPath)) return true;
  std::vector<const CVfsNode*> stack{tree.Root()};
  while (!stack.empty()) {
    const CVfsNode* node = stack.back();
    stack.pop_back();
    if (!node->IsDirectory()) {
      if (node->bLocal && !node->strSource.empty() && SameFile(out, node->strSource)) return true;
      continue;
    }
    for (const auto& child : static_cast<const CVfsDirNode*>(node)->Children())
      stack.push_back(child.get());
  }
  return false;
}

// True when Verify Source has more to say of the tree than whether its sources read: a boot
// image the tree no longer holds, or, without Rock Ridge, folders below the primary tree's
// levels and entries that may be links. The source check cannot then be folded into the write.
bool NeedsWholeVerify(CVfsVolume& tree) {
  const isofs::BootSettings& boot = isofs::BootNow();
  const isofs::BootImages images = isofs::ResolveBootImages(tree);
  if ((!boot.biosImage.empty() && images.bios == nullptr) ||
      (!boot.efiImage.empty() && images.efi == nullptr))
    return true;
  if (isofs::RockRidgeOn()) return false;
  std::vector<std::pair<const CVfsDirNode*, int>> stack{{tree.Root(), 1}};
  while (!stack.empty()) {
    const auto [dir, level] = stack.back();
    stack.pop_back();
    for (const auto& child : dir->Children()) {
      const CVfsNode* node = child.get();
      if (!node->bLocal && !node->bModified) continue;
      if (node->IsDirectory()) {
        if (level + 1 > isofs::kPrimaryLevels) return true;
        stack.push_back({static_cast<const CVfsDirNode*>(node), level + 1});
      } else if (node->bLocal && !node->strLink.empty()) {
        return true;
      } else if (node->bLocal && node->dwSize == 0) {
        // An empty entry whose source is a link may be a link kept as one (its layout was
        // opened without Rock Ridge): the check decides.
        struct stat st {};
        if (::lstat(node->strSource.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return true;
      }
    }
  }
  return false;
}

}  // namespace

namespace {

int WriteIso(int track, char const* path, CProgressCtrl* progress, CEdit* status,
             bool checkSources) {
  CDiscLayout& layout = CDiscLayout::Instance();
  CVfsVolume* tree = layout.TreeOf(track);
  if (tree == nullptr || path == nullptr) return ZEZ_NO_SUCH_ITEM;
  if (checkSources && NeedsWholeVerify(*tree)) return ZEZ_SOURCE_UNVERIFIED;

  const std::string target = path;
  if (OutputIsASource(layout, *tree, target)) {
    dwhost::MessageBox(dwengine::FormatText(StringId::OutputIsASource, {target}),
                       EngineString(StringId::WriteIsoCaption), MB_OK | MB_ICONEXCLAMATION);
    return ZEZ_OUTPUT_IS_SOURCE;
  }
  std::uint32_t length = tree->Length();
  std::optional<std::uint64_t> free = dwhost::FreeSpace(target);
  if (free && *free < (static_cast<std::uint64_t>(length) + 1) * 2048) return ZEZ_DEST_NO_SPACE;

  std::uint32_t volumeSpace = 0;
  if (layout.m_previousSession && tree->ImageStart() != 0) {
    volumeSpace = length + tree->ImageStart();
  } else {
    layout.m_previousSession = false;
    const char* caption = EngineString(StringId::WriteIsoCaption);
    int answer = dwhost::MessageBox(EngineString(StringId::BlankMediumQuestion), caption,
                                    MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
      // A blank medium: the image starts at block 0, whatever start the tree had.
      length = tree->LayOut(0);
      volumeSpace = length;
    } else {
      std::uint32_t start = 0;
      int rc = isofs::QueryFirstWritableAddress(&start);
      if (rc == isofs::kStartAddressNotReady) {
        dwhost::MessageBox(EngineString(StringId::DriveNotReady), caption,
                           MB_OK | MB_ICONEXCLAMATION);
        return ZEZ_SOURCE_NOT_OPENED;
      }
      if (rc != isofs::kStartAddressOk) {
        dwhost::MessageBox(EngineString(StringId::NotWritable), caption,
                           MB_OK | MB_ICONEXCLAMATION);
        return ZEZ_SOURCE_NOT_OPENED;
      }
      length = tree->LayOut(start);
      volumeSpace = length + start;
    }
  }

  // The image takes the target's place only when complete: a failed or killed write leaves
  // an earlier image as it was.
  dwengine::ReplacingFile output;
  const std::string written = output.Begin(target);
  CBlockWriter writer(progress, status);
  if (written.empty() || !writer.OpenFile(written)) return ZEZ_OUTPUT_NOT_OPENED;
  if (checkSources) writer.CheckSourcesQuietly();
  writer.SetTrackFormat(2048, 0, 0, 0);
  if (!writer.BeginTrack(length)) {
    writer.EndTrack(0);
    return ZEZ_DEST_NO_SPACE;
  }
  if (status != nullptr) status->SetWindowText(EngineString(StringId::WritingIso));
  CBlockWriterSink sink(writer);
  int rc = tree->Write(volumeSpace, sink, true);
  int end = writer.EndTrack(1);
  if (rc == 0) rc = end;
  if (rc == 0 && output.Commit() != 0) rc = 9;
  return rc;
}

}  // namespace

int vfsWriteIso(int track, char const* path, CProgressCtrl* progress, CEdit* status) {
  return WriteIso(track, path, progress, status, false);
}

int vfsWriteIsoCheckingSources(int track, char const* path, CProgressCtrl* progress,
                               CEdit* status) {
  return WriteIso(track, path, progress, status, true);
}
