// --json: the documents of info, ls, drives, virtual status, burn and copy hold the values of a
// disc whose layout the test knows (a pressed mixed-mode disc made from an ISO image and a WAV,
// a CD-R recorded with the copy-permitted bit), and every one of them is valid against the
// published schema, as Debian's jsonschema judges it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace dwcli_test {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Validates the document against the schema and prints the values asked for, one a line, as
// Python's json module reads them: "tracks.1.start" is document["tracks"][1]["start"].
const char* kCheck = R"(
import json, sys, jsonschema
schema = json.load(open(sys.argv[1]))
doc = json.loads(sys.stdin.read())
jsonschema.validate(doc, schema)
for path in sys.argv[2:]:
    value = doc
    for key in path.split('.'):
        value = value[int(key)] if isinstance(value, list) else value[key]
    print(path + '=' + json.dumps(value))
)";

class JsonTest : public CliTest {
 protected:
  // The values at the paths, "path=value" a line; a document the schema refuses fails the test.
  std::string Values(const std::string& document, const std::vector<std::string>& paths) {
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", kCheck, DWCLI_SCHEMA_PATH};
    argv.insert(argv.end(), paths.begin(), paths.end());
    dwtesting::CommandOptions options;
    options.input = document;
    const auto check = dwtesting::RunCommand(argv, options);
    EXPECT_EQ(check.exitCode, 0) << check.err << "\n" << document;
    return check.out;
  }

  // A pressed disc: track 1 the ISO image of 1640 blocks, track 2 a WAV of 150 blocks.
  void PressMixedDisc() {
    dir_.MakeFile("iso.iso", 1640 * 2048, 3);
    MakeWav("a.wav", 150);
    auto press = Cli({"virtual", "press", DrivePath(), "--iso", P("iso.iso"), "--wav", P("a.wav")});
    ASSERT_EQ(press.exitCode, 0) << Describe(press);
  }
};

TEST_F(JsonTest, InfoOfAPressedMixedDisc) {
  PressMixedDisc();
  auto info = Drive({"info", "--json"});
  ASSERT_EQ(info.exitCode, 0) << Describe(info);
  // The table of contents puts the audio track's two-second pre-gap into track 1.
  EXPECT_EQ(Values(info.out, {"schema_version",
                              "command",
                              "disc.kind",
                              "disc.track_count",
                              "disc.session_count",
                              "disc.appendable",
                              "disc.used_blocks",
                              "tracks.0.number",
                              "tracks.0.mode",
                              "tracks.0.audio",
                              "tracks.0.start",
                              "tracks.0.length",
                              "tracks.0.control",
                              "tracks.1.number",
                              "tracks.1.mode",
                              "tracks.1.audio",
                              "tracks.1.start",
                              "tracks.1.length",
                              "tracks.1.control",
                              "tracks.1.copy_permitted",
                              "sessions.0.track_count"}),
            "schema_version=1\ncommand=\"info\"\ndisc.kind=\"Mixed-Mode\"\n"
            "disc.track_count=2\ndisc.session_count=1\ndisc.appendable=false\n"
            "disc.used_blocks=1940\n"
            "tracks.0.number=1\ntracks.0.mode=\"Mode 1\"\ntracks.0.audio=false\n"
            "tracks.0.start=0\ntracks.0.length=1790\ntracks.0.control=4\n"
            "tracks.1.number=2\ntracks.1.mode=\"Audio\"\ntracks.1.audio=true\n"
            "tracks.1.start=1790\ntracks.1.length=150\ntracks.1.control=0\n"
            "tracks.1.copy_permitted=false\nsessions.0.track_count=2\n");
  // Nothing but the document on standard output.
  EXPECT_EQ(info.out.front(), '{');

  auto status = Drive({"virtual", "status", "--json"});
  ASSERT_EQ(status.exitCode, 0) << Describe(status);
  EXPECT_EQ(Values(status.out, {"command", "tray_open", "medium.kind", "medium.tracks.0.length",
                                "medium.tracks.1.start", "medium.folder"}),
            "command=\"virtual status\"\ntray_open=false\nmedium.kind=\"pressed\"\n"
            "medium.tracks.0.length=1640\nmedium.tracks.1.start=1790\nmedium.folder=\"" +
                DrivePath() + "/pressed\"\n");

  auto drives = Drive({"drives", "--json"});
  ASSERT_EQ(drives.exitCode, 0) << Describe(drives);
  EXPECT_EQ(Values(drives.out, {"drives.0.host", "drives.0.target", "drives.0.lun"}),
            "drives.0.host=0\ndrives.0.target=4\ndrives.0.lun=0\n");
  auto about = Drive({"drives", "--about", "--json"});
  ASSERT_EQ(about.exitCode, 0) << Describe(about);
  EXPECT_TRUE(Has(Values(about.out, {"about.target"}), "about.target=4")) << about.out;

  // copy of the data track: the ISO image comes back whole.
  auto copy = Drive({"copy", "1", "-o", P("back.iso"), "--json"});
  ASSERT_EQ(copy.exitCode, 0) << Describe(copy);
  EXPECT_EQ(Values(copy.out, {"track", "blocks", "result.ok", "result.code"}),
            "track=1\nblocks=1790\nresult.ok=true\nresult.code=0\n");
}

