// Pipes, devices and folders where a source file belongs: every engine entry that takes a
// source refuses them with a clear result and never waits on one (a pipe nobody writes to
// would block a read for ever; if it did, this test would hang and fail on its time-out).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dwlayout.h"
#include "dwtesting/scripted_ui_host.h"
#include "dwtesting/temp_dir.h"
#include "test_files.h"

namespace {

class SpecialSources : public ::testing::Test {
 protected:
  void SetUp() override {
    fifo_ = dir_.Path("pipe.wav");
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }
  dwtesting::TempDir dir_;
  std::string fifo_;
};

TEST_F(SpecialSources, AreRefusedWhereTheyEnter) {
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  for (const std::string& path : {fifo_, std::string("/dev/null")})
    EXPECT_EQ(vfsAddFile(0, "\\x.dat", path.c_str(), 1, 0, 0), 27) << path;

  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  eTrackSource source = TS_TREE;
  unsigned char mode = 0;
  eBlockSize size = BS_2048;
  EXPECT_EQ(zezGetTrackType(fifo_.data(), &source, &mode, &size), 27);
  _zezTrackProp_t t{};
  t.bMode = TM_CDDA;
  t.eBlkSize = BS_2352;
  t.eSource = TS_WAV;
  t.lpszSource = fifo_.data();
  EXPECT_EQ(zezAddTrack(&t), 27);
  EXPECT_EQ(zezOpen(fifo_.c_str(), nullptr), 9);
}

// A laid-out file that became a pipe stops the image with the file named.
TEST_F(SpecialSources, AFileReplacedByAPipeStopsTheImage) {
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  zezSetNamingStd(NS_JOLIET);
  const std::string file = dir_.WriteFile("later.dat", "a file for now");
  ASSERT_EQ(vfsAddFile(0, "\\later.dat", file.c_str(), 1, 0, 0), 0);
  ::unlink(file.c_str());
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  dwtesting::ScopedUiHost ui;
  ui->Answer(IDYES);
  EXPECT_EQ(vfsWriteIso(0, dir_.Path("x.iso").c_str(), nullptr, nullptr), 27);
  ASSERT_FALSE(ui->boxes().empty());
  EXPECT_EQ(ui->boxes().back().text,
            "Fail to read file \"" + file + "\": it is not a regular file");
}

}  // namespace
