// The burning and reading programs people use, run unmodified through dwcli virtual run against
// the emulated MMC writer; what they write is checked against the sources by exporting the
// disc and by the readers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dwtesting/run_command.h"
#include "dwtesting/temp_dir.h"

namespace {

using dwtesting::CommandResult;
using dwtesting::HaveTool;
using dwtesting::ReadFile;
using dwtesting::RunCommand;

// Length of a plain PCM WAV header: 12 bytes of RIFF, 24 of the format chunk and 8 of the data
// chunk's head. A file with further chunks before its samples would not fit this.
constexpr std::size_t kWavHeader = 44;

// Fixture for running outside programs against one emulated writer. Door runs a program behind the
// door, Run runs one directly, and both work in the temporary folder, so a program's output files
// can be picked up by name. The drive's folder keeps the disc between runs, which lets one program
// write and another read.
class Outside : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test has to check for
    // sanitizers itself.
    if (DW_SANITIZED) GTEST_SKIP() << "programs with the preload library run without sanitizers";
    ASSERT_EQ(RunCommand({DWCLI_PATH, "virtual", "create", Drive(), "--model", "mmc"}).exitCode, 0);
  }

  // Only answers the question: GTEST_SKIP returns from the function it stands in, so the skip
  // itself has to be in the test body.
  bool Have(const std::vector<std::string>& tools) {
    for (const std::string& tool : tools)
      if (!HaveTool(tool)) return false;
    return true;
  }

  std::string Drive() const { return temp_.Path("drive"); }

  // Replaces the drive together with its disc, so whatever was recorded before is gone. A test
  // needs this for a blank disc after a finished one, or for another kind of medium.
  void NewDrive(const std::string& medium) {
    ASSERT_EQ(RunCommand({"rm", "-rf", Drive()}).exitCode, 0);
    ASSERT_EQ(
        RunCommand({DWCLI_PATH, "virtual", "create", Drive(), "--model", "mmc", "--medium", medium})
            .exitCode,
        0);
  }

  // dwcli virtual run DRIVE OPTIONS -- PROGRAM ..., in the test's folder.
  CommandResult Door(const std::vector<std::string>& program,
                     const std::vector<std::string>& options = {}) {
    // The result is handed back unchecked, because some callers expect a failure, such as asking a
    // blank disc for its last session.
    std::vector<std::string> argv = {DWCLI_PATH, "virtual", "run", Drive()};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("--");
    argv.insert(argv.end(), program.begin(), program.end());
    dwtesting::CommandOptions run;
    // Relative names depend on this folder: icedax.wav, back.toc, and the sound files named inside
    // disc.toc.
    run.workdir = temp_.path();
    run.env = {"DWRIGHT_SCSI_TRACE=" + temp_.Path("trace")};
    return RunCommand(argv, run);
  }

  // For the tools that prepare sources and for dwcli's export, where a failure is never expected.
  // The check is not fatal: the test goes on with the output it got.
  std::string Run(const std::vector<std::string>& argv) {
    dwtesting::CommandOptions run;
    run.workdir = temp_.path();
    CommandResult r = RunCommand(argv, run);
    EXPECT_EQ(r.exitCode, 0) << argv[0] << ": " << r.err;
    return r.out;
  }

  // An ISO image of a small tree; returns its path.
  std::string MakeIso(const std::string& name, const std::string& folder, std::uint64_t size,
                      std::uint32_t seed, const std::vector<std::string>& extra = {}) {
    // The seed also names the file, so seed 1 gives file1.bin, which the two-session test looks
    // for in a listing.
    temp_.MakeFile(folder + "/file" + std::to_string(seed) + ".bin", size, seed);
    std::vector<std::string> argv = {"genisoimage", "-quiet", "-R", "-J"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.insert(argv.end(), {"-o", temp_.Path(name), temp_.Path(folder)});
    if (extra.empty()) Run(argv);
    return temp_.Path(name);
  }

  // A tone of whole seconds (a multiple of 2352 bytes).
  std::string MakeWav(const std::string& name, int seconds, int hertz) {
    // One second is 44100 * 4 = 176400 bytes, or 75 blocks of 2352. Whole seconds thus fill the
    // last block exactly, and a rip can be compared in length too, with no padding to allow for: 4
    // seconds are 300 blocks and 5 seconds 375.
    Run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", temp_.Path(name), "synth",
         std::to_string(seconds), "sine", std::to_string(hertz)});
    return temp_.Path(name);
  }

  // Exports the disc straight from the drive's folder, so the written data is checked without the
  // door or a reading program in between. Each call overwrites user.img, so the text reflects the
  // disc at the time of the call.
  std::string UserData() {
    Run({DWCLI_PATH, "virtual", "export", Drive(), "--user-data", temp_.Path("user.img")});
    return ReadFile(temp_.Path("user.img"));
  }

  // Cuts a piece out of an exported image in which every block, audio too, takes 2048 bytes; block
  // 900 begins at byte 1843200. An image that is too short gives an empty string, so the
  // comparison fails where substr might throw.
  static std::string Blocks(const std::string& image, std::size_t lba, std::size_t bytes) {
    return image.size() >= lba * 2048 + bytes ? image.substr(lba * 2048, bytes) : std::string();
  }

  // The audio without the header, since ripping programs may fill in headers differently from sox.
  // A missing or too short file gives an empty string.
  static std::string Samples(const std::string& wav) {
    return wav.size() > kWavHeader ? wav.substr(kWavHeader) : std::string();
  }

  std::string Trace() { return ReadFile(temp_.Path("trace")); }

  dwtesting::TempDir temp_;
};

