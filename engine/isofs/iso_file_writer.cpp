// vfsWriteIso: the image of a tree track written to a file, after settling where on the medium
// the image will start.
#include <cstdio>
#include <string>

#include "dwhost/controls.h"
#include "dwhost/fs.h"
#include "dwhost/ui.h"
#include "dwlayout/vfs.h"
#include "isofs/iso_block_writer_sink.h"
#include "isofs/iso_start_address.h"
#include "common/strings.h"
#include "isofs/vfs_volume.h"
#include "layout/disc_layout.h"
#include "recording/block_writer.h"

using dwengine::EngineString;
using dwengine::StringId;

int vfsWriteIso(int track, char const* path, CProgressCtrl* progress, CEdit* status) {
  CDiscLayout& layout = CDiscLayout::Instance();
  CVfsVolume* tree = layout.TreeOf(track);
  if (tree == nullptr || path == nullptr) return 1;

  std::uint32_t length = tree->Length();
  const std::string target = path;
  std::optional<std::uint64_t> free = dwhost::FreeSpace(target);
  if (free && *free < (static_cast<std::uint64_t>(length) + 1) * 2048) return 10;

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
        return 20;
      }
      if (rc != isofs::kStartAddressOk) {
        dwhost::MessageBox(EngineString(StringId::NotWritable), caption,
                           MB_OK | MB_ICONEXCLAMATION);
        return 20;
      }
      length = tree->LayOut(start);
      volumeSpace = length + start;
    }
  }

  CBlockWriter writer(progress, status);
  if (!writer.OpenFile(target)) return 9;
  writer.SetTrackFormat(2048, 0, 0, 0);
  if (!writer.BeginTrack(length)) {
    writer.EndTrack(0);
    std::remove(target.c_str());
    return 10;
  }
  if (status != nullptr) status->SetWindowText(EngineString(StringId::WritingIso));
  CBlockWriterSink sink(writer);
  int rc = tree->Write(volumeSpace, sink, true);
  int end = writer.EndTrack(1);
  return rc != 0 ? rc : end;
}
