// The door seen from a program: nodes, /sys and /proc entries, the identity and limit ioctls,
// sense format, descriptors across dup, fork and exec, locks, and the exit status.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dwtesting/run_command.h"
#include "dwtesting/temp_dir.h"

namespace {

using dwtesting::CommandResult;
using dwtesting::RunCommand;

// Fixture for running door_probe behind the door. Each test starts with a newly created drive in
// its own temporary folder, and the probe prints what it saw as text lines, so most checks compare
// a whole output string. A change to the probe's wording therefore has to be made here too.
class Door : public ::testing::Test {
 protected:
  void SetUp() override {
    // Not const, because a test may point drive_ at another folder before it calls Probe, as the
    // tray test does.
    drive_ = temp_.Path("drive");
    ASSERT_EQ(RunCommand({DWCLI_PATH, "virtual", "create", drive_}).exitCode, 0);
  }

  // dwcli virtual run DRIVES OPTIONS -- door_probe ARGS
  CommandResult Probe(const std::vector<std::string>& options,
                      const std::vector<std::string>& probe) {
    std::vector<std::string> argv = {DWCLI_PATH, "virtual", "run", drive_};
    argv.insert(argv.end(), options.begin(), options.end());
    // Everything before the separator is read by dwcli, everything after it is the program and its
    // arguments. Options for the door therefore have to go in through `options`, never through
    // `probe`.
    argv.push_back("--");
    argv.push_back(DOOR_PROBE_PATH);
    argv.insert(argv.end(), probe.begin(), probe.end());
    dwtesting::CommandOptions run;
    run.env = {"DWRIGHT_SCSI_TRACE=" + Trace()};
    return RunCommand(argv, run);
  }