// The two ATIP lines follow from the disc times. Lead-out 74:00:00 is 74 * 60 * 75 - 150 = 332850.
// The lead-in time 97:26:66 is 438516 frames; times this high stand for addresses before zero, so
// 450150 is taken off, which gives -11634.
TEST_F(Outside, CdrskinSeesTheDriveAndItsBlankDisc) {
  if (!Have({"cdrskin"})) GTEST_SKIP() << "cdrskin is not installed";
  CommandResult devices = Door({"cdrskin", "--devices"});
  EXPECT_NE(devices.out.find("dev='/dev/sr0'"), std::string::npos) << devices.out << devices.err;
  EXPECT_NE(devices.out.find("'DWRIGHT '  'DW-R4852 CD-RW'"), std::string::npos) << devices.out;
  CommandResult check = Door({"cdrskin", "dev=/dev/sr0", "-checkdrive"});
  EXPECT_NE(check.out.find("Supported modes: TAO SAO"), std::string::npos) << check.out;
  CommandResult atip = Door({"cdrskin", "dev=/dev/sr0", "-atip"});
  EXPECT_NE(atip.out.find("ATIP start of lead in:  -11634 (97:26/66)"), std::string::npos)
      << atip.out;
  EXPECT_NE(atip.out.find("ATIP start of lead out: 332850 (74:00/00)"), std::string::npos);
  CommandResult toc = Door({"cdrskin", "dev=/dev/sr0", "-toc"});
  EXPECT_NE(toc.out.find("0 sessions, 0 tracks, blank CD-R"), std::string::npos) << toc.out;
  CommandResult msinfo = Door({"cdrskin", "dev=/dev/sr0", "-msinfo"});
  EXPECT_NE(msinfo.exitCode, 0) << "a blank disc has no last session";
}

