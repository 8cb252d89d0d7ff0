// The SCSI trace: one line per execute request, in the documented format.
#include <gtest/gtest.h>

#include <fstream>

#include "bridge_test_util.h"
#include "dwtesting/scoped_env.h"
#include "dwtesting/temp_dir.h"

namespace bridge_test {
namespace {

// Each test points the trace variable at a file in a temporary folder, loads the configuration,
// attaches an emulated device and sends requests through SendAndWait. Lines then reads the file
// back, one string per line, for comparison with the expected text. A file that can't be opened
// gives no lines, so the size assertions catch a trace that was not written.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

TEST_F(BridgeTest, TraceHasOneLinePerRequest) {
  dwtesting::TempDir dir;
  const std::string path = dir.Path("scsi.trace");
  dwtesting::ScopedEnv trace("DWRIGHT_SCSI_TRACE", path);
  dwbridge::UseConfiguration("");  // the trace is opened with the configuration
  Attach(0, 4, 0, [](const dwemu::ScsiCommand& command) {
    dwemu::ScsiResult result;
    if (command.cdb[0] == 0x00) {
      result.targetStatus = 2;
      // Sixteen sense bytes go in, but the expected line stops after fourteen, so 0xAA and 0xBB
      // must not appear.
      result.sense = {0x70, 0, 0x02, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x3A, 0x00, 0xAA, 0xBB};
    } else if (command.cdb[0] == 0x12) {
      result.transferred = 36;
    } else {
      result.transferred = command.dataLength;
    }
    return result;
  });

  std::uint8_t inquiry[50] = {};
  alignas(8) SRB_ExecSCSICmd a = MakeExec(0, 4, 0, 0, {0x12, 0, 0, 0, 0x32, 0}, inquiry, 50);
  ASSERT_EQ(SendAndWait(&a), SS_COMP);
  std::uint8_t page[12] = {0, 0, 0, 8, 0x82, 0, 0, 0, 0, 0, 0x09, 0x30};
  // Flags are 0 here as in the inquiry above, yet only this request must list bytes after out=, so
  // the flags alone can't decide what is printed.
  alignas(8) SRB_ExecSCSICmd b = MakeExec(0, 4, 0, 0, {0x15, 0x10, 0, 0, 0x0C, 0}, page, 12);
  ASSERT_EQ(SendAndWait(&b), SS_COMP);
  alignas(8) SRB_ExecSCSICmd c = MakeExec(0, 4, 0, SRB_DIR_IN, {0, 0, 0, 0, 0, 0}, nullptr, 0);
  ASSERT_EQ(SendAndWait(&c), SS_ERR);
  // The handler sits at target 4 and this goes to target 1: a request that finds no device must
  // still leave a line.
  alignas(8) SRB_ExecSCSICmd d = MakeExec(0, 1, 0, 0, {0x44, 0, 0, 0, 0, 0}, inquiry, 4);
  ASSERT_EQ(SendAndWait(&d), SS_NO_DEVICE);

  const auto lines = Lines(path);
  ASSERT_EQ(lines.size(), 4u);
  // The buffer holds 50 bytes, but len= must be the 36 the handler reports as transferred.
  EXPECT_EQ(
      lines[0],
      "0:4:0 cdb=12 00 00 00 32 00 flags=0x00 out= status=1 hastat=0x00 target=0 sense= len=36");
  EXPECT_EQ(
      lines[1],
      "0:4:0 cdb=15 10 00 00 0C 00 flags=0x00 out=00 00 00 08 82 00 00 00 00 00 09 30 status=1 "
      "hastat=0x00 target=0 sense= len=12");
  EXPECT_EQ(lines[2],
            "0:4:0 cdb=00 00 00 00 00 00 flags=0x08 out= status=4 hastat=0x00 target=2 "
            "sense=70 00 02 00 00 00 00 0A 00 00 00 00 3A 00 len=0");
  EXPECT_EQ(
      lines[3],
      "0:1:0 cdb=44 00 00 00 00 00 flags=0x00 out= status=130 hastat=0x11 target=0 sense= len=0");
}

TEST_F(BridgeTest, TraceShowsAtMost32BytesOut) {
  dwtesting::TempDir dir;
  dwtesting::ScopedEnv trace("DWRIGHT_SCSI_TRACE", dir.Path("t"));
  dwbridge::UseConfiguration("");
  Attach(0, 4, 0);
  std::vector<std::uint8_t> data(2048 * 16, 0xAB);
  // The command asks for 16 blocks, which at 2048 bytes each gives the 32768 expected in len=.
  alignas(8) SRB_ExecSCSICmd srb =
      MakeExec(0, 4, 0, SRB_DIR_OUT, {0x2A, 0, 0, 0, 0, 0, 0, 0, 16, 0}, data.data(),
               static_cast<std::uint32_t>(data.size()));
  ASSERT_EQ(SendAndWait(&srb), SS_COMP);
  const auto lines = Lines(dir.Path("t"));
  ASSERT_EQ(lines.size(), 1u);
  std::string out;
  for (int i = 0; i < 32; ++i) out += i ? " AB" : "AB";
  // The match runs on into status=1, so a 33rd byte would break it.
  EXPECT_NE(lines[0].find("out=" + out + " status=1"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("len=32768"), std::string::npos);
}

}  // namespace
}  // namespace bridge_test
