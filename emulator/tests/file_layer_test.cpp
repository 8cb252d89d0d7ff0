// The file layer: the disk and the memory layer keep the same contract, and a recorder whose
// drive and media live in memory records, reads back and reopens as on disk without touching
// the disk.
#include "dwemu/file_layer.h"

#include <filesystem>

#include "scsi_helpers.h"

namespace dwemu::testing {
namespace {

class Layers : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      memory_ = MakeMemoryFileLayer();
      UseFileLayer(memory_.get());
      root_ = "/memory-root";
    } else {
      root_ = TempFolder("files");
    }
  }
  void TearDown() override { UseFileLayer(nullptr); }

  std::unique_ptr<FileLayer> memory_;
  std::string root_;
};

TEST_P(Layers, KeepTheSameContract) {
  FileLayer& files = Files();
  const std::string dir = root_ + "/a/b";
  ASSERT_TRUE(files.MakeDirectories(dir));
  EXPECT_FALSE(files.Open(dir + "/missing", OpenMode::Read));
  EXPECT_FALSE(files.Open(root_ + "/none/file", OpenMode::Replace));

  auto made = files.Open(dir + "/f", OpenMode::Replace);
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->WriteAt("abcdef", 6, 2));  // a hole of two bytes before
  EXPECT_EQ(made->Size(), 8u);
  char back[8] = {};
  EXPECT_TRUE(made->ReadAt(back, 8, 0));
  EXPECT_EQ(std::string(back, 8), std::string("\0\0abcdef", 8));
  EXPECT_FALSE(made->ReadAt(back, 2, 7));  // past the end
  EXPECT_TRUE(made->Resize(3));
  EXPECT_TRUE(made->Close());
  EXPECT_EQ(files.FileSize(dir + "/f"), 3u);
  EXPECT_EQ(files.FileSize(dir + "/../b/./f"), 3u);

  auto reader = files.Open(dir + "/f", OpenMode::Read);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(reader->WriteAt("x", 1, 0));
  EXPECT_TRUE(files.Open(dir + "/f", OpenMode::Write));  // empties it
  EXPECT_EQ(files.FileSize(dir + "/f"), 0u);

  std::string text;
  EXPECT_TRUE(files.ReplaceWhole(dir + "/t", "one\ntwo\n", nullptr));
  EXPECT_TRUE(files.ReadWhole(dir + "/t", &text));
  EXPECT_EQ(text, "one\ntwo\n");
  EXPECT_FALSE(files.ReplaceWhole(root_ + "/none/t", "x", nullptr));

  std::vector<std::string> names = files.List(dir);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"f", "t"}));
  EXPECT_TRUE(files.Remove(dir + "/f"));
  EXPECT_FALSE(files.Exists(dir + "/f"));
  EXPECT_TRUE(files.Exists(dir));
  EXPECT_EQ(files.Canonical(dir + "/../b"), files.Canonical(dir));

  auto lock = files.TryLock(dir + "/lock");
  ASSERT_TRUE(lock);
  EXPECT_FALSE(files.TryLock(dir + "/lock"));
  lock.reset();
  EXPECT_TRUE(files.TryLock(dir + "/lock"));
}

TEST_P(Layers, RecordingSurvivesReopeningTheDrive) {
  const std::string drive = root_ + "/drive";
  {
    auto device = OpenRecorder(drive);
    Settle(*device);
    WriteTrack(*device, 0x02, 0x6, 1, 2048, 40, 3);
    ASSERT_TRUE(Send(*device, cdb::Close(2)).good());
  }
  auto device = OpenRecorder(drive);
  Settle(*device);
  ASSERT_TRUE(SelectReadFormat(*device, 0x00, 2048).good());
  auto read = Send(*device, cdb::Read6(5, 3), 3 * 2048);
  ASSERT_TRUE(read.good());
  EXPECT_EQ(read.data, PatternBlocks(5, 3, 2048, 3));
  MediumInfo info;
  ASSERT_TRUE(InspectMedium(drive + "/disc", &info));
  ASSERT_EQ(info.tracks.size(), 1u);
  EXPECT_EQ(info.tracks[0].length, 40u);
  // The memory layer leaves nothing on disk.
  EXPECT_EQ(std::filesystem::exists(drive), !GetParam());
}

// A copy of a memory layer starts with the original's files and folders; a write on either side
// (through a handle, a replacement or emptying) is not seen by the other.
TEST(MemoryLayerCopy, SharesFilesUntilOneSideWrites) {
  auto original = MakeMemoryFileLayer();
  ASSERT_TRUE(original->MakeDirectories("/d"));
  ASSERT_TRUE(original->ReplaceWhole("/d/a", "alpha", nullptr));
  ASSERT_TRUE(original->ReplaceWhole("/d/b", "beta", nullptr));
  auto copy = CopyMemoryFileLayer(*original);
  std::string text;
  ASSERT_TRUE(copy->ReadWhole("/d/a", &text));
  EXPECT_EQ(text, "alpha");
  auto written = copy->Open("/d/a", OpenMode::Update);
  auto seen = copy->Open("/d/a", OpenMode::Read);
  ASSERT_TRUE(written && seen);
  EXPECT_TRUE(written->WriteAt("A", 1, 0));
  char first = 0;
  EXPECT_TRUE(seen->ReadAt(&first, 1, 0));  // another handle of the copy sees the write
  EXPECT_EQ(first, 'A');
  EXPECT_TRUE(copy->Open("/d/b", OpenMode::Write));
  EXPECT_TRUE(original->ReplaceWhole("/d/c", "gamma", nullptr));
  ASSERT_TRUE(original->ReadWhole("/d/a", &text));
  EXPECT_EQ(text, "alpha");
  EXPECT_EQ(original->FileSize("/d/b"), 4u);
  EXPECT_EQ(copy->FileSize("/d/b"), 0u);
  EXPECT_FALSE(copy->Exists("/d/c"));
  EXPECT_TRUE(copy->Exists("/d"));
}

INSTANTIATE_TEST_SUITE_P(DiskAndMemory, Layers, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Memory" : "Disk"; });

}  // namespace
}  // namespace dwemu::testing