// Follows the usual multisession steps: write and leave the disc open with -multi, ask for the
// session addresses, build the second image for them, append it. Each step runs with the 64 KiB
// limit, so programs have to split their transfers to fit.
TEST_F(Outside, CdrskinAndGenisoimageWriteTwoSessionsThatReadersRead) {
  if (!Have({"cdrskin", "genisoimage", "isoinfo", "cd-info"})) GTEST_SKIP() << "tools missing";
  const std::string first = MakeIso("first.iso", "tree1", 300000, 1);
  const std::vector<std::string> limit = {"--max-transfer", "64k"};
  CommandResult burn =
      Door({"cdrskin", "dev=/dev/sr0", "gracetime=0", "-tao", "-multi", "-data", first}, limit);
  ASSERT_EQ(burn.exitCode, 0) << burn.err;
  CommandResult msinfo = Door({"cdrskin", "dev=/dev/sr0", "-msinfo"}, limit);
  ASSERT_EQ(msinfo.exitCode, 0) << msinfo.err;
  // Only the first line holds the pair of addresses: the start of the last session, then the start
  // of the next one.
  const std::string ms = msinfo.out.substr(0, msinfo.out.find('\n'));
  // The next session starts after the track, its two run-out blocks, the lead-out (6750) and
  // the next lead-in and pre-gap (4500 + 150).
  const std::size_t firstBlocks = ReadFile(first).size() / 2048;
  // With an image of 400 blocks, say, the next session starts at 400 + 2 + 6750 + 4650 = 11802.
  const std::size_t next = firstBlocks + 2 + 6750 + 4650;
  ASSERT_EQ(ms, "0," + std::to_string(next));
  temp_.MakeFile("tree2/later.bin", 70000, 2);
  // Runs behind the door because -M makes genisoimage read the first session's directory from the
  // disc. With -C the new image's addresses count from the start of the next session, so it is
  // only valid when written exactly there.
  CommandResult second = Door({"genisoimage", "-quiet", "-R", "-J", "-C", ms, "-M", "/dev/sr0",
                               "-o", temp_.Path("second.iso"), temp_.Path("tree2")},
                              limit);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  burn = Door({"cdrskin", "dev=/dev/sr0", "gracetime=0", "-tao", "-multi", "-data",
               temp_.Path("second.iso")},
              limit);
  ASSERT_EQ(burn.exitCode, 0) << burn.err;

  const std::string disc = UserData();
  const std::string firstImage = ReadFile(first), secondImage = ReadFile(temp_.Path("second.iso"));
  EXPECT_TRUE(Blocks(disc, 0, firstImage.size()) == firstImage);
  // The export keeps the gap between the sessions, so the second image is found at its real disc
  // address.
  EXPECT_TRUE(Blocks(disc, next, secondImage.size()) == secondImage);
  const std::string listing = Door({"isoinfo", "-i", "/dev/sr0", "-R", "-l"}).out;
  EXPECT_NE(listing.find("file1.bin"), std::string::npos) << listing;
  const std::string info = Door({"cd-info", "--no-cddb", "--no-header", "/dev/sr0"}).out;
  EXPECT_NE(info.find("session #2 starts at track  2, LSN: " + std::to_string(next)),
            std::string::npos)
      << info;
  // The trace marks a transfer over the limit with "refused=", so its absence shows that the
  // programs kept to the limit they were told.
  EXPECT_EQ(Trace().find("refused="), std::string::npos) << "nothing over the 64 KiB limit";
}

