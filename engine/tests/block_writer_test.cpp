// The block writer's file destination and the file reader: block and record rules, batches,
// padding, whole-file appends (WAV data chunks included), retry prompts and file modes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "dwhost/controls.h"
#include "dwhost/ui.h"
#include "dwlayout.h"
#include "dwtesting/manual_clock.h"
#include "dwtesting/scripted_ui_host.h"
#include "dwtesting/temp_dir.h"
#include "recording/block_reader.h"
#include "recording/block_writer.h"
#include "test_files.h"

namespace {

using dwtesting::ReadFile;

// Checks the bytes that CBlockWriter puts into a file and that CBlockReader takes out of one. A
// writer test opens a destination, sets the track format, begins a track, appends data and ends
// the track, in that order, then reads the file back and compares it. Open does the first three
// steps on the fixture's writer; tests that need a fresh writer make their own. Scripted hosts
// answer the retry questions and record the boxes shown. BlocksInBatch counts blocks still
// collected in memory, BlocksWritten those handed to the file.
class BlockWriterTest : public ::testing::Test {
 protected:
  // A writer to out.img with the given block size, prepared for a track of `blocks`.
  void Open(std::uint16_t blockSize = 2048, std::uint32_t blocks = 300) {
    out = dir.Path("out.img");
    ASSERT_EQ(writer.OpenFile(out), 1);
    // The result is the batch size in bytes, 16 blocks. A failed ASSERT in this helper leaves the
    // helper alone, and the calling test runs on.
    EXPECT_EQ(writer.SetTrackFormat(blockSize, 0, 0, 0), 16u * blockSize);
    ASSERT_EQ(writer.BeginTrack(blocks), 1);
  }
  std::string Written() { return ReadFile(out); }

