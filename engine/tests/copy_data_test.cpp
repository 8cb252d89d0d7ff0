// vcdrCopy on the emulated recorder: data tracks copied to image files and raw track files,
// Mode 2 forms repacked and checked, the three-step end of a track with its failures, failed
// reads and writes, and copies stopped through the background pump.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "copy_support.h"

namespace copytest {
namespace {

// Runs vcdrCopy against an emulated recorder and compares the file with data that can be computed
// again. Pattern derives a byte from its block number and position, and the block makers use it
// both to press the disc and to build the expected image. A test presses a disc, sets up what is
// to go wrong (a failing read, a size limit, a pump that cancels or quits), calls Copy and checks
// the result code, the file and, where it matters, details_ and the command trace. ClearTrace
// follows Press, so that read counts cover the copy alone.
std::uint8_t Pattern(std::uint32_t block, std::size_t i) {
  // i * 7 alone repeats after 256 bytes; the i >> 8 term makes byte 256 one higher than byte 0.
  return static_cast<std::uint8_t>((block * 131u + i * 7u + (i >> 8)) & 0xFF);
}

// User data of a Mode 1 block.
void Mode1Block(std::uint32_t index, std::uint8_t* out) {
  for (std::size_t i = 0; i < 2048; ++i) out[i] = Pattern(index, i);
}

// A formless Mode 2 block (2336 bytes): the subheader names Form 2 except for form1Block.
std::function<void(std::uint32_t, std::uint8_t*)> Mode2Blocks(std::uint32_t form1Block) {
  return [form1Block](std::uint32_t index, std::uint8_t* out) {
    // Bit 0x20 of the submode marks Form 2, so 0x28 names a Form 2 block and 0x08 a Form 1 block.
    const std::uint8_t submode = index == form1Block ? 0x08 : 0x28;
    const std::uint8_t sub[8] = {0, 0, submode, 0, 0, 0, submode, 0};
    std::memcpy(out, sub, 8);
    for (std::size_t i = 8; i < 2336; ++i) out[i] = Pattern(index, i);
  };
}

std::string Expected(std::uint32_t blocks, std::uint32_t size,
                     void (*make)(std::uint32_t, std::uint8_t*)) {
  std::string out(std::size_t{blocks} * size, '\0');
  for (std::uint32_t b = 0; b < blocks; ++b)
    make(b, reinterpret_cast<std::uint8_t*>(out.data()) + std::size_t{b} * size);
  return out;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

class DataCopy : public DiscTest {
 protected:
  int Copy(std::uint32_t blocks, std::uint32_t size, unsigned char mode, int image = 1,
           std::uint32_t start = 0) {
    // A value no test expects, so a later check for 0 shows that vcdrCopy set the field itself.
    details_ = 0xDEADBEEF;
    return vcdrCopy(nullptr, nullptr, &details_, start, blocks, size, mode, out_.c_str(), image,
                    &progress_);
  }
  std::size_t ReadCount() { return TraceOf(0x08).size(); }
  std::string out_ = dir_.Path("copy.img");
};

TEST_F(DataCopy, Mode1TrackGivesTheWrittenBlocks) {
  Press({{dwemu::TrackMode::Mode1, 1000, Mode1Block}});
  ClearTrace();
  ASSERT_EQ(Copy(1000, 2048, 1), 0);
  EXPECT_EQ(details_, 0u);
  EXPECT_TRUE(rectest::SameBytes(dwtesting::ReadFile(out_), Expected(1000, 2048, Mode1Block)));
  EXPECT_EQ(zezInBkground(), 0);
  // 773 blocks in batches of 24, then 75, 150 and 2: 33 + 4 + 7 + 1 reads, none larger than 24.
  const auto reads = TraceOf(0x08);
  EXPECT_EQ(reads.size(), 45u);
  for (const auto& r : reads) EXPECT_LE(r.cdb[4], 24);
  // Integer division gives 32 whole batches, although the 5 blocks left over take a 33rd read.
  EXPECT_EQ(progress_.upper(), 773 / 24);
}

// The image is created like any other file: 0666 filtered by the umask.
TEST_F(DataCopy, ImageFollowsTheUmask) {
  Press({{dwemu::TrackMode::Mode1, 300, Mode1Block}});
  const mode_t old = ::umask(002);
  // The result is kept until the umask is restored, since a failing ASSERT would leave the test
  // with the mask still changed.
  const int rc = Copy(300, 2048, 1);
  ::umask(old);
  ASSERT_EQ(rc, 0);
  struct stat st {};
  ASSERT_EQ(::stat(out_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
}

TEST_F(DataCopy, RawFormHoldsWholeSectors) {
  Press({{dwemu::TrackMode::Mode1, 300, Mode1Block}});
  ASSERT_EQ(Copy(300, 2352, 1, 0), 0);
  const std::string raw = dwtesting::ReadFile(out_);
  ASSERT_EQ(raw.size(), 300u * 2352);
  // The length is given because the pattern begins with a zero byte, where a C string would end.
  const std::string sync("\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12);
  std::uint8_t user[2048];
  for (std::uint32_t b = 0; b < 300; b += 37) {
    const std::string sector = raw.substr(std::size_t{b} * 2352, 2352);
    EXPECT_EQ(sector.substr(0, 12), sync) << b;
    EXPECT_EQ(static_cast<std::uint8_t>(sector[15]), 1) << b;  // Mode 1 header
    Mode1Block(b, user);
    EXPECT_EQ(sector.substr(16, 2048), std::string(reinterpret_cast<char*>(user), 2048)) << b;
  }
}

TEST_F(DataCopy, Form1TrackIsRepackedTo2056ByteBlocks) {
  Press({{dwemu::TrackMode::Mode2Form1, 400, [](std::uint32_t index, std::uint8_t* out) {
            const std::uint8_t sub[8] = {0, 0, 0x08, 0, 0, 0, 0x08, 0};
            std::memcpy(out, sub, 8);
            Mode1Block(index, out + 8);
          }}});
  ASSERT_EQ(Copy(400, 2056, 2), 0);
  const std::string image = dwtesting::ReadFile(out_);
  ASSERT_EQ(image.size(), 400u * 2056);
  std::uint8_t user[2048];
  Mode1Block(399, user);
  // A wrong block stride adds up to its largest shift in the last block. The data starts 8 bytes
  // in, after the subheader.
  EXPECT_EQ(image.substr(399u * 2056 + 8, 2048), std::string(reinterpret_cast<char*>(user), 2048));
  EXPECT_EQ(static_cast<std::uint8_t>(image[2]), 0x08);
  EXPECT_TRUE(ui_->boxes().empty());
}

TEST_F(DataCopy, Form2CopyMeetingAForm1BlockWarnsAndKeepsMode2) {
  Press({{dwemu::TrackMode::Mode2, 350, Mode2Blocks(5)}});
  ClearTrace();
  // Asks for Form 2 blocks of 2332 bytes, but block 5 is Form 1 and lies in the first batch. After
  // the warning the copy uses 2336-byte blocks from block 0 on, so the file keeps one block size
  // throughout.
  ASSERT_EQ(Copy(350, 2332, 3), 0);
  ASSERT_EQ(ui_->boxes().size(), 1u);
  EXPECT_EQ(ui_->boxes()[0].text,
            "Warning : Data Block with Mode 2 Form 1 is found. This track will be saved as Mode 2 "
            "instead of "
            "Mode 2 Form 2.");
  EXPECT_EQ(ui_->boxes()[0].caption, "Discwright");
  EXPECT_EQ(ui_->boxes()[0].style, MB_OK | MB_ICONQUESTION);
  const std::string image = dwtesting::ReadFile(out_);
  ASSERT_EQ(image.size(), 350u * 2336);
  std::uint8_t block[2336];
  auto make = Mode2Blocks(5);
  for (std::uint32_t b : {0u, 5u, 349u}) {
    make(b, block);
    EXPECT_EQ(image.substr(std::size_t{b} * 2336, 2336),
              std::string(reinterpret_cast<char*>(block), 2336))
        << b;
  }
  // The first batch was read twice: once before the warning, once after.
  EXPECT_EQ(TraceOf(0x08).front().cdb[4], 24);
  EXPECT_EQ(ui_->waitCursorDepth(), 0);
}

TEST_F(DataCopy, ShortTrackIsCopiedInTheMainPartOnly) {
  Press({{dwemu::TrackMode::Mode1, 300, Mode1Block}});
  ClearTrace();
  ASSERT_EQ(Copy(100, 2048, 1), 0);
  EXPECT_EQ(ReadCount(), 5u);  // 4 x 24 + 4
  EXPECT_EQ(dwtesting::ReadFile(out_).size(), 100u * 2048);
  // 100 / 24 would give 4, but a track too short for the 227-block tail gets a range of 1.
  EXPECT_EQ(progress_.upper(), 1);
}

// The end of a 300-block track: 73 blocks in the main part (reads 1-4), then 75 (reads 5-8),
// 150 (reads 9-15) and 2 (read 16). A failing step gives zero blocks up to the track's end,
// except the last step, whose blocks are left out.
struct TailCase {
  const char* name;
  int failingRead;           // 0: none
  std::uint32_t goodBlocks;  // blocks copied before the zero fill
  std::uint32_t fileBlocks;
};

class TailCopy : public DataCopy, public ::testing::WithParamInterface<TailCase> {};

TEST_P(TailCopy, EndsAsDesigned) {
  const TailCase& c = GetParam();
  Press({{dwemu::TrackMode::Mode1, 300, Mode1Block}});
  if (c.failingRead != 0) Inject("fail:08:" + std::to_string(c.failingRead) + ":3/11");
  ClearTrace();
  // A failed read in the tail is not reported: the result and details_ are 0 as after a full read,
  // and the file's content shows the difference.
  ASSERT_EQ(Copy(300, 2048, 1), 0);
  EXPECT_EQ(details_, 0u);
  const std::string image = dwtesting::ReadFile(out_);
  ASSERT_EQ(image.size(), std::size_t{c.fileBlocks} * 2048);
  const std::string expected = Expected(300, 2048, Mode1Block);
  EXPECT_TRUE(rectest::SameBytes(image.substr(0, std::size_t{c.goodBlocks} * 2048),
                                 expected.substr(0, std::size_t{c.goodBlocks} * 2048)));
  EXPECT_EQ(image.substr(std::size_t{c.goodBlocks} * 2048),
            std::string(std::size_t{c.fileBlocks - c.goodBlocks} * 2048, '\0'));
  if (c.failingRead == 0) {
    EXPECT_EQ(ReadCount(), 16u);
  }
}

// goodBlocks follows from the reads before the failing one. Read 7 comes after 73 main blocks and
// two batches of 24, so 121; read 9 after 73 + 75 = 148; read 16 after 73 + 75 + 150 = 298, where
// the file ends.
INSTANTIATE_TEST_SUITE_P(Steps, TailCopy,
                         ::testing::Values(TailCase{"AllRead", 0, 300, 300},
                                           TailCase{"First75Fails", 5, 73, 300},
                                           TailCase{"Third75BatchFails", 7, 121, 300},
                                           TailCase{"First150Fails", 9, 148, 300},
                                           TailCase{"Last2Fail", 16, 298, 298}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataCopy, ReadFailureInTheMainPartGives110AndNoFile) {
  Press({{dwemu::TrackMode::Mode1, 300, Mode1Block}});
  Inject("fail:08:2:3/11");
  EXPECT_EQ(Copy(300, 2048, 1), 110);
  // Sense key 3 is in the high byte and code 0x11 in the low one. The first batch had been read by
  // then, yet no file remains.
  EXPECT_EQ(details_, 0x0311u);
  EXPECT_FALSE(Exists(out_));
}

TEST_F(DataCopy, RefusedReadFormatGives108) {
  Press({{dwemu::TrackMode::Mode1, 300, Mode1Block}});
  EXPECT_EQ(Copy(300, 2056, 1), 108);  // Mode 1 is not read in 2056-byte blocks
  EXPECT_FALSE(Exists(out_));
}

TEST_F(DataCopy, TooLittleFreeSpaceGives10) {
  Press({{dwemu::TrackMode::Mode1, 300, Mode1Block}});
  // About 10 TB, more than the test folder is expected to have free. The product needs 64 bits:
  // cut to 32 it would be some 4.3 GB and might seem to fit.
  EXPECT_EQ(Copy(0xFFFFFF00u, 2352, 1), 10);
  EXPECT_FALSE(Exists(out_));
}

TEST_F(DataCopy, OutputThatCannotBeCreatedGives9) {
  Press({{dwemu::TrackMode::Mode1, 300, Mode1Block}});
  out_ = dir_.Path("no/such/folder/copy.img");
  EXPECT_EQ(Copy(300, 2048, 1), 9);
}

// A write that the file system takes only in part (here the file size limit) ends the copy
// with an error and no truncated image is left behind.
TEST_F(DataCopy, ShortWriteFailsAndRemovesTheImage) {
  Press({{dwemu::TrackMode::Mode1, 600, Mode1Block}});
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Passing the size limit raises SIGXFSZ, which ends the process by default; when it is ignored,
  // the write fails with EFBIG instead.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // A batch is 24 x 2048 = 49152 bytes, so two fit and the third is cut after 1696. Lowering the
  // soft limit alone lets the test raise it again.
  small.rlim_cur = 100000;  // not a whole number of batches
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int rc = Copy(600, 2048, 1);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(rc, EFBIG);
  EXPECT_FALSE(Exists(out_));
}

TEST_F(DataCopy, SwitchingBackgroundModeOffCancelsWith201) {
  Press({{dwemu::TrackMode::Mode1, 1000, Mode1Block}});
  // The action runs during the third pump, with the copy under way; switching background mode off
  // is what the copy takes as a cancel.
  ActionPump pump(3, [] { zezEnableBkground(0); });
  dwhost::InstallMessagePump(&pump);
  EXPECT_EQ(Copy(1000, 2048, 1), 201);
  EXPECT_FALSE(Exists(out_));
  EXPECT_EQ(zezInBkground(), 0);
}

TEST_F(DataCopy, QuitEndsWith299AndIsPostedAgain) {
  Press({{dwemu::TrackMode::Mode1, 1000, Mode1Block}});
  ActionPump pump(2, [] { dwhost::PostQuitMessage(); });
  dwhost::InstallMessagePump(&pump);
  EXPECT_EQ(Copy(1000, 2048, 1), 299);
  EXPECT_FALSE(Exists(out_));
  // The request must still stand after the copy has acted on it, so that the program's own message
  // loop can end as well.
  EXPECT_TRUE(dwhost::QuitRequested());
  EXPECT_EQ(zezInBkground(), 0);
}

TEST_F(DataCopy, RetryReadAsksAndSeeks) {
  Press({{dwemu::TrackMode::Mode1, 300, Mode1Block}});
  ui_->Answer(IDYES);
  ui_->Answer(IDNO);
  ClearTrace();
  // Yes gives 1 after a seek to the block; No gives 0 without one, which is why two calls leave a
  // single seek in the trace.
  EXPECT_EQ(zezRetryRead(123), 1);
  EXPECT_EQ(zezRetryRead(123), 0);
  ASSERT_EQ(ui_->boxes().size(), 2u);
  EXPECT_EQ(ui_->boxes()[0].text,
            "Fails to read CD content. Click YES to retry, otherwise, click NO");
  EXPECT_EQ(ui_->boxes()[0].style, MB_YESNO | MB_ICONQUESTION);
  const auto seeks = TraceOf(0x2B);
  ASSERT_EQ(seeks.size(), 1u);
  // 0x2B is SEEK(10), with the block address in bytes 2 to 5, high byte first, so 123 fits in the
  // last one.
  EXPECT_EQ(seeks[0].cdb[5], 123);
}

}  // namespace
}  // namespace copytest
