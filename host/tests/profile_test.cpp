// INI profile files: lookups without regard to case, integers, writes that keep the rest of
// the file, deletion, and the settings folder rules.
#include "dwhost/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dwtesting/scoped_env.h"
#include "dwtesting/temp_dir.h"

using dwhost::Profile;
using dwtesting::ReadFile;
using dwtesting::TempDir;

namespace {

// Runs INI profiles over real files in temporary folders, checking both what lookups return and
// the exact text left on disk. This sample serves reading and rewriting alike, so it mixes line
// ends, blanks around "=", quotes and unusual numbers. Tests that write go on using the same
// Profile object, so its lookups must follow its own changes. The last test covers the choice of
// folders, where the application profile is remembered and has to be reset after the environment
// changes.
const char kSample[] =
    "; settings written by hand\r\n"
    "[View]\r\n"
    "Toolbar = 1\r\n"
    "StatusBar=0\r\n"
    "\r\n"
    "[Options]\n"
    "WorkDir = \"/home/user/cd work\"\n"
    "Speed=0x4\n"
    "Zero=010\n"
    "Bad=abc\n"
    "Neg=-12 blocks\n"
    "\n"
    "[Recent File List]\n"
    "File1=/tmp/a.cdx\n";

TEST(Profile, ReadsWithoutRegardToCase) {
  TempDir dir;
  Profile p(dir.WriteFile("a.ini", kSample));
  // The default 7 differs from both stored values, so a lookup that missed would show.
  EXPECT_EQ(p.GetInt("view", "TOOLBAR", 7), 1);
  EXPECT_EQ(p.GetInt("VIEW", "statusbar", 7), 0);
  // The blanks around "=" and the surrounding quotes are not part of the value.
  EXPECT_EQ(p.GetString("options", "workdir", ""), "/home/user/cd work");
  // A 0x prefix is read as hexadecimal, while a leading zero stays decimal.
  EXPECT_EQ(p.GetInt("Options", "Speed", 0), 4);
  EXPECT_EQ(p.GetInt("Options", "Zero", 0), 10) << "not octal";
  // Text without a leading number gives the default; in "-12 blocks" the number counts and the
  // rest is ignored.
  EXPECT_EQ(p.GetInt("Options", "Bad", 9), 9);
  EXPECT_EQ(p.GetInt("Options", "Neg", 0), -12);
  EXPECT_EQ(p.GetInt("Options", "Missing", 5), 5);
  EXPECT_EQ(p.GetString("Nowhere", "File1", "dflt"), "dflt");
  EXPECT_EQ(p.Keys("recent file list"), std::vector<std::string>{"File1"});
  EXPECT_EQ(p.Sections(), (std::vector<std::string>{"View", "Options", "Recent File List"}));
}

TEST(Profile, WritesKeepEverythingElse) {
  TempDir dir;
  Profile p(dir.WriteFile("a.ini", kSample));
  ASSERT_TRUE(p.WriteInt("VIEW", "toolbar", 0));         // existing key, other spelling
  ASSERT_TRUE(p.WriteString("View", "Split", "120"));    // new key in an existing section
  ASSERT_TRUE(p.WriteString("DialogBox", "Mode", "2"));  // new section
  // Only the changed line is respelt: "Toolbar = 1" becomes "Toolbar=0" with the file's spelling
  // of the key, while WorkDir keeps its blanks. Line ends all become \n, a new key goes before the
  // blank line that closes its section, and a new section follows a blank line at the end.
  EXPECT_EQ(ReadFile(p.Path()),
            "; settings written by hand\n"
            "[View]\n"
            "Toolbar=0\n"
            "StatusBar=0\n"
            "Split=120\n"
            "\n"
            "[Options]\n"
            "WorkDir = \"/home/user/cd work\"\n"
            "Speed=0x4\n"
            "Zero=010\n"
            "Bad=abc\n"
            "Neg=-12 blocks\n"
            "\n"
            "[Recent File List]\n"
            "File1=/tmp/a.cdx\n"
            "\n"
            "[DialogBox]\n"
            "Mode=2\n");
  EXPECT_EQ(p.GetInt("dialogbox", "MODE", 0), 2);
  ASSERT_TRUE(p.DeleteKey("options", "BAD"));
  EXPECT_EQ(p.GetString("Options", "Bad", "gone"), "gone");
  EXPECT_EQ(p.Keys("Options"), (std::vector<std::string>{"WorkDir", "Speed", "Zero", "Neg"}));
}

TEST(Profile, RoundTripInNewFileAndFolder) {
  TempDir dir;
  // Neither folder exists yet: reading must give the default, and the first write must create
  // them.
  Profile p(dir.Path("sub/folder/new.ini"));
  EXPECT_EQ(p.GetInt("S", "K", -1), -1);
  // The lowest int is written as a subtraction because 2147483648 does not fit in an int, so
  // negating it would not give an int constant.
  ASSERT_TRUE(p.WriteInt("S", "K", -2147483647 - 1));
  ASSERT_TRUE(p.WriteString("S", "Text", "  padded  "));
  EXPECT_EQ(p.GetInt("s", "k", 0), -2147483647 - 1);
  EXPECT_EQ(p.GetString("S", "Text", ""), "padded");  // values are trimmed, as before
  struct stat st {};
  ASSERT_EQ(stat(p.Path().c_str(), &st), 0);
  // The mask covers the execute bits of owner, group and others.
  EXPECT_EQ(st.st_mode & 0111, 0u) << "a settings file is not executable";
}

TEST(Profile, RefusesLineBreaksThatWouldForgeKeys) {
  TempDir dir;
  Profile p(dir.Path("a.ini"));
  EXPECT_FALSE(p.WriteString("S", "K", "x\n[Other]\nEvil=1"));
  // Written out, this would read back as key "K" with the value "x=1".
  EXPECT_FALSE(p.WriteString("S", "K=x", "1"));
  // The bracket would end the section name early.
  EXPECT_FALSE(p.WriteString("S]", "K", "1"));
  // Refused writes must leave no trace, not even an empty section.
  EXPECT_TRUE(p.Sections().empty());
}

TEST(Profile, RefusesKeysThatWouldReadAsComments) {
  TempDir dir;
  Profile p(dir.Path("a.ini"));
  EXPECT_FALSE(p.WriteString("S", ";K", "1"));
  // The blank before "#" does not help, since the line would still read as a comment. Further into
  // a key, as in "K;", the mark is harmless.
  EXPECT_FALSE(p.WriteString("S", " #K", "1"));
  EXPECT_TRUE(p.WriteString("S", "K;", "1"));
  EXPECT_EQ(p.GetString("S", "K;", ""), "1");
  EXPECT_EQ(p.Keys("S"), std::vector<std::string>{"K;"});
}

TEST(Profile, DeletionTakesEveryCopy) {
  TempDir dir;
  // Section A appears twice in different case, and its first copy holds k twice.
  const std::string path = dir.WriteFile("a.ini", "[A]\nk=1\nK=2\nj=0\n[B]\nx=y\n[a]\nk=3\n");
  Profile p(path);
  // Takes k=1 and K=2 from [A] and k=3 from [a], and leaves j alone.
  EXPECT_TRUE(p.DeleteKey("a", "k"));
  EXPECT_EQ(p.GetString("A", "k", "none"), "none");
  EXPECT_EQ(p.GetString("A", "j", "none"), "0");
  // Both [A] and [a] go, so only B is left in the file.
  EXPECT_TRUE(p.DeleteSection("A"));
  EXPECT_EQ(p.Sections(), std::vector<std::string>{"B"});
  EXPECT_EQ(p.GetString("a", "k", "none"), "none");
  EXPECT_EQ(ReadFile(path), "[B]\nx=y\n");
}

TEST(Profile, SettingsFolders) {
  TempDir dir;
  {
    dwtesting::ScopedEnv config("DWRIGHT_CONFIG_DIR", dir.Path("cfg"));
    EXPECT_EQ(dwhost::ConfigDirectory(), dir.Path("cfg"));
    // Without the reset, AppProfile could still hold a path chosen under an earlier environment.
    dwhost::ResetAppProfile();
    EXPECT_EQ(dwhost::AppProfile().Path(), dir.Path("cfg") + "/dwright.INI");
  }
  {
    // Unset so that XDG_CONFIG_HOME decides.
    dwtesting::ScopedEnv config("DWRIGHT_CONFIG_DIR", std::nullopt);
    dwtesting::ScopedEnv xdg("XDG_CONFIG_HOME", dir.Path("xdg"));
    EXPECT_EQ(dwhost::ConfigDirectory(), dir.Path("xdg") + "/discwright");
    struct stat st {};
    // Nothing here made the folder, so asking for it must have created it.
    EXPECT_EQ(stat(dwhost::ConfigDirectory().c_str(), &st), 0);
  }
  {
    dwtesting::ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    dwtesting::ScopedEnv home("HOME", dir.Path("home"));
    EXPECT_EQ(dwhost::DataDirectory(), dir.Path("home") + "/.local/share/discwright");
  }
  // Forgets the profile in the temporary folder, so later users choose their path again.
  dwhost::ResetAppProfile();
}

}  // namespace