  dwtesting::TempDir dir;
  dwhost::MemoryProgress progress;
  dwhost::MemoryEdit status;
  // Holds pointers to the two controls, so it is declared after them and destroyed before them and
  // the temporary folder.
  CBlockWriter writer{&progress, &status};
  std::string out;
};

TEST_F(BlockWriterTest, StartsPreparing) {
  EXPECT_EQ(status.GetWindowText(), "Preparing ...");
  EXPECT_EQ(writer.BlockSize(), 2048);
  EXPECT_EQ(writer.ChunkSize(), 0x8000u);
  EXPECT_EQ(writer.Destination(), CBlockWriter::kToNone);
}

TEST_F(BlockWriterTest, RunOnContinuesIntoNextBlock) {
  Open();
  const std::string data = enginetest::SoundBytes(3000);
  EXPECT_EQ(writer.Append(data.data(), data.size(), true), 0);
  EXPECT_EQ(writer.BlocksInBatch(), 1);
  // 3000 bytes fill one block of 2048 and leave 952 in the next. EndTrack pads that block with
  // 1096 zeros but does not fill up the 300 blocks announced in Open; that is the work of Finish.
  EXPECT_EQ(writer.BytesInBlock(), 952);
  ASSERT_EQ(writer.EndTrack(0), 0);
  const std::string file = Written();
  ASSERT_EQ(file.size(), 4096u);
  EXPECT_EQ(file.substr(0, 3000), data);
  EXPECT_EQ(file.substr(3000), std::string(1096, '\0'));
}

TEST_F(BlockWriterTest, RecordNeverCrossesABlock) {
  Open();
  const std::string head(1990, 'h');
  const std::string record(100, 'r');
  ASSERT_EQ(writer.Append(head.data(), head.size(), true), 0);
  // With false the record must stay whole. 1990 + 100 would pass 2048, so the open block is closed
  // with 58 zeros and the record starts the next one.
  ASSERT_EQ(writer.Append(record.data(), record.size(), false), 0);
  EXPECT_EQ(writer.BlocksInBatch(), 1);
  EXPECT_EQ(writer.BytesInBlock(), 100);
  // A record that fits exactly stays in its block.
  const std::string fits(1948, 'f');
  ASSERT_EQ(writer.Append(fits.data(), fits.size(), false), 0);
  EXPECT_EQ(writer.BlocksInBatch(), 2);
  // 100 + 1948 is exactly 2048: the block counts as complete at once, so EndTrack has no open
  // block to pad.
  EXPECT_EQ(writer.BytesInBlock(), 0);
  ASSERT_EQ(writer.EndTrack(0), 0);
  const std::string file = Written();
  ASSERT_EQ(file.size(), 4096u);
  EXPECT_EQ(file.substr(0, 1990), head);
  EXPECT_EQ(file.substr(1990, 58), std::string(58, '\0'));
  EXPECT_EQ(file.substr(2048, 100), record);
  EXPECT_EQ(file.substr(2148), fits);
}

TEST_F(BlockWriterTest, BatchesOfSixteenBlocks) {
  Open(2048, 40);
  EXPECT_EQ(progress.upper(), 3);  // ceil(40 / 16)
  const std::string block(2048, 'b');
  for (int i = 0; i < 16; ++i) ASSERT_EQ(writer.Append(block.data(), block.size(), true), 0);
  EXPECT_EQ(Written().size(), 16u * 2048);  // handed on as soon as it was full
  EXPECT_EQ(writer.BlocksWritten(), 16u);
  ASSERT_EQ(writer.Append(block.data(), block.size(), true), 0);
  EXPECT_EQ(Written().size(), 16u * 2048);
  // True also hands on the part-filled batch. The open block is empty here, so no padding block is
  // added: 17 blocks, not 18.
  ASSERT_EQ(writer.CloseBlock(true), 0);
  EXPECT_EQ(Written().size(), 17u * 2048);
  EXPECT_EQ(writer.Flush(), 0);  // nothing collected: nothing happens
  // One step for each batch handed on, the short one included; the empty Flush adds none.
  EXPECT_EQ(progress.GetPos(), 2);
  EXPECT_EQ(writer.EndTrack(0), 0);
  EXPECT_EQ(writer.Destination(), CBlockWriter::kToNone);
}

TEST_F(BlockWriterTest, FinishPadsToThreeHundredBlocks) {
  struct Case {
    std::uint32_t blocks;
    std::uint32_t total;
  };
  // Below 300 the gap is filled; from 300 on nothing is added. 317 is no multiple of 16 either, so
  // its last batch is short (19 x 16 + 13).
  for (const Case c :
       {Case{100, 300}, Case{0, 300}, Case{299, 300}, Case{300, 300}, Case{317, 317}}) {
    CBlockWriter w(nullptr, nullptr);
    const std::string path = dir.Path("pad.img");
    ASSERT_EQ(w.OpenFile(path), 1);
    w.SetTrackFormat(2048, 0, 0, 0);
    ASSERT_EQ(w.BeginTrack(c.blocks), 1);
    const std::string block(2048, '\x5a');
    for (std::uint32_t i = 0; i < c.blocks; ++i)
      ASSERT_EQ(w.Append(block.data(), block.size(), true), 0);
    // Finish comes before EndTrack, while the destination is still open, and the block count
    // includes the padding once it returns.
    ASSERT_EQ(w.Finish(), 0);
    EXPECT_EQ(w.BlocksWritten(), c.total) << c.blocks;
    ASSERT_EQ(w.EndTrack(0), 0);
    const std::string file = ReadFile(path);
    ASSERT_EQ(file.size(), std::size_t{c.total} * 2048) << c.blocks;
    // The first byte that is not filler marks where the padding begins: 299 blocks give offset
    // 612352, and a track without padding gives npos.
    EXPECT_EQ(file.find_first_not_of('\x5a'),
              c.blocks == c.total ? std::string::npos : c.blocks * 2048u);
    EXPECT_EQ(file.find_first_not_of('\0', std::size_t{c.blocks} * 2048), std::string::npos);
  }
}

TEST_F(BlockWriterTest, WavFileGivesItsDataChunk) {
  const std::string list = enginetest::Chunk("LIST", std::string(3000, 'L'));
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t dataOffset;
    std::size_t dataBytes;
  };
  // dataOffset and dataBytes name the stretch of input expected in the output. Without a data
  // chunk the first 44 bytes are skipped and the rest is taken as samples; with an empty one the
  // image stays empty.
  const Case cases[] = {
      {"canonical", enginetest::WavBytes(2352u * 10), 44, 2352u * 10},
      {"partial last block", enginetest::WavBytes(2352u * 10 + 7), 44, 2352u * 10 + 7},
      {"trailing chunk", enginetest::WavBytes(2352u * 10, {}, "", list), 44, 2352u * 10},
      {"chunk before data", enginetest::WavBytes(2352u * 10, {}, list), 44 + list.size(),
       2352u * 10},
      {"no data chunk", "RIFX" + std::string(40 + 2352u * 3, 'q'), 44, 2352u * 3},
      {"empty data", enginetest::WavBytes(0), 44, 0},
  };
  for (const Case& c : cases) {
    CBlockWriter w(nullptr, nullptr);
    const std::string wav = dir.WriteFile("in.wav", c.bytes);
    const std::string path = dir.Path("wav.img");
    // The image name is the same for each case, so the size check also proves that an earlier,
    // longer output is gone: 3 blocks follow 10.
    ASSERT_EQ(w.OpenFile(path), 1);
    w.SetTrackFormat(2352, 0, 0, 0);
    ASSERT_EQ(w.BeginTrack(10), 1);
    ASSERT_EQ(w.AppendFile(wav, TS_WAV), 0) << c.name;
    ASSERT_EQ(w.EndTrack(0), 0);
    const std::size_t blocks = (c.dataBytes + 2351) / 2352;
    EXPECT_EQ(w.BlocksWritten(), blocks) << c.name;
    const std::string file = ReadFile(path);
    ASSERT_EQ(file.size(), blocks * 2352) << c.name;
    EXPECT_EQ(file.substr(0, c.dataBytes), c.bytes.substr(c.dataOffset, c.dataBytes)) << c.name;
    EXPECT_EQ(file.find_first_not_of('\0', c.dataBytes), std::string::npos) << c.name;
  }
}

