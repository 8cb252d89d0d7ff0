// The folder walk on real temporary trees: one order, loops and special files skipped and
// named, unreadable folders reported.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dwjobs/folder_walk.h"

namespace fs = std::filesystem;

namespace {

class Recorder : public dwjobs::FolderVisitor {
 public:
  Step EnterFolder(const dwjobs::FolderEntry& folder) override {
    events.push_back("+" + folder.name);
    return ++entered > 200 ? kStop : kGoOn;
  }
  void LeaveFolder(const dwjobs::FolderEntry& folder) override {
    events.push_back("-" + folder.name);
  }
  Step File(const dwjobs::FolderEntry& file) override {
    events.push_back(file.name);
    facts.push_back(std::to_string(file.size) + " " + std::to_string(file.mode) + " " +
                    std::to_string(file.modified) + (file.maybeLink ? " link?" : ""));
    return kGoOn;
  }
  void Skipped(const dwjobs::SkippedEntry& entry) override { skipped.push_back(entry); }

  int entered = 0;
  std::vector<std::string> events;
  std::vector<std::string> facts;  // size, mode, time and link doubt of each file
  std::vector<dwjobs::SkippedEntry> skipped;
};

class FolderWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("walk-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "top");
  }
  void TearDown() override {
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(root_, ec))
      if (e.is_directory(ec) && !e.is_symlink(ec))
        fs::permissions(e.path(), fs::perms::owner_all, ec);
    fs::remove_all(root_);
  }
  void File(const std::string& relative) { std::ofstream(root_ / "top" / relative) << "x"; }
  std::string Top() const { return (root_ / "top").string(); }
  fs::path root_;
};

TEST_F(FolderWalk, OneOrderCaseInsensitiveThenBytes) {
  for (const char* name : {"b.dat", "B.dat", "a.dat", "_x", "Z", "aa"}) File(name);
  Recorder walk;
  ASSERT_TRUE(dwjobs::WalkFolder(Top(), walk));
  // 'B' < 'b' by bytes for the tie; '_' (0x5F) sorts before lower-case letters.
  EXPECT_EQ(walk.events,
            (std::vector<std::string>{"+top", "_x", "a.dat", "aa", "B.dat", "b.dat", "Z", "-top"}));
}

TEST_F(FolderWalk, LinksBackToAnAncestorAreSkippedAndNamed) {
  fs::create_directories(root_ / "top" / "sub");
  File("sub/f");
  fs::create_directory_symlink("..", root_ / "top" / "sub" / "up");
  // Two links that point at each other's folders.
  fs::create_directories(root_ / "top" / "p");
  fs::create_directories(root_ / "top" / "q");
  fs::create_directory_symlink("../q", root_ / "top" / "p" / "toq");
  fs::create_directory_symlink("../p", root_ / "top" / "q" / "top");
  Recorder walk;
  ASSERT_TRUE(dwjobs::WalkFolder(Top(), walk));
  EXPECT_LT(walk.entered, 10);
  std::vector<std::string> loops;
  for (const auto& s : walk.skipped)
    if (s.reason == dwjobs::SkipReason::kLoop) loops.push_back(fs::path(s.path).filename());
  EXPECT_EQ(loops, (std::vector<std::string>{"top", "toq", "up"}));
}

TEST_F(FolderWalk, SpecialFilesAreSkippedAndNamed) {
  ASSERT_EQ(::mkfifo((root_ / "top" / "pipe").c_str(), 0600), 0);
  File("plain");
  Recorder walk;
  ASSERT_TRUE(dwjobs::WalkFolder(Top(), walk));
  EXPECT_EQ(walk.events, (std::vector<std::string>{"+top", "plain", "-top"}));
  ASSERT_EQ(walk.skipped.size(), 1u);
  EXPECT_EQ(walk.skipped[0].reason, dwjobs::SkipReason::kSpecial);
  EXPECT_NE(dwjobs::SkipText(walk.skipped[0]).find("pipe"), std::string::npos);
}

TEST_F(FolderWalk, AnUnreadableFolderIsReportedNotEntered) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  fs::create_directories(root_ / "top" / "closed");
  File("closed/inside");
  fs::permissions(root_ / "top" / "closed", fs::perms::none);
  Recorder walk;
  ASSERT_TRUE(dwjobs::WalkFolder(Top(), walk));
  EXPECT_EQ(walk.events, (std::vector<std::string>{"+top", "-top"}));
  ASSERT_EQ(walk.skipped.size(), 1u);
  EXPECT_EQ(walk.skipped[0].reason, dwjobs::SkipReason::kUnreadable);
}

// The count before a drop keeps its listings for the drop's walk: that walk sees the same
// entries, skips and facts as a walk of its own, and a file the listing names as a link is
// the only one whose facts leave room for a link.
TEST_F(FolderWalk, AWalkServedFromTheCountsListingsSeesTheSame) {
  fs::create_directories(root_ / "top" / "sub" / "deeper");
  File("one");
  std::ofstream(root_ / "top" / "sub" / "two") << "twelve bytes";
  File("sub/deeper/three");
  fs::create_symlink("two", root_ / "top" / "sub" / "link");
  fs::create_directory_symlink("..", root_ / "top" / "sub" / "up");
  ASSERT_EQ(::mkfifo((root_ / "top" / "sub" / "pipe").c_str(), 0600), 0);

  Recorder plain;
  ASSERT_TRUE(dwjobs::WalkFolder(Top(), plain));
  dwjobs::FolderListings listings;
  int files = 0;
  std::uint64_t bytes = 0;
  dwjobs::CountFiles({Top()}, &files, &bytes, &listings);
  EXPECT_EQ(files, 4);
  EXPECT_EQ(bytes, 1u + 12u + 12u + 1u);
  fs::remove(root_ / "top" / "one");  // the drop's walk does not look again
  Recorder served;
  ASSERT_TRUE(dwjobs::WalkFolder(Top(), served, &listings));
  EXPECT_EQ(served.events, plain.events);
  EXPECT_EQ(served.facts, plain.facts);
  ASSERT_EQ(served.skipped.size(), plain.skipped.size());
  for (std::size_t i = 0; i < plain.skipped.size(); ++i)
    EXPECT_EQ(dwjobs::SkipText(served.skipped[i]), dwjobs::SkipText(plain.skipped[i]));
  int linkDoubts = 0;
  for (const std::string& f : served.facts) linkDoubts += f.find("link?") != std::string::npos;
  EXPECT_EQ(linkDoubts, 1);
  // A listing is handed over once: a second walk lists for itself.
  Recorder again;
  ASSERT_TRUE(dwjobs::WalkFolder(Top(), again, &listings));
  EXPECT_EQ(std::count(again.events.begin(), again.events.end(), "one"), 0);
}

}  // namespace
