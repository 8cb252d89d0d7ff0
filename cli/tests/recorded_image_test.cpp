// A recorded data track is the image of its layout: what `copy` reads back from a recording
// (built on the fly or from the temporary image) equals `mkiso` of the same layout byte for
// byte, apart from the dates of the volume descriptors, and states the volume size it has.
#include <string>

#include "cli_fixture.h"
#include "dwtesting/iso_order.h"

namespace dwcli_test {
namespace {

// The creation, modification, expiration and effective dates of every volume descriptor.
std::string WithoutDescriptorDates(std::string image) {
  for (std::size_t at = 16 * 2048; at + 2048 <= image.size(); at += 2048) {
    if (image.compare(at + 1, 5, "CD001") != 0 || static_cast<unsigned char>(image[at]) == 0xFF)
      break;
    image.replace(at + 813, 68, 68, '\0');
  }
  return image;
}

class RecordedImage : public CliTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RecordedImage, IsTheImageOfTheLayout) {
  MakeRecorder();
  MakeSources("src");
  ASSERT_EQ(Cli({"new", "d.cdx", "--naming", "joliet"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "d.cdx", P("src")}).exitCode, 0);
  std::vector<std::string> burn{"burn", "d.cdx"};
  if (GetParam()) burn.push_back("--temp-image");
  auto recorded = Drive(burn);
  ASSERT_EQ(recorded.exitCode, 0) << Describe(recorded);
  ASSERT_EQ(Drive({"copy", "1", "-o", P("back.iso")}).exitCode, 0);
  ASSERT_EQ(Cli({"mkiso", "d.cdx", "--blank", "-o", P("made.iso")}).exitCode, 0);

  const std::string back = dwtesting::ReadFile(P("back.iso"));
  const std::string made = dwtesting::ReadFile(P("made.iso"));
  EXPECT_EQ(back.size(), made.size());
  EXPECT_TRUE(WithoutDescriptorDates(back) == WithoutDescriptorDates(made));
  for (const std::string& problem : dwtesting::IsoOrderProblems(P("back.iso")))
    ADD_FAILURE() << problem;

  // The volume space size is the image's own length.
  auto size = dwtesting::RunCommand({"isosize", P("back.iso")});
  EXPECT_EQ(size.out, std::to_string(back.size()) + "\n");
  if (dwtesting::HaveTool("xorriso")) {
    auto xorriso = dwtesting::RunCommand({"xorriso", "-indev", P("back.iso"), "-toc"});
    EXPECT_EQ((xorriso.out + xorriso.err).find("larger than"), std::string::npos)
        << xorriso.out << xorriso.err;
  }
}

// A recorder faster than its buffer lasts over a pause: built on the fly or from the temporary
// image, the track reaches the recorder without a gap (the last partial batch was once held
// back over the pause before the cache flush, and the temporary-image path ran dry).
TEST_P(RecordedImage, RecorderAtSpeedIsKeptFed) {
  MakeRecorder();
  dir_.MakeFile("src/small.bin", 300000, 5);
  ASSERT_EQ(Cli({"new", "s.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "s.cdx", P("src")}).exitCode, 0);
  const std::string devices = dir_.WriteFile(
      "devices.conf", "real-devices = off\n[adapter]\n[device 4:0]\nmedium = " + DrivePath() +
                          "\nspeed = 2\nbuffer = 48\n");
  std::vector<std::string> burn{"--yes", "burn", "s.cdx"};
  if (GetParam()) burn.push_back("--temp-image");
  auto recorded = Cli(burn, {"DWRIGHT_DEVICES=" + devices, "DWRIGHT_CLOCK_SCALE=4"});
  EXPECT_EQ(recorded.exitCode, 0) << Describe(recorded);
  EXPECT_NE(recorded.out.find("Completed Successfully"), std::string::npos) << Describe(recorded);
}

INSTANTIATE_TEST_SUITE_P(Paths, RecordedImage, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TempImage" : "OnTheFly"; });

}  // namespace
}  // namespace dwcli_test