// Session-at-once is needed for the texts, as CD-TEXT lies in the lead-in. Track 2 starts at block
// 300, right after the 4 seconds of track 1; its disc time is 150 frames later, 450 frames or
// 00:06:00.
TEST_F(Outside, CdrskinWritesAudioWithCdTextThatRippersGetBackSampleForSample) {
  if (!Have({"cdrskin", "sox", "cd-info", "cdparanoia", "icedax"})) GTEST_SKIP() << "tools missing";
  const std::string one = MakeWav("one.wav", 4, 440), two = MakeWav("two.wav", 5, 660);
  temp_.WriteFile("sheet.txt",
                  "Input Sheet Version = 0.7T\nText Code = 8859\nLanguage Code = English\n"
                  "Album Title = Door Album\nArtist Name = Door Artist\n"
                  "Track 01 Title = First Tone\nTrack 01 Artist = Door Artist\n"
                  "Track 02 Title = Second Tone\nTrack 02 Artist = Door Artist\n");
  CommandResult burn = Door({"cdrskin", "dev=/dev/sr0", "gracetime=0", "-sao",
                             "input_sheet_v07t=" + temp_.Path("sheet.txt"), "-audio", one, two});
  ASSERT_EQ(burn.exitCode, 0) << burn.err;
  const std::string info = Door({"cd-info", "--no-cddb", "--no-header", "/dev/sr0"}).out;
  for (const char* line : {"TITLE: Door Album", "PERFORMER: Door Artist", "TITLE: First Tone",
                           "TITLE: Second Tone", "  2: 00:06:00  000300 audio"})
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  Run({DWCLI_PATH, "virtual", "export", Drive(), "--cue", temp_.Path("disc.cue")});
  const std::string cue = ReadFile(temp_.Path("disc.cue"));
  EXPECT_NE(cue.find("TRACK 02 AUDIO"), std::string::npos) << cue;
  const std::string raw = ReadFile(temp_.Path("disc.bin"));
  // The exported image keeps audio blocks whole, at 2352 bytes, so track 1 is its first 300 * 2352
  // = 705600 bytes.
  EXPECT_TRUE(raw.substr(0, 300 * 2352) == Samples(ReadFile(one))) << "the exported image";
  // With -B each track goes to a file of its own, trackNN.cdda.wav. The comparisons below cover
  // the length as well, so a block too many or too few at the border between the tracks fails.
  ASSERT_EQ(Door({"cdparanoia", "-q", "-d", "/dev/sr0", "-B"}).exitCode, 0);
  EXPECT_TRUE(Samples(ReadFile(temp_.Path("track01.cdda.wav"))) == Samples(ReadFile(one)));
  EXPECT_TRUE(Samples(ReadFile(temp_.Path("track02.cdda.wav"))) == Samples(ReadFile(two)));
  // Reads through the generic node, where cdparanoia used the block node, so both ways to the same
  // samples are covered.
  ASSERT_EQ(Door({"icedax", "dev=/dev/sg0", "-t", "2", "-q", "icedax.wav"}).exitCode, 0);
  EXPECT_TRUE(Samples(ReadFile(temp_.Path("icedax.wav"))) == Samples(ReadFile(two)));
}

// Each round writes, checks and blanks, so the write of the second round shows that a fast blank
// left a usable disc. The write after the loop does the same for the full blank.
TEST_F(Outside, CdrskinBlanksACdRwFastAndFullyAndWritesItAgain) {
  if (!Have({"cdrskin", "genisoimage"})) GTEST_SKIP() << "tools missing";
  // The blanking needs a rewritable disc: a CD-R cannot be erased.
  NewDrive("cd-rw");
  const std::string image = MakeIso("data.iso", "tree", 200000, 3);
  const std::string bytes = ReadFile(image);
  for (const char* blank : {"blank=fast", "blank=all"}) {
    ASSERT_EQ(Door({"cdrskin", "dev=/dev/sr0", "gracetime=0", "-tao", "-data", image}).exitCode, 0);
    EXPECT_TRUE(Blocks(UserData(), 0, bytes.size()) == bytes);
    CommandResult blanked = Door({"cdrskin", "dev=/dev/sr0", "gracetime=0", blank});
    ASSERT_EQ(blanked.exitCode, 0) << blank << blanked.err;
    // The disc has to read as blank and still as a CD-RW, since blanking must not change the kind
    // of medium.
    EXPECT_NE(
        Door({"cdrskin", "dev=/dev/sr0", "-toc"}).out.find("0 sessions, 0 tracks, blank CD-RW"),
        std::string::npos)
        << blank;
  }
  ASSERT_EQ(Door({"cdrskin", "dev=/dev/sr0", "gracetime=0", "-tao", "-data", image}).exitCode, 0);
  EXPECT_TRUE(Blocks(UserData(), 0, bytes.size()) == bytes);
}

