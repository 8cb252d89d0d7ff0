// The data-track volume.
#include "isofs/vfs_volume.h"

CVfsVolume::CVfsVolume() = default;
CVfsVolume::~CVfsVolume() = default;

std::uint32_t CVfsVolume::LayOut(std::uint32_t /*startAddr*/)
{
    // An empty tree ends at block 21; a track is never shorter than 300 blocks.
    return 300;
}

int CVfsVolume::RootEntryCount() const { return 0; }
