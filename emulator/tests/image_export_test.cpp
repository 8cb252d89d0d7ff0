// Export of emulated media as raw images and user-data images, judged by outside readers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>

#include "dwemu/image_io.h"
#include "dwemu/medium.h"
#include "dwemu/sectors.h"
#include "image_test_support.h"

namespace {

using namespace dwemu;
using image_test::HaveProgram;
using image_test::ReadAll;
using image_test::RecordTrack;
using image_test::RunProgram;
using image_test::ScratchDir;

class ImageExport : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"genisoimage", "cd-info", "cdrdao", "xorriso", "isoinfo"})
      if (!HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    ASSERT_FALSE(dir_.path().empty());
  }

  // An ISO 9660 image of a small folder, made by an outside tool; extra arguments go before
  // the folder (for a later session: -C and -M).
  std::string MakeIso(const std::string& name, const std::string& fileName,
                      const std::string& content, std::vector<std::string> extra = {}) {
    const std::string tree = dir_.Path(name + "-tree");
    std::filesystem::create_directories(tree);
    image_test::WriteAll(tree + "/" + fileName, content);
    const std::string iso = dir_.Path(name + ".iso");
    std::vector<std::string> argv = {"genisoimage", "-quiet", "-o", iso, "-R", "-J", "-V", name};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(tree);
    const auto made = RunProgram(argv, dir_.Path("genisoimage.log"));
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return ReadAll(iso);
  }

  std::unique_ptr<Medium> Blank() {
    std::string error;
    auto medium = Medium::CreateBlank(dir_.Path("medium"), kCapacity74Min, DiscSize::Mm120, &error);
    EXPECT_TRUE(medium) << error;
    return medium;
  }

  image_test::Outcome Tool(const std::vector<std::string>& argv) {
    return RunProgram(argv, dir_.Path("tool.log"));
  }

  ScratchDir dir_;
};

