// The recorder destination of the block writer and the CD-track kind of the block reader.
// Nothing here is reachable yet: a writer only becomes a recorder writer, and a reader a
// CD-track reader, through the recorder calls that belong in this file.
#include "dwlayout/results.h"
#include "recording/block_reader.h"
#include "recording/block_writer.h"

int CBlockWriter::RecorderBeforeTrack(std::uint32_t /*blocks*/)
{
    return 0;
}

int CBlockWriter::RecorderTakeBatch(std::uint16_t /*blocks*/)
{
    return ZEZ_OUTPUT_WRITE_FAILED;
}

int CBlockWriter::RecorderEndTrack(int /*synchronise*/)
{
    return 0;
}

int CBlockReader::ReadTrackBlocks(std::uint32_t /*first*/, std::uint32_t /*count*/, void* /*buffer*/)
{
    return ZEZ_SOURCE_READ_FAILED;
}
