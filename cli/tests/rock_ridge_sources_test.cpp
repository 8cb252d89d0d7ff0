// Sources of a Rock Ridge layout through dwcli: links to folders in added folders are kept as
// links with Rock Ridge on and followed with it off; a layout whose links lose Rock Ridge is
// refused before an image is written; deep trees without Rock Ridge are warned about; a boot
// image the tree no longer holds is named rather than left out of the catalog.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "cli_fixture.h"
#include "dwtesting/temp_dir.h"

namespace dwcli_test {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string LinkTarget(const std::string& path) {
  char buffer[512] = {};
  const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

TEST_F(CliTest, LinksToFoldersAreKeptAsLinksOnlyWithRockRidge) {
  dir_.WriteFile("src/real/inside.txt", "inside\n");
  ASSERT_EQ(symlink("real", P("src/to_real").c_str()), 0);
  for (const std::string setting : {"rationalised", "off"}) {
    const std::string cdx = setting + ".cdx";
    ASSERT_EQ(Cli({"new", cdx, "--naming", "joliet", "--rock-ridge=" + setting}).exitCode, 0);
    auto added = Cli({"add", cdx, P("src")});
    ASSERT_EQ(added.exitCode, 0) << Describe(added);
    auto made = Cli({"mkiso", cdx, "-o", P(setting + ".iso"), "--blank"});
    ASSERT_EQ(made.exitCode, 0) << Describe(made);
    const std::string out = P("out-" + setting);
    dwtesting::CommandResult x =
        dwtesting::RunCommand({"osirrox", "-indev", P(setting + ".iso"), "-extract", "/", out});
    ASSERT_EQ(x.exitCode, 0) << x.err;
    struct stat st {};
    ASSERT_EQ(lstat((out + "/src/to_real").c_str(), &st), 0) << setting;
    if (setting == "off") {
      // Followed as before: a folder with the target's files.
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(dwtesting::ReadFile(out + "/src/to_real/inside.txt"), "inside\n");
    } else {
      EXPECT_TRUE(S_ISLNK(st.st_mode));
      EXPECT_EQ(LinkTarget(out + "/src/to_real"), "real");
    }
  }

  // The links of the Rock Ridge layout cannot go into an image without it: mkiso stops at
  // the check of the sources and names the link, rather than writing an empty file.
  ASSERT_EQ(Cli({"volume", "rationalised.cdx", "--rock-ridge=off"}).exitCode, 0);
  auto refused = Cli({"mkiso", "rationalised.cdx", "-o", P("refused.iso"), "--blank"});
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_TRUE(Has(refused.out + refused.err, "[Link needs Rock Ridge]" + P("src/to_real")))
      << Describe(refused);
  EXPECT_NE(access(P("refused.iso").c_str(), F_OK), 0);
}

// A folder holding a name far longer than Joliet holds is added whole with Rock Ridge on (the
// path rule counts the Joliet names), and bsdtar restores the name. The name is as long as the
// index file's source paths of 255 bytes allow.
TEST_F(CliTest, LongNamesOfAddedFoldersAreKeptAndRestored) {
  const std::string name = std::string(255 - P("src/").size() - 4, 'n') + ".txt";
  dir_.WriteFile("src/" + name, "long\n");
  ASSERT_EQ(Cli({"new", "n.cdx", "--naming", "iso9660"}).exitCode, 0);
  auto added = Cli({"add", "n.cdx", P("src")});
  ASSERT_EQ(added.exitCode, 0) << Describe(added);
  ASSERT_EQ(Cli({"mkiso", "n.cdx", "-o", P("n.iso"), "--blank"}).exitCode, 0);
  ASSERT_EQ(mkdir(P("out").c_str(), 0755), 0);
  dwtesting::CommandResult t =
      dwtesting::RunCommand({"bsdtar", "-xpf", P("n.iso"), "-C", P("out")});
  ASSERT_EQ(t.exitCode, 0) << t.err;
  EXPECT_EQ(dwtesting::ReadFile(P("out/src/" + name)), "long\n");
}

TEST_F(CliTest, DeepTreesWithoutRockRidgeAreWarnedAbout) {
  std::string deep = "src";
  for (int level = 1; level <= 9; ++level) deep += "/d" + std::to_string(level);
  dir_.WriteFile(deep + "/f.txt", "deep\n");
  for (const std::string setting : {"off", "rationalised"}) {
    const std::string cdx = setting + ".cdx";
    ASSERT_EQ(Cli({"new", cdx, "--naming", "joliet", "--rock-ridge=" + setting}).exitCode, 0);
    ASSERT_EQ(Cli({"add", cdx, P("src/d1")}).exitCode, 0);
    auto made = Cli({"mkiso", cdx, "-o", P(setting + ".iso"), "--blank"});
    ASSERT_EQ(made.exitCode, 0) << Describe(made);
    EXPECT_EQ(Has(made.out + made.err, "readers of the ISO 9660 tree may not reach it"),
              setting == "off")
        << Describe(made);
  }
}

TEST_F(CliTest, ABootImageThatIsGoneStopsTheImage) {
  dir_.WriteFile("tree/boot/boot.img", std::string(2048, '\x90'));
  ASSERT_EQ(Cli({"new", "b.cdx", "--naming", "joliet"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "b.cdx", P("tree/boot")}).exitCode, 0);
  ASSERT_EQ(Cli({"boot", "b.cdx", "--bios", "/boot/boot.img"}).exitCode, 0);
  ASSERT_EQ(Cli({"verify", "b.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"rename", "b.cdx", "/boot/boot.img", "old.img"}).exitCode, 0);
  auto verify = Cli({"verify", "b.cdx"});
  EXPECT_EQ(verify.exitCode, 1);
  EXPECT_TRUE(Has(verify.out, "[Boot image not in the layout]\\boot\\boot.img"))
      << Describe(verify);
  auto made = Cli({"mkiso", "b.cdx", "-o", P("b.iso"), "--blank"});
  EXPECT_NE(made.exitCode, 0);
  EXPECT_NE(access(P("b.iso").c_str(), F_OK), 0);
}

}  // namespace
}  // namespace dwcli_test
