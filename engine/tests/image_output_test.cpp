// Image files take their place only when complete: a killed or failed vfsWriteIso leaves the
// earlier image as it was (and no half image under its name), and an output that is the
// layout's own index file or one of its sources is refused before anything is written.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "isofs_test_util.h"
#include "test_files.h"

namespace {

bool HasHiddenOutput(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().rfind(".out.iso.dw-", 0) == 0) return true;
  return false;
}

TEST(ImageOutput, KilledWriteLeavesTheEarlierImage) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_JOLIET);
  const std::string big = dir.Path("big.bin");
  ASSERT_TRUE(enginetest::MakeSparseFile(big, 256ull << 20));
  ASSERT_EQ(vfsAddFile(0, "\\big.bin", big.c_str(), 1, 0, 0), 0);
  const std::string out = dir.WriteFile("out.iso", "the earlier image");

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(isofstest::WriteImage(out));
  // Killed as soon as the image is being written.
  for (int i = 0; i < 200000 && !HasHiddenOutput(dir.path()); ++i) ::usleep(50);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the write ended before it was killed";
  EXPECT_EQ(dwtesting::ReadFile(out), "the earlier image");
}

TEST(ImageOutput, FailedWriteLeavesTheEarlierImageAndNothingElse) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_JOLIET);
  const std::string source = dir.WriteFile("f.txt", "four");
  ASSERT_EQ(vfsAddFile(0, "\\f.txt", source.c_str(), 1, 0, 0), 0);
  dir.WriteFile("f.txt", "changed");
  const std::string out = dir.WriteFile("out.iso", "the earlier image");
  EXPECT_EQ(isofstest::WriteImage(out), 28);
  EXPECT_EQ(dwtesting::ReadFile(out), "the earlier image");
  EXPECT_FALSE(HasHiddenOutput(dir.path()));
  // A complete image replaces it, keeping its permissions.
  ::chmod(out.c_str(), 0640);
  dir.WriteFile("f.txt", "four");
  ASSERT_EQ(isofstest::WriteImage(out), 0);
  EXPECT_EQ(std::filesystem::file_size(out) % 2048, 0u);
  struct stat st {};
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(ImageOutput, TheLayoutAndItsSourcesAreNeverOverwritten) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_JOLIET);
  const std::string source = dir.WriteFile("f.txt", "a source");
  ASSERT_EQ(vfsAddFile(0, "\\f.txt", source.c_str(), 1, 0, 0), 0);
  const std::string cdx = dir.Path("l.cdx");
  ASSERT_EQ(zezSave(cdx.c_str()), 0);
  const std::string saved = dwtesting::ReadFile(cdx);
  const std::string link = dir.Path("link.iso");
  ASSERT_EQ(::symlink(source.c_str(), link.c_str()), 0);
  for (const std::string& target : {cdx, source, link}) {
    dwtesting::ScopedUiHost ui;
    ui->Answer(IDYES);
    EXPECT_EQ(vfsWriteIso(0, target.c_str(), nullptr, nullptr), 29) << target;
  }
  EXPECT_EQ(dwtesting::ReadFile(cdx), saved);
  EXPECT_EQ(dwtesting::ReadFile(source), "a source");
}

}  // namespace