// The image starts at offset 100 of an open block, with no padding between. 100 + 81920 + 5 =
// 82025 bytes need 41 blocks, the last ending in 1943 zeros.
TEST_F(BlockWriterTest, WholeFileAfterRunOnBytes) {
  Open();
  const std::string image = dir.WriteFile("in.iso", enginetest::SoundBytes(2048 * 40 + 5));
  const std::string lead(100, 'L');
  ASSERT_EQ(writer.Append(lead.data(), lead.size(), true), 0);
  ASSERT_EQ(writer.AppendFile(image, TS_ISO_M1), 0);
  ASSERT_EQ(writer.EndTrack(0), 0);
  const std::string file = Written();
  ASSERT_EQ(file.size(), 2048u * 41);
  EXPECT_EQ(file.substr(0, 100), lead);
  EXPECT_EQ(file.substr(100, 2048 * 40 + 5), ReadFile(image));
  EXPECT_EQ(file.find_first_not_of('\0', 100 + 2048 * 40 + 5), std::string::npos);
}

TEST_F(BlockWriterTest, OpenFailureAsksAndRetries) {
  dwtesting::ScopedUiHost ui;
  Open();
  const std::string missing = dir.Path("missing.iso");
  // Answers are used in order: Yes brings a second attempt and a second box, No ends the call with
  // 20.
  ui->Answer(IDYES);
  ui->Answer(IDNO);
  EXPECT_EQ(writer.AppendFile(missing, TS_ISO_M1), 20);
  const auto boxes = ui->boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text,
            "Fail to read file \"" + missing + "\"\r\rClick YES to retry, otherwise, click NO");
  EXPECT_EQ(boxes[0].caption, "Discwright");
  EXPECT_EQ(boxes[0].style, MB_YESNO | MB_ICONQUESTION);
}

