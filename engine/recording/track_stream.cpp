// zezStreamTrack: the blocks a track of the layout gives the recorder, produced exactly as the
// recording produces them (the same block writer and image builder) but handed to a caller,
// so that a recorded disc can be compared with its layout without a copy of the image.
#include <unistd.h>

#include "common/source_files.h"
#include "dwlayout/recording.h"
#include "dwlayout/results.h"
#include "isofs/iso_block_writer_sink.h"
#include "isofs/vfs_volume.h"
#include "layout/disc_layout.h"
#include "recording/block_writer.h"
#include "recording/burn_request.h"

int zezStreamTrack(int index, std::uint32_t startAddr, const ZezBlockSink& take) {
  CLayoutTrack* track = CDiscLayout::Instance().Track(index);
  if (track == nullptr || !take) return ZEZ_NO_SUCH_ITEM;
  const std::uint16_t blockSize = dwengine::BlockSizeOfMode(track->m_prop.bMode);
  CBlockWriter writer(nullptr, nullptr);
  writer.OpenSink([&](const std::uint8_t* data, std::size_t bytes) {
    return take(data, static_cast<std::uint32_t>(bytes / blockSize));
  });
  writer.SetTrackFormat(blockSize, track->m_prop.bMode, 0, startAddr);
  writer.BeginTrack(track->m_prop.dwLength);
  int result = 0;
  if (track->IsTree()) {
    CVfsVolume* tree = track->m_tree.get();
    if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
    // Laid out where it was recorded, as the recording lays out a tree streamed on the fly.
    if (tree->ImageStart() != startAddr) tree->LayOut(startAddr);
    CBlockWriterSink sink(writer);
    result = tree->Write(tree->ImageStart() + tree->Length(), sink, true);
  } else {
    const int fd = dwengine::OpenRegularFd(track->m_source);
    if (fd < 0) return ZEZ_SOURCE_NOT_OPENED;
    result = writer.AppendFromHandle(fd, track->m_prop.eSource);
    ::close(fd);
  }
  const int ended = writer.EndTrack(0);
  return result != 0 ? result : ended;
}