// A dummy write goes through the whole burn with the laser off. It must end successfully and still
// leave no session or track behind.
TEST_F(Outside, CdrskinDummyWriteLeavesTheDiscBlank) {
  if (!Have({"cdrskin", "genisoimage"})) GTEST_SKIP() << "tools missing";
  const std::string image = MakeIso("data.iso", "tree", 100000, 4);
  ASSERT_EQ(
      Door({"cdrskin", "dev=/dev/sr0", "gracetime=0", "-dummy", "-tao", "-data", image}).exitCode,
      0);
  EXPECT_NE(Door({"cdrskin", "dev=/dev/sr0", "-toc"}).out.find("0 sessions, 0 tracks, blank CD-R"),
            std::string::npos);
}

// The door as Discwright's own SG backend meets it: descriptor-format sense, two SCSI hosts with
// a disk each before the writer, and a 64 KiB limit.
TEST_F(Outside, ProgramsWriteBehindDescriptorSenseAndFurtherHosts) {
  if (!Have({"cdrskin", "wodim", "genisoimage"})) GTEST_SKIP() << "tools missing";
  // Two hosts come first, so the writer is host 2 and sg2, while its block node is still sr0. That
  // is why cdrskin and wodim are given different numbers below.
  const std::vector<std::string> door = {"--descriptor-sense", "--hosts-before", "2",
                                         "--max-transfer", "64k"};
  CommandResult scan = Door({"wodim", "-scanbus"}, door);
  // wodim numbers what it finds as host * 100 + target, hence 200 for 2,0,0. The product name is
  // padded with spaces to the 16 characters of its INQUIRY field.
  EXPECT_NE(scan.out.find("2,0,0\t200) 'DWRIGHT ' 'DW-R4852 CD-RW  '"), std::string::npos)
      << scan.out;
  const std::string image = MakeIso("data.iso", "tree", 150000, 9);
  ASSERT_EQ(Door({"cdrskin", "dev=/dev/sr0", "gracetime=0", "-tao", "-multi", "-data", image}, door)
                .exitCode,
            0);
  const std::string bytes = ReadFile(image);
  EXPECT_TRUE(Blocks(UserData(), 0, bytes.size()) == bytes);
  CommandResult msinfo = Door({"wodim", "dev=/dev/sg2", "-msinfo"}, door);
  // Only the start of the last session is checked, 0 for the first one; the address of the next
  // session depends on the size of the image.
  EXPECT_EQ(msinfo.out.substr(0, 2), "0,") << msinfo.out << msinfo.err;
  // Without a command that failed there would be no sense data, so this also shows that the
  // programs met refusals and coped with them.
  EXPECT_NE(Trace().find("sense=72 "), std::string::npos) << "refusals came in descriptor format";
}