// A host that puts the missing file in place when asked, then says Yes.
class FixingHost : public dwhost::UiHost {
 public:
  explicit FixingHost(std::function<void()> fix) : fix_(std::move(fix)) {}
  // Runs the repair before answering, so the file exists by the time the writer tries again.
  int MessageBox(const std::string&, const std::string&, unsigned) override {
    ++asked;
    fix_();
    return IDYES;
  }
  int ShowEngineDialog(dwhost::EngineDialog&) override { return dwhost::kDialogCancel; }
  int asked = 0;

 private:
  std::function<void()> fix_;
};

TEST_F(BlockWriterTest, RetrySucceedsOnceTheFileIsBack) {
  const std::string path = dir.Path("late.iso");
  FixingHost host([&] { dir.WriteFile("late.iso", std::string(2048 * 2, 'k')); });
  dwtesting::ScopedUiHost ui(host);
  Open();
  EXPECT_EQ(writer.AppendFile(path, TS_ISO_M1), 0);
  EXPECT_EQ(host.asked, 1);
  EXPECT_EQ(writer.BlocksWritten() + writer.BlocksInBatch(), 2u);
}

TEST_F(BlockWriterTest, ReadFailureAsks) {
  dwtesting::ScopedUiHost ui;
  Open();
  // A lasting read error (the process's own memory file reads EIO at offset 0).
  ui->Answer(IDYES);
  ui->Answer(IDNO);
  EXPECT_EQ(writer.AppendFile("/proc/self/mem", TS_ISO_M1), 110);
  EXPECT_EQ(ui->boxes().size(), 2u);

  // From a handle nothing is asked.
  const int fd = ::open("/proc/self/mem", O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(writer.AppendFromHandle(fd, TS_ISO_M1), 110);
  ::close(fd);
  EXPECT_EQ(ui->boxes().size(), 2u);
}

// Sources that are no regular files are refused at once and never waited on; a lasting read
// error answered Yes again and again is given up on after the retries, naming the source.
TEST_F(BlockWriterTest, SourcesThatCannotBeReadAreGivenUp) {
  const std::string fifo = dir.Path("pipe.iso");
  // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
  // writer that simply opened its source would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    int result;
    std::size_t questions;
    std::string text;
  };
  const Case cases[] = {
      {dir.MakeDir("folder.iso"), 27, 0, "it is not a regular file"},
      {fifo, 27, 0, "it is not a regular file"},
      {"/dev/null", 27, 0, "it is not a regular file"},
      {"/proc/self/mem", 110, 3, "Input/output error"},
  };
  dwtesting::ManualClock clock;
  dwtesting::ScopedClock useClock(clock);
  for (const Case& c : cases) {
    dwtesting::ScopedUiHost ui;
    // More answers than are used up, so the tries end by the writer's own limit and not for want
    // of another Yes.
    for (int i = 0; i < 10; ++i) ui->Answer(IDYES);
    Open();
    EXPECT_EQ(writer.AppendFile(c.path, TS_ISO_M1), c.result) << c.path;
    ASSERT_EQ(ui->boxes().size(), c.questions + 1) << c.path;
    EXPECT_EQ(ui->boxes().back().text, "Fail to read file \"" + c.path + "\": " + c.text);
    writer.EndTrack(0);
  }
  // Checked after the loop: three repeated tries of /proc/self/mem at 1000 ms each, and no pause
  // for the three refused sources.
  EXPECT_EQ(clock.SleptMs(), 3000u);  // one pause before each try again
}

TEST_F(BlockWriterTest, WithoutHostAMissingFileIsDeclined) {
  // A host left installed would answer the question, so its absence is checked first. Without one
  // the question counts as No, with the same 20 as a declined retry.
  ASSERT_EQ(dwhost::InstalledUiHost(), nullptr);
  Open();
  EXPECT_EQ(writer.AppendFile(dir.Path("missing.iso"), TS_ISO_M1), 20);
}

