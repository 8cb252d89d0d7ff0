// Exit statuses and messages of the command line itself: usage errors give 2, failures 1 with
// the system's message, help and version 0.
#include "cli_fixture.h"
#include "dwemu/media.h"

namespace dwcli_test {
namespace {

// One row of the table: the arguments for one dwcli run, the exit status it must give and a text
// that must occur somewhere in what it prints.
struct UsageCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores; GoogleTest rejects anything else.
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  const char* inOutput;  // expected in stdout or stderr
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UsageCase; without it a failing row would be printed as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

// CliTest already brings in ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UsageTest : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageTest, ExitStatusAndMessage) {
  const UsageCase& c = GetParam();
  auto result = Cli(c.args);
  EXPECT_EQ(result.exitCode, c.exitCode) << Describe(result);
  // Both streams are joined, so a row need not say whether its text is a usage error or requested
  // help.
  EXPECT_NE((result.out + result.err).find(c.inOutput), std::string::npos) << Describe(result);
}

// The last argument names each test after its row, as in
// Cases/UsageTest.ExitStatusAndMessage/BadMode. Status 2 marks arguments that are wrong in
// themselves, such as "--mode vinyl"; "new layout.txt" is well formed and fails only on the file
// it names, hence 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageTest,
    ::testing::Values(
        UsageCase{"NoCommand", {}, 2, "usage: dwcli"},
        UsageCase{"Help", {"--help"}, 0, "Commands:"},
        UsageCase{"HelpListsExitStatuses", {"--help"}, 0, "4    done, with entries left out"},
        UsageCase{"HelpListsSignalStatuses",
                  {"--help"},
                  0,
                  "130  ended by SIGINT (Ctrl-C)\n  143  ended by SIGTERM"},
        UsageCase{"Version", {"--version"}, 0, "dwcli (Discwright)"},
        UsageCase{"UnknownCommand", {"frobnicate"}, 2, "unknown command frobnicate"},
        UsageCase{"CommandHelp", {"burn", "--help"}, 0, "--then-write"},
        UsageCase{"GroupHelp", {"virtual", "--help"}, 0, "dwcli virtual press DIR"},
        UsageCase{"GroupWithoutMember", {"virtual"}, 2, "dwcli virtual create DIR"},
        UsageCase{"MissingOperand", {"new"}, 2, "missing FILE.cdx"},
        UsageCase{"UnknownOption", {"ls", "a.cdx", "--colour"}, 2, "unknown option --colour"},
        UsageCase{"BadMode", {"new", "a.cdx", "--mode", "vinyl"}, 2, "--mode takes"},
        UsageCase{"YesAndNo", {"--yes", "--no", "ls", "a.cdx"}, 2, "exclude each other"},
        UsageCase{"BadDrive", {"--drive", "0:4", "info"}, 2, "HOST:TARGET:LUN"},
        UsageCase{"BadExtensionNew", {"new", "layout.txt"}, 1, "This is not an index file."},
        UsageCase{"BadExtensionOpen",
                  {"ls", "layout.txt"},
                  1,
                  "Please select file with 'cdx' extension."},
        UsageCase{"MissingIndexFile", {"ls", "missing.cdx"}, 1, "no such index file"},
        UsageCase{"MkisoNeedsOutput", {"mkiso", "a.cdx"}, 2, "-o OUT.iso"},
        UsageCase{"VirtualNeedsOutput", {"virtual", "export", "d"}, 2, "--user-data"},
        UsageCase{"BadModel", {"virtual", "create", "d", "--model", "2"}, 2, "--model takes"},
        UsageCase{"RewritableNeedsMmc",
                  {"virtual", "create", "d", "--medium", "cd-rw"},
                  2,
                  "needs --model mmc"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// An MMC writer's folder: the model is kept, the medium is the one asked for.
TEST_F(CliTest, VirtualCreateMakesAnMmcWriterWithACdRw) {
  const std::string drive = P("writer");
  auto result =
      Cli({"virtual", "create", drive, "--model", "mmc", "--medium", "cd-rw", "--minutes", "80"});
  ASSERT_EQ(result.exitCode, 0) << Describe(result);
  EXPECT_EQ(dwemu::DriveFolderModel(drive), dwemu::DriveModel::Mmc);
  dwemu::MediumInfo info;
  // Fatal on failure, because the checks below read the info this call fills.
  ASSERT_TRUE(dwemu::InspectMedium(drive + "/disc", &info));
  EXPECT_TRUE(info.rewritable);
  EXPECT_EQ(info.capacityBlocks, dwemu::kCapacity80Min);
  // A model-1 folder is not turned into another model.
  MakeRecorder();
  // The options are valid together, so the refusal is a failure (1), not a usage error (2).
  result = Cli({"virtual", "create", DrivePath(), "--model", "mmc"});
  EXPECT_EQ(result.exitCode, 1) << Describe(result);
  // Read again from the folder, to show that the refused command left the model as it was.
  EXPECT_EQ(dwemu::DriveFolderModel(DrivePath()), dwemu::DriveModel::Model1);
}

// Without a host adapter the drive layer cannot start; with a bus that holds no recorder the
// scan finds none. Every disc command fails with the system's message and code.
TEST_F(CliTest, NoAdapterIsAFailureWithTheSystemsMessage) {
  // No [adapter] section follows, so with real devices off there is no adapter at all.
  const std::string devices = dir_.WriteFile("devices.conf", "real-devices = off\n");
  auto result = Cli({"info"}, {"DWRIGHT_DEVICES=" + devices});
  EXPECT_EQ(result.exitCode, 1) << Describe(result);
  EXPECT_NE(result.err.find(std::string("WNASPI32.DLL not installed properly.")), std::string::npos)
      << Describe(result);
  EXPECT_NE(result.err.find("(code 241)"), std::string::npos) << Describe(result);
}

TEST_F(CliTest, NoRecorderIsAFailureWithTheSystemsMessage) {
  // The [adapter] section has no [device] under it: the bus exists but is empty, which moves the
  // failure from code 241 to 242.
  const std::string devices =
      dir_.WriteFile("devices.conf", "real-devices = off\n[adapter]\nname = empty bus\n");
  // The first element spells out its type because the loop's list type is deduced from it; a bare
  // {"info"} would not compile.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info"}, {"drives"}, {"close"}}) {
    auto result = Cli(args, {"DWRIGHT_DEVICES=" + devices});
    EXPECT_EQ(result.exitCode, 1) << Describe(result);
    EXPECT_NE(result.err.find("Kestrova CD-R drive is not found on SCSI bus (code 242)"),
              std::string::npos)
        << Describe(result);
  }
}

}  // namespace
}  // namespace dwcli_test
