// Discwright's own SG backend and MMC command module against the emulated MMC writer through
// the door, as on a machine with a USB-like transfer limit, descriptor sense and nine SCSI
// hosts before the writer; what dwcli writes is read back by the distribution's readers, and
// discs are shared session by session with cdrskin and xorriso.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "dwtesting/run_command.h"
#include "dwtesting/temp_dir.h"

namespace {

using dwtesting::CommandResult;
using dwtesting::HaveTool;
using dwtesting::ReadFile;
using dwtesting::RunCommand;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class OwnBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DW_SANITIZED) GTEST_SKIP() << "programs with the preload library run without sanitizers";
    NewDrive("cd-r");
  }

  void NewDrive(const std::string& medium) {
    ASSERT_EQ(RunCommand({"rm", "-rf", Drive()}).exitCode, 0);
    ASSERT_EQ(RunCommand({DWCLI_PATH, "virtual", "create", Drive(), "--model", "mmc", "--medium",
                          medium, "--force"})
                  .exitCode,
              0);
  }
  std::string Drive() const { return temp_.Path("drive"); }
  std::string P(const std::string& rel) const { return temp_.Path(rel); }

  // PROGRAM through the door with the machine's awkward parts.
  CommandResult Door(const std::vector<std::string>& program) {
    std::vector<std::string> argv = {DWCLI_PATH,
                                     "virtual",
                                     "run",
                                     Drive(),
                                     "--max-transfer",
                                     "120k",
                                     "--hosts-before",
                                     "9",
                                     "--descriptor-sense",
                                     "--"};
    argv.insert(argv.end(), program.begin(), program.end());
    dwtesting::CommandOptions run;
    run.workdir = temp_.path();
    run.env = {"DWRIGHT_SCSI_TRACE=" + P("trace"),  "DWRIGHT_SG=on",
               "DWRIGHT_CONFIG_DIR=" + P("config"), "XDG_CONFIG_HOME=" + P("config"),
               "XDG_DATA_HOME=" + P("data"),        "DWRIGHT_CLOCK_SCALE=1000"};
    return RunCommand(argv, run);
  }
  // dwcli on the door's /dev/sr0.
  CommandResult Dwcli(std::vector<std::string> args) {
    args.insert(args.begin(), {DWCLI_PATH, "--drive", "/dev/sr0"});
    return Door(args);
  }
  // dwcli without the door (layouts, and the drive folder's tray).
  void Plain(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {DWCLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    dwtesting::CommandOptions run;
    run.workdir = temp_.path();
    run.env = {"DWRIGHT_CONFIG_DIR=" + P("config"), "XDG_CONFIG_HOME=" + P("config"),
               "XDG_DATA_HOME=" + P("data")};
    const CommandResult r = RunCommand(argv, run);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  }
  // dwcli ejects after recording; readers find the disc after the tray is closed again.
  void CloseTray() { Plain({"--virtual", Drive(), "virtual", "load"}); }
  // The start of every session as cd-info gives it ("session #2 starts at track  2, LSN: 11852").
  std::vector<std::string> SessionStarts() {
    const std::string info = Door({"cd-info", "--no-cddb", "--no-header", "/dev/sr0"}).out;
    std::vector<std::string> starts = {"0"};
    for (auto at = info.find("LSN: "); at != std::string::npos; at = info.find("LSN: ", at + 5)) {
      if (info.rfind("session #", at) != std::string::npos &&
          info.rfind("session #", at) > info.rfind('\n', at))
        starts.push_back(
            info.substr(at + 5, info.find_first_not_of("0123456789", at + 5) - at - 5));
    }
    return starts;
  }
  // The files isoinfo lists in the session that starts at block start.
  // Upper-cased: with Rock Ridge the names are the sources' own, without it the ISO names.
  std::string Listing(const std::string& start) {
    std::string listing = Door({"isoinfo", "-i", "/dev/sr0", "-T", start, "-R", "-l"}).out;
    for (char& c : listing) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return listing;
  }
  static std::string Samples(const std::string& wav) {
    return wav.size() > 44 ? wav.substr(44) : std::string();
  }
  std::string Wav(const std::string& name, int seconds, int hertz) {
    RunCommand({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", P(name), "synth",
                std::to_string(seconds), "sine", std::to_string(hertz)});
    return P(name);
  }

  dwtesting::TempDir temp_;
};