TEST_F(BlockWriterTest, AppendFromHandleTakesWavData) {
  Open(2352, 10);
  const std::string wav = dir.WriteFile("h.wav", enginetest::WavBytes(2352u * 10 + 1));
  const int fd = ::open(wav.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(writer.AppendFromHandle(fd, TS_WAV), 0);
  ::close(fd);
  // The one byte beyond ten blocks takes a block of its own. It is already counted here, so this
  // call closes its last block, whereas a run-on Append leaves a part-filled block open and
  // uncounted.
  EXPECT_EQ(writer.BlocksWritten() + writer.BlocksInBatch(), 11u);
}

TEST_F(BlockWriterTest, CreatedFilesFollowTheUmask) {
  for (const mode_t mask : {mode_t{022}, mode_t{0}, mode_t{077}}) {
    // The umask belongs to the whole process, so it is put back right after the file is created,
    // before an ASSERT can leave the test.
    const mode_t old = ::umask(mask);
    // A new name for each mask, because opening an existing file does not change its mode.
    const std::string path = dir.Path("mode" + std::to_string(mask));
    CBlockWriter w(nullptr, nullptr);
    EXPECT_EQ(w.OpenFile(path), 1);
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << mask;
  }
  CBlockWriter w(nullptr, nullptr);
  EXPECT_EQ(w.OpenFile(dir.Path("no/such/folder/x.img")), 0);
}

TEST_F(BlockWriterTest, OversizedBlockSizeIsRefused) {
  CBlockWriter w(nullptr, nullptr);
  // A refused size leaves the old format in force and returns that format's batch size, so a
  // caller can tell by comparing the result with what was asked.
  EXPECT_EQ(w.SetTrackFormat(4096, 0, 0, 0), 16u * 2048);
  EXPECT_EQ(w.BlockSize(), 2048);
  EXPECT_EQ(w.SetTrackFormat(2336, 0, 0, 0), 16u * 2336);
}

TEST(BlockReader, ReadsFileBlocks) {
  dwtesting::TempDir dir;
  const std::string data = enginetest::SoundBytes(2048 * 3 - 10);
  const std::string path = dir.WriteFile("r.iso", data);
  CBlockReader reader;
  std::string buffer(2048 * 2, 'x');
  EXPECT_EQ(reader.Kind(), CBlockReader::kClosed);
  EXPECT_EQ(reader.ReadBlocks(0, 2, buffer.data()), 1);  // closed: nothing read
  EXPECT_EQ(buffer, std::string(2048 * 2, 'x'));

  EXPECT_EQ(reader.OpenFile(dir.Path("none.iso"), 0), 0);
  ASSERT_EQ(reader.OpenFile(path, 1), 1);
  EXPECT_EQ(reader.Kind(), CBlockReader::kImageFileFlagged);
  // Block 2 has 2038 bytes in the file and block 3 lies wholly past its end. The read still
  // succeeds, and the remaining 2058 bytes are set to zero.
  ASSERT_EQ(reader.ReadBlocks(2, 2, buffer.data()), 0);
  EXPECT_EQ(buffer.substr(0, 2038), data.substr(4096));
  EXPECT_EQ(buffer.substr(2038), std::string(2048 + 10, '\0'));
  ASSERT_EQ(reader.ReadBlock(1, buffer.data()), 0);
  EXPECT_EQ(buffer.substr(0, 2048), data.substr(2048, 2048));

  char bytes[16];
  // ReadBytes does not pad as ReadBlocks does: the file has 6134 bytes, so 4 remain from 6130. A
  // closed reader gives -1, which no byte count can be.
  EXPECT_EQ(reader.ReadBytes(6130, bytes, sizeof bytes), 4);
  EXPECT_EQ(std::string(bytes, 4), data.substr(6130));
  reader.Close();
  EXPECT_EQ(reader.Kind(), CBlockReader::kClosed);
  EXPECT_EQ(reader.ReadBytes(0, bytes, sizeof bytes), -1);
}

}  // namespace
