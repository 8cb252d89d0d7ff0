// Whole transfers through a real pipe fed by another process in small pieces with pauses, and
// the owning descriptor.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "dwhost/fd.h"

namespace {

TEST(Fd, ReadFullCollectsShortReadsUntilTheEnd) {
  int pipes[2];
  ASSERT_EQ(::pipe(pipes), 0);
  const std::string sent(100000, 'x');
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipes[0]);
    // Pieces of 7 bytes: every read in the parent comes back short.
    for (std::size_t at = 0; at < sent.size(); at += 7)
      if (!dwhost::WriteFull(pipes[1], sent.data() + at,
                             std::min<std::size_t>(7, sent.size() - at)))
        ::_exit(1);
    ::_exit(0);
  }
  ::close(pipes[1]);
  dwhost::UniqueFd in(pipes[0]);
  std::string got(sent.size() + 10, '\0');
  EXPECT_EQ(dwhost::ReadFull(in.get(), got.data(), got.size()), static_cast<long>(sent.size()));
  got.resize(sent.size());
  EXPECT_EQ(got, sent);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Fd, PositionedTransfersAndOwnership) {
  char path[] = "/tmp/dwhost-fd-XXXXXX";
  dwhost::UniqueFd file(::mkstemp(path));
  ASSERT_TRUE(file);
  ::unlink(path);
  ASSERT_TRUE(dwhost::WriteFullAt(file.get(), "abcdef", 6, 4));
  char back[16] = {};
  EXPECT_EQ(dwhost::ReadFullAt(file.get(), back, sizeof back, 4), 6);
  EXPECT_STREQ(back, "abcdef");
  const int fd = file.get();
  dwhost::UniqueFd moved(std::move(file));
  EXPECT_FALSE(file);
  EXPECT_EQ(moved.get(), fd);
  EXPECT_TRUE(moved.Close());
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // closed once, by its owner
  EXPECT_FALSE(dwhost::WriteFull(fd, "x", 1));
}

}  // namespace
