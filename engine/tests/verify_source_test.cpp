// zezVerifySource: each source of the layout reported to a window as it is checked, the count
// of missing and unreadable ones, and a check stopped through the background pump.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "copy_support.h"
#include "dwhost/window.h"

namespace copytest {
namespace {

struct Note {
  UINT message;
  std::string first;  // the entry's name, or the track index
  std::string path;
};

class NoteWindow : public dwhost::Window {
 public:
  std::intptr_t OnMessage(UINT msg, WPARAM w, LPARAM l) override {
    const std::string first = msg == ZEZ_VERIFY_TRACK_NOT_OPENED
                                  ? std::to_string(w)
                                  : std::string(reinterpret_cast<const char*>(w));
    notes.push_back({msg, first, reinterpret_cast<const char*>(l)});
    return 0;
  }
  std::vector<Note> notes;
};

class VerifySource : public ::testing::Test {
 protected:
  void SetUp() override { handle_ = dwhost::MakeWindowHandle(&window_); }
  void TearDown() override {
    dwhost::InstallMessagePump(nullptr);
    dwhost::ClearQuit();
    dwhost::ReleaseWindowHandle(handle_);
  }
  dwtesting::TempDir dir_;
  dwtesting::ScopedUiHost ui_;
  NoteWindow window_;
  HWND handle_ = nullptr;
};

TEST_F(VerifySource, MissingTrackFilesAreNotifiedWithTheirIndex) {
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  std::vector<std::string> paths;
  for (int i = 0; i < 2; ++i) {
    paths.push_back(
        dir_.WriteFile("t" + std::to_string(i) + ".wav", enginetest::WavBytes(300 * 2352)));
    _zezTrackProp_t t = rectest::FileTrack(paths.back(), TS_WAV, TM_CDDA, BS_2352);
    ASSERT_EQ(zezAddTrack(&t), 0);
  }
  EXPECT_EQ(zezVerifySource(handle_, nullptr), 0);
  EXPECT_TRUE(window_.notes.empty());
  for (const std::string& p : paths) ::unlink(p.c_str());
  EXPECT_EQ(zezVerifySource(handle_, nullptr), 2);
  ASSERT_EQ(window_.notes.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(window_.notes[i].message, 0x401u);
    EXPECT_EQ(window_.notes[i].first, std::to_string(i));
    EXPECT_EQ(window_.notes[i].path, paths[i]);
  }
}

TEST_F(VerifySource, TreeFilesAreReportedOneByOne) {
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  const std::string present = dir_.WriteFile("present.txt", "here");
  const std::string gone = dir_.WriteFile("gone.txt", "soon gone");
  const std::string locked = dir_.WriteFile("locked.txt", "no entry");
  ASSERT_EQ(vfsMakeDir(0, "\\Sub", nullptr, 0), 0);
  ASSERT_EQ(vfsAddFile(0, "\\present.txt", present.c_str(), 1, 0, 0), 0);
  ASSERT_EQ(vfsAddFile(0, "\\Sub\\gone.txt", gone.c_str(), 1, 0, 0), 0);
  ASSERT_EQ(vfsAddFile(0, "\\locked.txt", locked.c_str(), 1, 0, 0), 0);
  ::unlink(gone.c_str());
  ::chmod(locked.c_str(), 0);
  // Permissions do not stop a privileged user.
  const bool lockedReadable = ::access(locked.c_str(), R_OK) == 0;
  const int expected = lockedReadable ? 1 : 2;
  EXPECT_EQ(zezVerifySource(handle_, nullptr), expected);
  ASSERT_EQ(window_.notes.size(), 3u);
  std::map<std::string, Note> byName;
  for (const Note& n : window_.notes) byName[n.first] = n;
  EXPECT_EQ(byName["present.txt"].message, 0x404u);
  EXPECT_EQ(byName["present.txt"].path, present);
  EXPECT_EQ(byName["gone.txt"].message, 0x403u);
  EXPECT_EQ(byName["locked.txt"].message, lockedReadable ? 0x404u : 0x402u);
  EXPECT_EQ(zezInBkground(), 0);
}

// A file whose size changed since it was laid out, and one that became a pipe, are problems:
// the recording would stop at them.
TEST_F(VerifySource, ChangedFilesAreProblems) {
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  const std::string same = dir_.WriteFile("same.txt", "same");
  const std::string grown = dir_.WriteFile("grown.txt", "small");
  const std::string piped = dir_.WriteFile("piped.txt", "file");
  for (const std::string* p : {&same, &grown, &piped}) {
    const std::string name = "\\" + p->substr(p->rfind('/') + 1);
    ASSERT_EQ(vfsAddFile(0, name.c_str(), p->c_str(), 1, 0, 0), 0);
  }
  dir_.WriteFile("grown.txt", "much larger now");
  ::unlink(piped.c_str());
  ASSERT_EQ(::mkfifo(piped.c_str(), 0600), 0);
  EXPECT_EQ(zezVerifySource(handle_, nullptr), 2);
  std::map<std::string, Note> byName;
  for (const Note& n : window_.notes) byName[n.first] = n;
  EXPECT_EQ(byName["same.txt"].message, 0x404u);
  EXPECT_EQ(byName["grown.txt"].message, 0x405u);
  EXPECT_EQ(byName["grown.txt"].path, grown);
  EXPECT_EQ(byName["piped.txt"].message, 0x405u);
}

struct StopCase {
  const char* name;
  bool quit;
  int result;
};

// A folder at level 9 of a Joliet layout is warned about when Rock Ridge is off (its images
// keep the deep primary tree) and not when it is on (the folder is relocated); the warning is
// no failed source.
TEST_F(VerifySource, DeepFoldersWithoutRockRidgeAreWarnedAbout) {
  for (const int setting : {0, 1}) {
    window_.notes.clear();
    ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
    zezSetNamingStd(NS_JOLIET);
    ASSERT_EQ(zezSetRockRidge(setting), 0);
    std::string path;
    for (int level = 1; level <= 9; ++level) {
      path += "\\d" + std::to_string(level);
      ASSERT_EQ(vfsMakeDir(0, path.c_str(), nullptr, 0), 0);
    }
    EXPECT_EQ(zezVerifySource(handle_, nullptr), 0);
    std::vector<std::string> deep;
    for (const Note& note : window_.notes)
      if (note.message == ZEZ_VERIFY_TOO_DEEP) deep.push_back(note.path);
    if (setting == 0) {
      EXPECT_EQ(deep, std::vector<std::string>{"\\d1\\d2\\d3\\d4\\d5\\d6\\d7\\d8"});
    } else {
      EXPECT_TRUE(deep.empty());
    }
  }
}

// A link kept as a link while Rock Ridge was on fails the check once Rock Ridge is off: the
// image would hold an empty file in its place.
TEST_F(VerifySource, ALinkWithoutRockRidgeFails) {
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  zezSetNamingStd(NS_JOLIET);
  ASSERT_EQ(zezSetRockRidge(1), 0);
  const std::string link = dir_.Path("link");
  ASSERT_EQ(::symlink("target", link.c_str()), 0);
  ASSERT_EQ(vfsAddFile(0, "\\link", link.c_str(), 1, 0, 0), 0);
  EXPECT_EQ(zezVerifySource(handle_, nullptr), 0);
  ASSERT_EQ(zezSetRockRidge(0), 0);
  window_.notes.clear();
  EXPECT_EQ(zezVerifySource(handle_, nullptr), 1);
  ASSERT_EQ(window_.notes.size(), 1u);
  EXPECT_EQ(window_.notes[0].message, ZEZ_VERIFY_LINK_NEEDS_ROCK_RIDGE);
  EXPECT_EQ(window_.notes[0].path, link);
}

class StoppedVerify : public VerifySource, public ::testing::WithParamInterface<StopCase> {};

// A check that the front end stops has not shown the sources to be there: it fails.
TEST_P(StoppedVerify, ReturnsThePumpResult) {
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  for (int i = 0; i < 5; ++i) {
    const std::string path = dir_.WriteFile("f" + std::to_string(i), "data");
    ASSERT_EQ(vfsAddFile(0, ("\\f" + std::to_string(i)).c_str(), path.c_str(), 1, 0, 0), 0);
  }
  const bool quit = GetParam().quit;
  ActionPump pump(2, [quit] {
    if (quit)
      dwhost::PostQuitMessage();
    else
      zezEnableBkground(0);
  });
  dwhost::InstallMessagePump(&pump);
  EXPECT_EQ(zezVerifySource(handle_, nullptr), GetParam().result);
  EXPECT_LT(window_.notes.size(), 5u);
  EXPECT_EQ(dwhost::QuitRequested(), quit);
}

INSTANTIATE_TEST_SUITE_P(Pump, StoppedVerify,
                         ::testing::Values(StopCase{"Cancel", false, 201},
                                           StopCase{"Quit", true, 299}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace copytest