TEST_F(OwnBackend, DwcliRecordsSessionsAndAudioThatReadersRead) {
  if (!HaveTool("isoinfo") || !HaveTool("xorriso") || !HaveTool("cd-info"))
    GTEST_SKIP() << "tools missing";
  const CommandResult drives = Door({DWCLI_PATH, "drives"});
  ASSERT_EQ(drives.exitCode, 0) << drives.err;
  EXPECT_TRUE(Has(drives.out, "DWRIGHT DW-R4852 CD-RW (/dev/sr0) : Host 9, Target 0, LUN 0"))
      << drives.out;

  temp_.MakeFile("src/first.bin", 400000, 1);
  temp_.WriteFile("src/readme.txt", "the first session\n");
  Plain({"new", P("d.cdx"), "--naming", "joliet"});
  Plain({"add", P("d.cdx"), P("src")});
  CommandResult burn = Dwcli({"burn", P("d.cdx")});
  ASSERT_EQ(burn.exitCode, 0) << burn.out << burn.err;
  EXPECT_FALSE(Has(ReadFile(P("trace")), "refused=")) << "nothing over the 120 KiB limit";

  ASSERT_EQ(Dwcli({"load-session", P("next.cdx")}).exitCode, 0);
  temp_.MakeFile("more/second.bin", 90000, 2);
  Plain({"add", P("next.cdx"), P("more")});
  burn = Dwcli({"--yes", "burn", P("next.cdx")});
  ASSERT_EQ(burn.exitCode, 0) << burn.out << burn.err;

  CloseTray();
  const std::string info = Door({"cd-info", "--no-cddb", "--no-header", "/dev/sr0"}).out;
  EXPECT_TRUE(Has(info, "session #2")) << info;
  const std::vector<std::string> starts = SessionStarts();
  ASSERT_EQ(starts.size(), 2u) << info;
  EXPECT_TRUE(Has(Listing(starts[0]), "FIRST.BIN")) << Listing(starts[0]);
  const std::string second = Listing(starts[1]);
  EXPECT_TRUE(Has(second, "SECOND.BIN") && Has(second, "FIRST.BIN")) << second;
  ASSERT_EQ(
      Door({"xorriso", "-osirrox", "on", "-indev", "/dev/sr0", "-extract", "/", P("out")}).exitCode,
      0);
  for (const char* file : {"src/first.bin", "src/readme.txt", "more/second.bin"})
    EXPECT_TRUE(ReadFile(P(std::string("out/") + file)) == ReadFile(P(file))) << file;

  // Audio disc-at-once, ripped by cdparanoia.
  if (!HaveTool("sox") || !HaveTool("cdparanoia")) GTEST_SKIP() << "sox or cdparanoia missing";
  NewDrive("cd-r");
  const std::string one = Wav("one.wav", 4, 440), two = Wav("two.wav", 5, 660);
  Plain({"new", P("a.cdx"), "--mode", "audio"});
  Plain({"add", P("a.cdx"), one, two});
  burn = Dwcli({"burn", P("a.cdx")});
  ASSERT_EQ(burn.exitCode, 0) << burn.out << burn.err;
  CloseTray();
  ASSERT_EQ(Door({"cdparanoia", "-q", "-d", "/dev/sr0", "-B"}).exitCode, 0);
  // Track 2's two-second pre-gap (the default) lies at the end of what track 1 rips to.
  EXPECT_TRUE(Samples(ReadFile(P("track01.cdda.wav"))) ==
              Samples(ReadFile(one)) + std::string(150 * 2352, '\0'));
  EXPECT_TRUE(Samples(ReadFile(P("track02.cdda.wav"))) == Samples(ReadFile(two)));
}

TEST_F(OwnBackend, TestWriteCopyCloseAndBlank) {
  NewDrive("cd-rw");
  temp_.MakeFile("src/data.bin", 200000, 3);
  Plain({"new", P("d.cdx"), "--naming", "joliet"});
  Plain({"add", P("d.cdx"), P("src")});
  CommandResult test = Dwcli({"burn", P("d.cdx"), "--test", "full"});
  ASSERT_EQ(test.exitCode, 0) << test.out << test.err;
  EXPECT_TRUE(Has(Dwcli({"info"}).out, "Type: Blank Disc"));
  ASSERT_EQ(Dwcli({"burn", P("d.cdx")}).exitCode, 0);
  ASSERT_EQ(Dwcli({"copy", "1", "-o", P("back.iso")}).exitCode, 0);
  EXPECT_EQ(ReadFile(P("back.iso")).size() % 2048, 0u);
  ASSERT_EQ(Dwcli({"close", "--disc"}).exitCode, 0);
  EXPECT_TRUE(Has(Dwcli({"info"}).out, "Additional Write? No"));
  for (const char* how : {"--fast", "--all"}) {
    const CommandResult blank = Dwcli({"--yes", "blank", how});
    ASSERT_EQ(blank.exitCode, 0) << blank.out << blank.err;
    EXPECT_TRUE(Has(Dwcli({"info"}).out, "Type: Blank Disc")) << how;
    ASSERT_EQ(Dwcli({"burn", P("d.cdx")}).exitCode, 0) << how;
  }
}