TEST_F(ImageExport, DataDiscReadByCdInfoAndCdrdao) {
  // Tracks must be at least 4 seconds (300 blocks) long: the file makes sure of that.
  const std::string iso = MakeIso("DATADISC", "hello.txt", image_test::Samples(700000, 1));
  auto medium = Blank();
  ASSERT_TRUE(medium);
  ASSERT_TRUE(RecordTrack(*medium, TrackMode::Mode1, iso));
  ASSERT_TRUE(medium->CloseSession(false, 0x00));

  RawImagePaths paths{dir_.Path("disc.bin"), dir_.Path("disc.cue"), dir_.Path("disc.toc")};
  std::string error;
  ASSERT_TRUE(ExportRawImage(*medium, paths, &error)) << error;

  const std::string bin = ReadAll(paths.bin);
  const std::size_t blocks = iso.size() / 2048 + kRunOutBlocks;
  ASSERT_EQ(bin.size(), blocks * 2352);
  // Block 16 holds the primary volume descriptor as a valid Mode 1 sector of address 00:02:16.
  auto* sector16 = reinterpret_cast<const std::uint8_t*>(bin.data()) + 16 * 2352;
  EXPECT_EQ(0, std::memcmp(sector16 + 16 + 1, "CD001", 5));
  EXPECT_EQ(sector16[14], 0x16);
  EXPECT_TRUE(CheckSector(sector16, kSectorMode1));
  EXPECT_EQ(ReadAll(paths.cue),
            "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");

  const auto info = Tool({"cd-info", "--no-device-info", "--no-cddb", "--cue-file=" + paths.cue});
  ASSERT_EQ(info.exitCode, 0) << info.output;
  EXPECT_NE(info.output.find("CD-ROM Track List (1 - 1)"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("1: 00:02:00  000000 data"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("170: 00:09:00  000525 leadout"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("ISO 9660: 523 blocks, label `DATADISC"), std::string::npos)
      << info.output;

  const auto toc = Tool({"cdrdao", "toc-info", paths.toc});
  EXPECT_EQ(toc.exitCode, 0) << toc.output;
  EXPECT_NE(toc.output.find("1 tracks, length 00:07:00, 525 blocks"), std::string::npos)
      << toc.output;
}

// A data track followed by an audio track: the audio track's pre-gap and samples lie in the
// sector file where the cue sheet and the toc file say, in the disc's little-endian byte order.
TEST_F(ImageExport, DataAndAudioDisc) {
  const std::string iso = MakeIso("MIXED", "data.bin", image_test::Samples(700000, 2));
  const std::string samples = image_test::Samples(400 * 2352, 3);
  auto medium = Blank();
  ASSERT_TRUE(medium);
  ASSERT_TRUE(RecordTrack(*medium, TrackMode::Mode1, iso));
  ASSERT_TRUE(RecordTrack(*medium, TrackMode::Audio, samples));
  ASSERT_TRUE(medium->CloseSession(false, 0x00));
  const TrackRecord& audio = medium->Info().tracks.at(1);
  ASSERT_EQ(audio.start, 525 + 150);

  RawImagePaths paths{dir_.Path("mixed.bin"), dir_.Path("mixed.cue"), dir_.Path("mixed.toc")};
  std::string error;
  ASSERT_TRUE(ExportRawImage(*medium, paths, &error)) << error;
  EXPECT_EQ(ReadAll(paths.cue),
            "FILE \"mixed.bin\" BINARY\n"
            "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    INDEX 00 00:07:00\n    INDEX 01 00:09:00\n");
  const std::string bin = ReadAll(paths.bin);
  ASSERT_EQ(bin.size(), static_cast<std::size_t>(audio.End()) * 2352);
  EXPECT_EQ(bin.substr(static_cast<std::size_t>(audio.start) * 2352, samples.size()), samples);
  EXPECT_EQ(bin.substr(525 * 2352, 150 * 2352), std::string(150 * 2352, '\0'));  // silent gap

  const auto info = Tool({"cd-info", "--no-device-info", "--no-cddb", "--cue-file=" + paths.cue});
  ASSERT_EQ(info.exitCode, 0) << info.output;
  EXPECT_NE(info.output.find("CD-ROM Track List (1 - 2)"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("1: 00:02:00  000000 data"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("2: 00:11:00  000675 audio"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("ISO 9660: 523 blocks, label `MIXED"), std::string::npos)
      << info.output;

  const auto toc = Tool({"cdrdao", "toc-info", paths.toc});
  EXPECT_EQ(toc.exitCode, 0) << toc.output;
  EXPECT_NE(toc.output.find("2 tracks"), std::string::npos) << toc.output;
  // cdrdao prints the samples of the audio track as it will send them: with SWAP it must read
  // the little-endian samples of the file as the same numbers.
  const auto data = Tool({"cdrdao", "show-data", paths.toc});
  ASSERT_EQ(data.exitCode, 0) << data.output.substr(0, 2000);
  const auto sample = [&](std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(samples[at]) |
                                     static_cast<std::uint8_t>(samples[at + 1]) << 8);
  };
  // show-data numbers the stereo samples of the whole disc from 0, 588 to a block.
  const std::string index = std::to_string(static_cast<std::size_t>(audio.start) * 588) + ":";
  const std::size_t at = data.output.find(" " + index);
  ASSERT_NE(at, std::string::npos);
  std::istringstream line(data.output.substr(at + index.size() + 1, 40));
  int left = 0, right = 0;
  line >> left >> right;
  EXPECT_EQ(left, sample(0));
  EXPECT_EQ(right, sample(2));
}

// Two sessions written one after the other, the second made by the ISO tool to extend the first
// (-C first start, next start; -M the first session); the user-data image opens at either start.
TEST_F(ImageExport, TwoSessionUserDataImage) {
  const std::string first = MakeIso("FIRST", "one.txt", "the first session\n");
  auto medium = Blank();
  ASSERT_TRUE(medium);
  ASSERT_TRUE(RecordTrack(*medium, TrackMode::Mode1, first));
  ASSERT_TRUE(medium->CloseSession(false, 0x00));
  const std::int32_t secondStart = medium->NextWritableAddress() + kPregapBlocks;
  const std::string second =
      MakeIso("SECOND", "two.txt", "the second session\n",
              {"-C", "0," + std::to_string(secondStart), "-M", dir_.Path("FIRST.iso")});
  ASSERT_TRUE(RecordTrack(*medium, TrackMode::Mode1, second));
  ASSERT_TRUE(medium->CloseSession(false, 0x00));
  ASSERT_EQ(medium->Info().tracks.at(1).start, secondStart);

  const std::string image = dir_.Path("user.img");
  std::string error;
  ASSERT_TRUE(ExportUserDataImage(*medium, image, &error)) << error;
  const std::string bytes = ReadAll(image);
  ASSERT_EQ(bytes.size(), (static_cast<std::size_t>(secondStart) * 2048) + second.size());
  EXPECT_EQ(bytes.substr(0, first.size()), first);
  EXPECT_EQ(bytes.substr(static_cast<std::size_t>(secondStart) * 2048), second);
  EXPECT_EQ(bytes.substr(first.size(), 2048), std::string(2048, '\0'));  // a hole

  const auto xorriso = Tool(
      {"xorriso", "-indev", image, "-load", "sbsector", std::to_string(secondStart), "-ls", "/"});
  EXPECT_EQ(xorriso.exitCode, 0) << xorriso.output;
  EXPECT_NE(xorriso.output.find("'one.txt'"), std::string::npos) << xorriso.output;
  EXPECT_NE(xorriso.output.find("'two.txt'"), std::string::npos) << xorriso.output;

  const auto isoinfo = Tool({"isoinfo", "-d", "-i", image, "-T", std::to_string(secondStart)});
  EXPECT_EQ(isoinfo.exitCode, 0) << isoinfo.output;
  EXPECT_NE(isoinfo.output.find("Volume id: SECOND"), std::string::npos) << isoinfo.output;
  const auto firstInfo = Tool({"isoinfo", "-d", "-i", image});
  EXPECT_NE(firstInfo.output.find("Volume id: FIRST"), std::string::npos) << firstInfo.output;

  // A raw image cannot say where a second session lies.
  EXPECT_FALSE(ExportRawImage(*medium, {dir_.Path("two.bin"), dir_.Path("two.cue"), ""}, &error));
  EXPECT_NE(error.find("single session"), std::string::npos) << error;
}

TEST_F(ImageExport, BlankDiscIsRefused) {
  auto medium = Blank();
  ASSERT_TRUE(medium);
  std::string error;
  EXPECT_FALSE(ExportRawImage(*medium, {dir_.Path("b.bin"), dir_.Path("b.cue"), ""}, &error));
  EXPECT_FALSE(ExportUserDataImage(*medium, dir_.Path("b.img"), &error));
  EXPECT_NE(error.find("blank"), std::string::npos);
}

}  // namespace