TEST_F(Outside, WodimScansAndWritesDataDiscAtOnceAndAudioTrackAtOnce) {
  if (!Have({"wodim", "genisoimage", "sox", "cdparanoia"})) GTEST_SKIP() << "tools missing";
  const std::vector<std::string> limit = {"--max-transfer", "64k"};
  CommandResult scan = Door({"wodim", "-scanbus"}, limit);
  EXPECT_NE(scan.out.find("'DWRIGHT ' 'DW-R4852 CD-RW  '"), std::string::npos) << scan.out;
  CommandResult prcap = Door({"wodim", "dev=/dev/sg0", "-prcap"}, limit);
  EXPECT_NE(prcap.out.find("Does write CD-R media"), std::string::npos) << prcap.out;
  const std::string image = MakeIso("data.iso", "tree", 250000, 5);
  CommandResult dao = Door({"wodim", "dev=/dev/sg0", "gracetime=2", "-dao", image}, limit);
  ASSERT_EQ(dao.exitCode, 0) << dao.err;
  const std::string bytes = ReadFile(image);
  EXPECT_TRUE(Blocks(UserData(), 0, bytes.size()) == bytes);

  // The data disc is full of its one session, so the audio part begins with a new blank CD-R.
  NewDrive("cd-r");
  const std::string one = MakeWav("one.wav", 4, 440), two = MakeWav("two.wav", 5, 660);
  CommandResult tao =
      Door({"wodim", "dev=/dev/sg0", "gracetime=2", "-tao", "-audio", one, two}, limit);
  ASSERT_EQ(tao.exitCode, 0) << tao.err;
  ASSERT_EQ(Door({"cdparanoia", "-q", "-d", "/dev/sr0", "-B"}).exitCode, 0);
  // A track-at-once track reads on through its run-out and the next track's pre-gap.
  const std::string ripped = Samples(ReadFile(temp_.Path("track01.cdda.wav")));
  const std::string source = Samples(ReadFile(one));
  // The rip is longer than the source, so only its beginning is compared, over the source's full
  // length.
  EXPECT_TRUE(ripped.substr(0, source.size()) == source);
  // The 5 seconds of track 2 are 5 * 176400 = 882000 bytes; what the track holds after them is cut
  // off before comparing.
  EXPECT_TRUE(Samples(ReadFile(temp_.Path("track02.cdda.wav"))).substr(0, 882000) ==
              Samples(ReadFile(two)));
}

// Mixes two audio tracks and a data track, each later one with a pre-gap of its own. The layout in
// blocks is 300 for track 1, 75 of pre-gap, 375 for track 2 and 150 of pre-gap, so the data begins
// at block 900.
TEST_F(Outside, CdrdaoWritesAudioDataAndPregapsAndReadsThemBack) {
  if (!Have({"cdrdao", "genisoimage", "sox"})) GTEST_SKIP() << "tools missing";
  MakeWav("one.wav", 4, 440);
  MakeWav("two.wav", 5, 660);
  const std::string image = MakeIso("data.iso", "tree", 300000, 6);
  // The sources are named without a folder, so cdrdao finds them only because Door runs it in the
  // temporary folder.
  temp_.WriteFile("disc.toc",
                  "CD_ROM\n\nTRACK AUDIO\nAUDIOFILE \"one.wav\" 0\n\n"
                  "TRACK AUDIO\nPREGAP 00:01:00\nAUDIOFILE \"two.wav\" 0\n\n"
                  "TRACK MODE1\nPREGAP 00:02:00\nDATAFILE \"data.iso\"\n");
  CommandResult write = Door({"cdrdao", "write", "-n", "--device", "/dev/sr0", "disc.toc"});
  ASSERT_EQ(write.exitCode, 0) << write.err;
  ASSERT_EQ(Door({"cdrdao", "read-toc", "--device", "/dev/sr0", "back.toc"}).exitCode, 0);
  const std::string toc = ReadFile(temp_.Path("back.toc"));
  // Track 1 is 300 blocks or 00:04:00, and the START lines are the pre-gaps of one and two seconds
  // from disc.toc, now found by reading the disc.
  for (const char* line :
       {"FILE \"data.wav\" 0 00:04:00", "START 00:01:00", "TRACK MODE1", "START 00:02:00"})
    EXPECT_NE(toc.find(line), std::string::npos) << line << "\n" << toc;
  // 300 + 75 + 375 blocks of audio, then the data track's 150-block pre-gap.
  const std::string bytes = ReadFile(image);
  EXPECT_TRUE(Blocks(UserData(), 900, bytes.size()) == bytes);
  ASSERT_EQ(
      Door({"cdrdao", "read-cd", "--device", "/dev/sr0", "--datafile", "copy.bin", "copy.toc"})
          .exitCode,
      0);
  const std::string copy = ReadFile(temp_.Path("copy.bin"));
  // Audio as read (300 + 75 + 375 blocks of 2352 bytes), then the data track's user data.
  const std::size_t audio = 750 * 2352;
  // Checked first and fatally, because substr throws when its start lies beyond the end. The data
  // follows the audio directly at byte 750 * 2352 = 1764000: the 150 blocks of the data track's
  // pre-gap are not in the copy.
  ASSERT_GE(copy.size(), audio + bytes.size());
  EXPECT_TRUE(copy.substr(audio, bytes.size()) == bytes);
  // cdrdao keeps audio in its data file with the most significant byte first.
  std::string samples = Samples(ReadFile(temp_.Path("one.wav")));
  // Turns the source's samples round to match, two bytes at a time: 34 12 becomes 12 34. The
  // condition i + 1 < size keeps the swap inside the string.
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2) std::swap(samples[i], samples[i + 1]);
  EXPECT_TRUE(copy.substr(0, samples.size()) == samples);
}