  std::string Trace() const { return temp_.Path("trace"); }
  // When no trace was written the stream fails to open and the result is an empty string, so a
  // search for an expected note fails the test with an ordinary message.
  std::string TraceText() const {
    std::ifstream in(Trace());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  dwtesting::TempDir temp_;
  std::string drive_;
};

TEST_F(Door, NodesAndTheirEntriesAppearAndOthersStayHidden) {
  // `probe` holds a probe command and then its path. The failure messages print probe[1], so each
  // row needs at least these two elements.
  struct Case {
    std::vector<std::string> probe;
    std::string expected;
  } cases[] = {
      {{"stat", "/dev/sr0"}, "kind=block major=11 minor=0\nfstat_same=1\n"},
      {{"stat", "/dev/sg0"}, "kind=char major=21 minor=0\nfstat_same=1\n"},
      {{"stat", "/dev/scd0"}, "kind=block major=11 minor=0\nfstat_same=1\n"},
      {{"stat", "/dev/sg1"}, "stat=No such file or directory\n"},
      {{"xstat", "/dev/sr0"}, "xstat=0 block=1\nlxstat=0 link=1\n"},
      {{"stat", "/dev/../dev/./sr0"}, "kind=block major=11 minor=0\nfstat_same=1\n"},
      {{"cat", "/sys/block/sr0/dev"}, "11:0\n"},
      {{"cat", "/sys/dev/block/11:0/device/type"}, "5\n"},
      {{"cat", "/sys/class/scsi_generic/sg0/device/block/sr0/queue/logical_block_size"}, "2048\n"},
      {{"list", "/sys/class/scsi_generic"}, "entry=sg0\n"},
      {{"scan", "/sys/class/scsi_generic"}, "entry=sg0\n"},
      {{"glob", "/dev/s[gr]*"}, "match=/dev/sg0\nmatch=/dev/sr0\n"},
      {{"glob", "/sys/class/scsi_generic/sg*/device/type"},
       "match=/sys/class/scsi_generic/sg0/device/type\n"},
      {{"paths", "/sys/block/sr0"},
       "realpath=/sys/devices/platform/dwsgdev.0/host0/target0:0:0/0:0:0:0/block/sr0\n"
       "readlink=../devices/platform/dwsgdev.0/host0/target0:0:0/0:0:0:0/block/sr0\n"
       "access=0\n"},
      {{"paths", "/dev/sg7"},
       "realpath=No such file or directory\n"
       "readlink=No such file or directory\naccess=-1\n"},
  };
  for (const Case& c : cases) {
    const CommandResult r = Probe({}, c.probe);
    // The exit status is 0 even for the nodes that must stay hidden: the probe reports the failed
    // call in its output, and a non-zero status would mean that the run itself went wrong.
    EXPECT_EQ(r.exitCode, 0) << c.probe[1] << r.err;
    EXPECT_EQ(r.out, c.expected) << c.probe[1];
  }
  // The listing of /dev includes the machine's own entries, so it is searched for single names,
  // unlike the scsi_generic listings above, which must hold sg0 alone.
  const CommandResult dev = Probe({}, {"list", "/dev"});
  EXPECT_NE(dev.out.find("entry=sr0\n"), std::string::npos);
  EXPECT_NE(dev.out.find("entry=null\n"), std::string::npos) << "real entries are listed too";
  const CommandResult info = Probe({}, {"cat", "/proc/sys/dev/cdrom/info"});
  EXPECT_NE(info.out.find("drive name:\t\tsr0\n"), std::string::npos) << info.out;
}

// Without further hosts the drive is host 0 and sg0. With three hosts before it, sg0 is a disk
// (type 0), the drive moves to host 3 and sg3, and its block node stays sr0. SCSI_GET_IDLUN-style
// answers work on both nodes, while the scsi_id call is refused on sr0.
TEST_F(Door, IdentityCallsAnswerAsTheKernelDoes) {
  CommandResult sg = Probe({}, {"ids", "/dev/sg0"});
  EXPECT_EQ(sg.out,
            "inquiry=type 5 vendor KESTROVA\nversion=30536\nscsi_id=host 0 type 5\n"
            "bus=0 idlun_host=0\n");
  CommandResult sr = Probe({"--hosts-before", "3"}, {"ids", "/dev/sr0"});
  EXPECT_EQ(sr.out,
            "inquiry=type 5 vendor KESTROVA\nversion=30527\n"
            "scsi_id=Inappropriate ioctl for device\nbus=3 idlun_host=3\n");
  CommandResult disk = Probe({"--hosts-before", "3"}, {"ids", "/dev/sg0"});
  // Only the first output line is compared, as the rest does not matter for the disk. The blank
  // after DWRIGHT is part of the expected text: the vendor field of INQUIRY is eight characters,
  // padded with spaces.
  EXPECT_EQ(disk.out.substr(0, disk.out.find('\n')), "inquiry=type 0 vendor DWRIGHT ");
  CommandResult drive = Probe({"--hosts-before", "3"}, {"stat", "/dev/sg3"});
  EXPECT_EQ(drive.out, "kind=char major=21 minor=3\nfstat_same=1\n");
}

// The limit of 64k is inclusive: 65536 bytes pass and 131072 fail. The two nodes differ in units
// and in the error: sg0 gives the limit in bytes (65536), sr0 in sectors of 512 bytes (128 * 512 =
// 65536), and the oversized read ends in EINVAL on sg0 but in EIO on sr0.
TEST_F(Door, TransfersOverTheLimitFailAsTheKernelFailsThem) {
  struct Case {
    std::string node, bytes, expected;
  } cases[] = {
      {"/dev/sg0", "65536", "sectget=65536 reserved=32768\nread=done\n"},
      {"/dev/sg0", "131072", "sectget=65536 reserved=32768\nread=Invalid argument\n"},
      {"/dev/sr0", "131072", "sectget=128 reserved=65536\nread=Input/output error\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Probe({"--max-transfer", "64k"}, {"limits", c.node, c.bytes}).out, c.expected)
        << c.node << " " << c.bytes;
  EXPECT_NE(TraceText().find("refused=EINVAL"), std::string::npos);
}

// Status 2 is CHECK CONDITION. The first sense byte tells the formats apart: 0x70 is fixed format,
// 0x72 is descriptor format.
TEST_F(Door, SenseComesInTheFormatAskedFor) {
  EXPECT_EQ(Probe({}, {"sense", "/dev/sg0"}).out, "status=2 sense0=70\n");
  EXPECT_EQ(Probe({"--descriptor-sense"}, {"sense", "/dev/sg0"}).out, "status=2 sense0=72\n");
}

TEST_F(Door, UnknownIoctlFailsWithEnottyAndIsTraced) {
  EXPECT_EQ(Probe({}, {"unknown", "/dev/sr0"}).out, "unknown=-1 Inappropriate ioctl for device\n");
  EXPECT_NE(TraceText().find("sr0 note=ioctl 0x5AFE"), std::string::npos) << TraceText();
}

// One probe process goes through all the steps, so the order of the expected lines is the order of
// the calls. The last line shows that closing a duplicate leaves the first descriptor usable, and
// cloexec_gone that a close-on-exec descriptor does not outlive exec.
TEST_F(Door, DescriptorsSurviveDupForkAndExec) {
  const CommandResult r = Probe({}, {"inherit", "/dev/sg0"});
  EXPECT_EQ(r.out,
            "dup=type 5 vendor KESTROVA\nselect=1\nforked=type 5 vendor KESTROVA\n"
            "execed=type 5 vendor KESTROVA\ncloexec_gone=1\n"
            "after_close_of_dup=type 5 vendor KESTROVA\n")
      << r.err;
}

TEST_F(Door, LocksAndExclusiveOpensConflictAcrossOpens) {
  EXPECT_EQ(Probe({}, {"lock", "/dev/sg0"}).out,
            "first=0\nsecond=-1 Resource temporarily unavailable\n"
            "exclusive=Device or resource busy\n");
}

// Status 4 is CDS_DISC_OK and 2 is CDS_TRAY_OPEN. The sequence matters: opening for data fails
// while the tray is out and works again once it is closed.
TEST_F(Door, TrayCallsAndOpeningForDataFollowTheDisc) {
  drive_ = temp_.Path("writer");
  ASSERT_EQ(RunCommand({DWCLI_PATH, "virtual", "create", drive_, "--model", "mmc"}).exitCode, 0);
  EXPECT_EQ(Probe({}, {"tray", "/dev/sr0"}).out,
            "status=4\neject=0\nstatus=2\nopen_for_data=No medium found\nclose=0\nstatus=4\n"
            "open_for_data=opened\nopen_for_writing=Read-only file system\n");
}

// The program's own status 7 comes through unchanged. A program that cannot be found gives 127, as
// in a shell, and a command line without any program gives 2.
TEST_F(Door, ExitsWithTheProgramsStatus) {
  EXPECT_EQ(RunCommand({DWCLI_PATH, "virtual", "run", drive_, "--", "sh", "-c", "exit 7"}).exitCode,
            7);
  EXPECT_EQ(
      RunCommand({DWCLI_PATH, "virtual", "run", drive_, "--", "no-such-program-here"}).exitCode,
      127);
  EXPECT_EQ(RunCommand({DWCLI_PATH, "virtual", "run", drive_}).exitCode, 2);
}

// Each drive gets a host of its own, so the second is sr1 with minor 1 and host 1 behind sg1.
TEST_F(Door, TwoDrivesAreSr0AndSr1) {
  const std::string second = temp_.Path("second");
  ASSERT_EQ(RunCommand({DWCLI_PATH, "virtual", "create", second}).exitCode, 0);
  const CommandResult r = RunCommand({DWCLI_PATH, "virtual", "run", drive_, second, "--drives", "2",
                                      "--", DOOR_PROBE_PATH, "stat", "/dev/sr1"});
  EXPECT_EQ(r.out, "kind=block major=11 minor=1\nfstat_same=1\n") << r.err;
  const CommandResult sg = RunCommand(
      {DWCLI_PATH, "virtual", "run", drive_, second, "--", DOOR_PROBE_PATH, "ids", "/dev/sg1"});
  EXPECT_NE(sg.out.find("scsi_id=host 1 type 5"), std::string::npos) << sg.out;
}

}  // namespace