// Session 1 by cdrskin, session 2 by dwcli (load-session, burn), session 3 by xorriso; every
// session's files read back by xorriso, isoinfo and dwcli's own session loading.
TEST_F(OwnBackend, SessionsSharedWithCdrskinAndXorriso) {
  if (!HaveTool("cdrskin") || !HaveTool("genisoimage") || !HaveTool("xorriso") ||
      !HaveTool("isoinfo"))
    GTEST_SKIP() << "tools missing";
  temp_.MakeFile("one/cdrskin.bin", 300000, 4);
  ASSERT_EQ(
      RunCommand({"genisoimage", "-quiet", "-R", "-J", "-o", P("one.iso"), P("one")}).exitCode, 0);
  CommandResult burn =
      Door({"cdrskin", "dev=/dev/sr0", "gracetime=0", "-tao", "-multi", "-data", P("one.iso")});
  ASSERT_EQ(burn.exitCode, 0) << burn.err;

  ASSERT_EQ(Dwcli({"load-session", P("two.cdx")}).exitCode, 0);
  temp_.MakeFile("two/dwcli.bin", 120000, 5);
  Plain({"add", P("two.cdx"), P("two")});
  burn = Dwcli({"--yes", "burn", P("two.cdx")});
  ASSERT_EQ(burn.exitCode, 0) << burn.out << burn.err;
  CloseTray();

  temp_.MakeFile("three/xorriso.bin", 80000, 6);
  burn = Door({"xorriso", "-dev", "/dev/sr0", "-map", P("three"), "/three", "-commit"});
  ASSERT_EQ(burn.exitCode, 0) << burn.err;

  ASSERT_EQ(
      Door({"xorriso", "-osirrox", "on", "-indev", "/dev/sr0", "-extract", "/", P("out")}).exitCode,
      0);
  EXPECT_TRUE(ReadFile(P("out/cdrskin.bin")) == ReadFile(P("one/cdrskin.bin")));
  EXPECT_TRUE(ReadFile(P("out/two/dwcli.bin")) == ReadFile(P("two/dwcli.bin")));
  EXPECT_TRUE(ReadFile(P("out/three/xorriso.bin")) == ReadFile(P("three/xorriso.bin")));
  // Each session as isoinfo reads it: the later ones hold the earlier ones' files.
  const std::vector<std::string> starts = SessionStarts();
  ASSERT_EQ(starts.size(), 3u);
  const char* names[] = {"cdrskin.bin", "dwcli.bin", "xorriso.bin"};
  for (std::size_t session = 0; session < starts.size(); ++session) {
    // Without Rock Ridge names a session shows its ISO 9660 names in capitals.
    std::string listing = Listing(starts[session]);
    for (char& c : listing) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t file = 0; file <= session; ++file)
      EXPECT_TRUE(Has(listing, names[file]))
          << "session " << session + 1 << ": " << names[file] << "\n"
          << listing;
  }
  ASSERT_EQ(Dwcli({"load-session", P("four.cdx")}).exitCode, 0);
  const CommandResult tree = RunCommand({DWCLI_PATH, "ls", P("four.cdx"), "/"});
  EXPECT_TRUE(Has(tree.out, "CDRSKIN.BIN") || Has(tree.out, "cdrskin.bin")) << tree.out;
}

// dwcli cdda read of a disc cdrdao wrote: the samples of the source.
TEST_F(OwnBackend, CddaReadOfACdrdaoDisc) {
  if (!HaveTool("cdrdao") || !HaveTool("sox")) GTEST_SKIP() << "tools missing";
  const std::string one = Wav("one.wav", 4, 440);
  temp_.WriteFile("disc.toc", "CD_DA\n\nTRACK AUDIO\nAUDIOFILE \"one.wav\" 0\n");
  std::vector<std::string> write = {DWCLI_PATH, "virtual",  "run",     Drive(),
                                    "--",       "cdrdao",   "write",   "-n",
                                    "--device", "/dev/sr0", "disc.toc"};
  dwtesting::CommandOptions run;
  run.workdir = temp_.path();
  const CommandResult written = RunCommand(write, run);
  ASSERT_EQ(written.exitCode, 0) << written.err;
  CloseTray();
  const CommandResult read =
      Door({DWCLI_PATH, "cdda", "read", "--from", "/dev/sr0", "--track", "1", "-o", P("back.wav")});
  ASSERT_EQ(read.exitCode, 0) << read.out << read.err;
  EXPECT_TRUE(Samples(ReadFile(P("back.wav"))) == Samples(ReadFile(one)));
}

}  // namespace