// The second session is added with -dev, which loads the tree already on the disc, so the final
// tree holds the files of both sessions. The first uses -outdev, as a blank disc has no tree to
// load.
TEST_F(Outside, XorrisoWritesTwoSessionsAndChecksTheMedium) {
  if (!Have({"xorriso"})) GTEST_SKIP() << "xorriso is not installed";
  temp_.MakeFile("tree1/one.bin", 400000, 7);
  temp_.MakeFile("tree2/two.bin", 50000, 8);
  ASSERT_EQ(Door({"xorriso", "-outdev", "/dev/sr0", "-map", temp_.Path("tree1"), "/", "-commit"})
                .exitCode,
            0);
  ASSERT_EQ(Door({"xorriso", "-dev", "/dev/sr0", "-map", temp_.Path("tree2"), "/more", "-commit"})
                .exitCode,
            0);
  CommandResult check = Door({"xorriso", "-indev", "/dev/sr0", "-check_media", "--"});
  // A track-at-once data track ends with two run-out blocks that no drive reads.
  EXPECT_NE(check.out.find("+ good"), std::string::npos) << check.out;
  // The run-out blocks have to show as exactly 2 unreadable blocks. The spaces are part of
  // xorriso's column layout, so the text must match them.
  EXPECT_NE(check.out.find(",          2 , - unreadable"), std::string::npos) << check.out;
  // xorriso extracts files to the hard disk only after -osirrox on, so that option has to come
  // before -extract.
  ASSERT_EQ(
      Door({"xorriso", "-osirrox", "on", "-indev", "/dev/sr0", "-extract", "/", temp_.Path("out")})
          .exitCode,
      0);
  // tree1 was mapped to the root and tree2 to /more, which is where the extracted copies are
  // found.
  EXPECT_TRUE(ReadFile(temp_.Path("out/one.bin")) == ReadFile(temp_.Path("tree1/one.bin")));
  EXPECT_TRUE(ReadFile(temp_.Path("out/more/two.bin")) == ReadFile(temp_.Path("tree2/two.bin")));
}

// The tray state is kept in the drive's drive.txt, so it outlasts the run that changed it: the
// second eject starts with the tray left open by the first. The test reads the file itself,
// without going through the door.
TEST_F(Outside, EjectOpensAndClosesTheTray) {
  if (!Have({"eject"})) GTEST_SKIP() << "eject is not installed";
  ASSERT_EQ(Door({"eject", "/dev/sr0"}).exitCode, 0);
  EXPECT_NE(ReadFile(Drive() + "/drive.txt").find("tray=open"), std::string::npos);
  ASSERT_EQ(Door({"eject", "-t", "/dev/sr0"}).exitCode, 0);
  EXPECT_NE(ReadFile(Drive() + "/drive.txt").find("tray=closed"), std::string::npos);
}

}  // namespace