// A recorded CD-R: burn's result, the copy-permitted bit in the track flags, and the layout's
// own listing with its dates.
TEST_F(JsonTest, BurnInfoAndLsOfARecordedAudioDisc) {
  MakeRecorder();
  MakeWav("w/one.wav", 300);
  MakeWav("w/two.wav", 450);
  ASSERT_EQ(Cli({"new", "a.cdx", "--mode", "audio"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "a.cdx", P("w/one.wav"), P("w/two.wav")}).exitCode, 0);
  auto ls = Cli({"ls", "a.cdx", "--json"});
  ASSERT_EQ(ls.exitCode, 0) << Describe(ls);
  EXPECT_EQ(Values(ls.out, {"tracks.0.name", "tracks.0.length", "tracks.1.source"}),
            "tracks.0.name=\"one.wav\"\ntracks.0.length=300\ntracks.1.source=\"" + P("w/two.wav") +
                "\"\n");

  auto burn = Drive({"burn", "a.cdx", "--copy-permitted", "--json"});
  ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
  EXPECT_EQ(Values(burn.out, {"command", "result.ok", "result.text"}),
            "command=\"burn\"\nresult.ok=true\nresult.text=\"Completed Successfully\"\n");
  auto info = Drive({"info", "--json"});
  ASSERT_EQ(info.exitCode, 0) << Describe(info);
  EXPECT_EQ(Values(info.out, {"disc.kind", "disc.track_count", "tracks.0.length", "tracks.1.start",
                              "tracks.1.length", "tracks.1.copy_permitted", "tracks.1.control"}),
            "disc.kind=\"CD-Digital Audio\"\ndisc.track_count=2\ntracks.0.length=300\n"
            "tracks.1.start=300\ntracks.1.length=450\ntracks.1.copy_permitted=true\n"
            "tracks.1.control=2\n");

  // A source gone: its track is not listed, the document says so, and ls exits 4.
  std::filesystem::remove(P("w/one.wav"));
  auto lost = Cli({"ls", "a.cdx", "--json"});
  EXPECT_EQ(lost.exitCode, 4) << Describe(lost);
  EXPECT_EQ(Values(lost.out, {"layout.entries_lost_on_open", "tracks.0.name"}),
            "layout.entries_lost_on_open=1\ntracks.0.name=\"two.wav\"\n");
}

TEST_F(JsonTest, AFolderListingHasLocalDates) {
  dir_.WriteFile("src/a.txt", "abc");
  ASSERT_EQ(Cli({"new", "d.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "d.cdx", P("src")}).exitCode, 0);
  auto ls = Cli({"ls", "d.cdx", "/src", "--json"}, {"TZ=UTC-2"});
  ASSERT_EQ(ls.exitCode, 0) << Describe(ls);
  const std::string values = Values(
      ls.out, {"path", "entries.0.name", "entries.0.size", "entries.0.type", "entries.0.date"});
  EXPECT_TRUE(Has(values,
                  "path=\"\\\\src\"\nentries.0.name=\"a.txt\"\nentries.0.size=3\n"
                  "entries.0.type=\"file\"\n"))
      << values;
  EXPECT_TRUE(Has(values, "+02:00\"")) << values;
  // The text form: YYYY-MM-DD HH:MM.
  std::string date = values.substr(values.find("entries.0.date=\"") + 16, 16);
  date[10] = ' ';
  auto textUtc2 = Cli({"ls", "d.cdx", "/src"}, {"TZ=UTC-2"});
  EXPECT_TRUE(Has(textUtc2.out, date)) << date << "\n" << textUtc2.out;
}

// A failure still gives a document: its error with the system's code, and the exit status of
// the failure.
TEST_F(JsonTest, AFailureIsAnErrorDocument) {
  MakeRecorder();
  auto copy = Drive({"copy", "5", "-o", P("five.iso"), "--json"});
  EXPECT_EQ(copy.exitCode, 1) << Describe(copy);
  EXPECT_EQ(Values(copy.out, {"command", "error.message", "error.code"}),
            "command=\"copy\"\nerror.message=\"the disc has no track 5\"\nerror.code=1\n");
  auto ls = Cli({"ls", "missing.cdx", "--json"});
  EXPECT_EQ(ls.exitCode, 1) << Describe(ls);
  EXPECT_TRUE(Has(Values(ls.out, {"error.message"}), "error.message=")) << ls.out;
}

}  // namespace
}  // namespace dwcli_test
