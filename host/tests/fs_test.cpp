// File-system facts: drive types from a mount table, free space, file search, paths.
#include "dwhost/fs.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "dwtesting/temp_dir.h"

namespace {

using dwhost::DriveType;

// Checks drive kinds, free space, file facts and path handling, using temporary folders for the
// paths that must exist. Mount lookups get their table as text, so their results do not depend on
// how the machine is mounted. The free-space and current-directory tests change state shared by
// the whole process, the environment and the working directory, and undo it themselves.
TEST(Fs, FileSystemKinds) {
  struct {
    const char* type;
    DriveType kind;
  } const cases[] = {
      {"ext4", DriveType::Fixed},        {"btrfs", DriveType::Fixed},
      {"nfs", DriveType::Remote},        {"nfs4", DriveType::Remote},
      {"cifs", DriveType::Remote},       {"smb3", DriveType::Remote},
      {"fuse.sshfs", DriveType::Remote}, {"fuse.ntfs-3g", DriveType::Fixed},
      {"iso9660", DriveType::CdRom},     {"udf", DriveType::CdRom},
      {"tmpfs", DriveType::RamDisk},     {"ramfs", DriveType::RamDisk},
  };
  for (const auto& c : cases) EXPECT_EQ(dwhost::DriveTypeOfFileSystem(c.type), c.kind) << c.type;
}

TEST(Fs, LongestMountWinsAndMissingPathsUseTheirParent) {
  dwtesting::TempDir dir;
  dir.MakeDir("cd/sub");
  // The blank in the name is what makes the escaped mount point below necessary.
  dir.MakeDir("net share");
  // Blanks in mount points appear as \040 in the table.
  const std::string mounts =
      "/dev/root / ext4 rw 0 0\n"
      "/dev/sr0 " +
      dir.Path("cd") +
      " iso9660 ro 0 0\n"
      "tmpfs " +
      dir.path() +
      " tmpfs rw 0 0\n"
      "//nas/x " +
      dir.path() + "/net\\040share cifs rw 0 0\n";
  // Three mounts match here. The first in the table is ext4 and the last is tmpfs, so only
  // choosing by length gives CdRom.
  EXPECT_EQ(dwhost::DriveTypeInMountTable(dir.Path("cd/sub"), mounts), DriveType::CdRom);
  // Nothing below "cd" on this path exists, so the answer has to come from the nearest folder that
  // does.
  EXPECT_EQ(dwhost::DriveTypeInMountTable(dir.Path("cd/not/yet/there.iso"), mounts),
            DriveType::CdRom);
  EXPECT_EQ(dwhost::DriveTypeInMountTable(dir.Path("cdx"), mounts), DriveType::RamDisk)
      << "a prefix of a name is not its folder";
  EXPECT_EQ(dwhost::DriveTypeInMountTable(dir.Path("net share/f"), mounts), DriveType::Remote);
  EXPECT_EQ(dwhost::DriveTypeInMountTable("/", ""), DriveType::Unknown);
  // This one asks about the real machine, where the kind can vary, so only the "no such root"
  // answer is ruled out.
  EXPECT_NE(dwhost::GetDriveType(dir.path()), DriveType::NoRootDir);
}

TEST(Fs, FreeSpaceAndFileFacts) {
  dwtesting::TempDir dir;
  // Creates the folder "a" as well, which the later checks look up and list. The size is 4096 + 7
  // = 4103, not a whole number of blocks, so a rounded size would show.
  std::string file = dir.MakeFile("a/b.bin", 4096 + 7);
  auto free = dwhost::FreeSpace(dir.path());
  // ASSERT leaves the test here, so an empty optional is not dereferenced below.
  ASSERT_TRUE(free);
  EXPECT_GT(*free, 0u);
  EXPECT_TRUE(dwhost::FreeSpace(dir.Path("not/there"))) << "judged by the existing parent";
  auto facts = dwhost::FindFile(file);
  ASSERT_TRUE(facts);
  EXPECT_TRUE(facts->exists);
  EXPECT_FALSE(facts->isDirectory);
  EXPECT_EQ(facts->size, 4103u);
  EXPECT_GT(facts->mtime, 0);
  auto folder = dwhost::FindFile(dir.Path("a"));
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->isDirectory);
  EXPECT_FALSE(dwhost::FindFile(dir.Path("a/missing")));
  EXPECT_EQ(dwhost::ListDirectory(dir.Path("a")), std::vector<std::string>{"b.bin"});
  EXPECT_EQ(dwhost::ShortAlias(file), "");
}

// DWRIGHT_FREE_SPACE stands in for every path's free space; a malformed value is ignored.
TEST(Fs, FreeSpaceOverride) {
  dwtesting::TempDir dir;
  ASSERT_EQ(setenv("DWRIGHT_FREE_SPACE", "4096", 1), 0);
  EXPECT_EQ(dwhost::FreeSpace(dir.path()), std::optional<std::uint64_t>(4096));
  EXPECT_EQ(dwhost::FreeSpace(dir.Path("not/there")), std::optional<std::uint64_t>(4096));
  // Zero is a real answer, a full disk, and must not be taken for an unset variable.
  ASSERT_EQ(setenv("DWRIGHT_FREE_SPACE", "0", 1), 0);
  EXPECT_EQ(dwhost::FreeSpace(dir.path()), std::optional<std::uint64_t>(0));
  ASSERT_EQ(setenv("DWRIGHT_FREE_SPACE", "12k", 1), 0);
  auto live = dwhost::FreeSpace(dir.path());  // the file system's own answer
  // Removed before the result is checked, because a failing ASSERT returns at once and would leave
  // the variable set for later tests.
  unsetenv("DWRIGHT_FREE_SPACE");
  ASSERT_TRUE(live);
  // 12 would mean the suffix was dropped, and 12 * 1024 that it was read as a unit.
  EXPECT_NE(*live, 12u);
  EXPECT_NE(*live, 12u * 1024);
}

TEST(Fs, CurrentDirectoryAndPaths) {
  dwtesting::TempDir dir;
  // Remembered so the process can go back before the temporary folder is destroyed; later tests
  // share the working directory.
  std::string before = dwhost::CurrentDirectory();
  ASSERT_TRUE(dwhost::SetCurrentDirectory(dir.path()));
  EXPECT_EQ(dwhost::FindFile(dwhost::CurrentDirectory())->isDirectory, true);
  EXPECT_FALSE(dwhost::SetCurrentDirectory(dir.Path("missing")));
  ASSERT_TRUE(dwhost::SetCurrentDirectory(before));
  EXPECT_EQ(dwhost::JoinPath("/a", "b"), "/a/b");
  EXPECT_EQ(dwhost::JoinPath("/a/", "b"), "/a/b");
  // One separator results however many the two sides bring, and a leading slash on the second part
  // does not make it replace the first.
  EXPECT_EQ(dwhost::JoinPath("/a/", "/b"), "/a/b");
  // With either side empty, no separator is added.
  EXPECT_EQ(dwhost::JoinPath("", "b"), "b");
  EXPECT_EQ(dwhost::JoinPath("/a", ""), "/a");
  EXPECT_TRUE(dwhost::IsAbsolutePath("/x"));
  EXPECT_FALSE(dwhost::IsAbsolutePath("x/y"));
  EXPECT_FALSE(dwhost::IsAbsolutePath(""));
}

}  // namespace
