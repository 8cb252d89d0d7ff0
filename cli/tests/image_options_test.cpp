// What dwcli's image options give: --rock-ridge on new and volume (new data tracks carry
// rationalised POSIX attributes), and reproducible images from SOURCE_DATE_EPOCH or
// --volume-date: the same sources give the same bytes in any time zone and at any time.
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <string>

#include "cli_fixture.h"
#include "dwtesting/temp_dir.h"

namespace dwcli_test {
namespace {

// Builds images with dwcli and has other programs read them: isoinfo, xorriso, osirrox and
// pycdlib. The first test takes one layout through the three attribute settings and rebuilds its
// image after each. The second adds the same sources to two layouts under different time zones and
// compares the resulting images byte for byte, so the order of adding, touching and building
// matters there.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Joins both output streams and ignores the exit code, since the callers look only at the text,
// whichever stream a tool prints it on.
std::string Judge(const std::vector<std::string>& argv) {
  dwtesting::CommandResult r = dwtesting::RunCommand(argv);
  return r.out + r.err;
}

TEST_F(CliTest, RockRidgeIsOnForNewDataTracksAndSetByVolume) {
  dir_.WriteFile("src/run.sh", "#!/bin/sh\n");
  // Mode 0750 tells the settings apart: real keeps rwxr-x--- and the user's own id, while
  // rationalised gives r-xr-xr-x and owner 0, with write permission dropped and read and execute
  // given to everyone.
  chmod(P("src/run.sh").c_str(), 0750);
  ASSERT_EQ(Cli({"new", "r.cdx", "--naming", "joliet"}).exitCode, 0);
  EXPECT_TRUE(Has(Cli({"volume", "r.cdx"}).out, "Rock Ridge: rationalised"));
  ASSERT_EQ(Cli({"add", "r.cdx", P("src/run.sh")}).exitCode, 0);

  struct Row {
    const char* value;
    const char* shown;
    std::string listed;  // xorriso's long listing of /run.sh
  } rows[] = {
      {"real", "Rock Ridge: real", "-rwxr-x---    1 " + std::to_string(getuid()) + " "},
      {"rationalised", "Rock Ridge: rationalised", "-r-xr-xr-x    1 0 "},
      {"off", "Rock Ridge: off", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    auto set = Cli({"volume", "r.cdx", std::string("--rock-ridge=") + row.value});
    ASSERT_EQ(set.exitCode, 0) << Describe(set);
    EXPECT_TRUE(Has(set.out, row.shown)) << set.out;
    // Every row writes to the same r.iso, so from the second row on --force is needed to replace
    // the image of the row before.
    auto made = Cli({"mkiso", "r.cdx", "-o", P("r.iso"), "--blank", "--force"});
    ASSERT_EQ(made.exitCode, 0) << Describe(made);
    const std::string info = Judge({"isoinfo", "-d", "-i", P("r.iso")});
    // An empty listing stands for no Rock Ridge at all. Comparing the two truth values checks both
    // directions: the NO line must appear for off and must be absent for the other two.
    EXPECT_EQ(Has(info, "NO Rock Ridge present"), row.listed.empty()) << info;
    if (!row.listed.empty()) {
      const std::string lsdl =
          Judge({"xorriso", "-indev", P("r.iso"), "-find", "/run.sh", "-exec", "lsdl"});
      EXPECT_TRUE(Has(lsdl, row.listed)) << lsdl;
    }
  }

  ASSERT_EQ(Cli({"new", "o.cdx", "--rock-ridge=off"}).exitCode, 0);
  EXPECT_TRUE(Has(Cli({"volume", "o.cdx"}).out, "Rock Ridge: off"));
  // The option without a value means rationalised, the same as leaving it out.
  ASSERT_EQ(Cli({"new", "b.cdx", "--rock-ridge"}).exitCode, 0);
  EXPECT_TRUE(Has(Cli({"volume", "b.cdx"}).out, "Rock Ridge: rationalised"));
  EXPECT_EQ(Cli({"new", "x.cdx", "--rock-ridge=yes"}).exitCode, 2);
  EXPECT_EQ(Cli({"new", "a.cdx", "--mode", "audio", "--rock-ridge"}).exitCode, 2);
  EXPECT_EQ(Cli({"volume", "r.cdx", "--rock-ridge=all"}).exitCode, 2);
}

// The moment pycdlib reads from the primary descriptor's creation date.
const char* kCreationDate = R"(
import sys, calendar, pycdlib
iso = pycdlib.PyCdlib()
iso.open(sys.argv[1])
d = iso.pvd.volume_creation_date
print(calendar.timegm((d.year, d.month, d.dayofmonth, d.hour, d.minute, d.second)) - d.gmtoffset * 900)
iso.close()
)";

TEST_F(CliTest, ReproducibleImagesAreTheSameInAnyTimeZoneAndAtAnyTime) {
  const std::string epoch = "1700000000";  // 2023-11-14 22:13:20 UTC, before every source
  MakeSources("src");
  dir_.WriteFile("src/later.txt", "later\n");
  // Two layouts made apart, in two time zones, with a source touched in between.
  ASSERT_EQ(Cli({"new", "1.cdx", "--naming", "joliet"}, {"TZ=UTC"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "1.cdx", P("src")}, {"TZ=UTC"}).exitCode, 0);
  // The touch falls between the two adds and sets a time 100 seconds ahead, so the images can
  // match only if a source's own modification time is not written as it stands.
  const std::time_t later = std::time(nullptr) + 100;
  utimbuf touched{later, later};
  ASSERT_EQ(utime(P("src/later.txt").c_str(), &touched), 0);
  ASSERT_EQ(Cli({"new", "2.cdx", "--naming", "joliet"}, {"TZ=Asia/Tokyo"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "2.cdx", P("src")}, {"TZ=Asia/Tokyo"}).exitCode, 0);

  auto a = Cli({"mkiso", "1.cdx", "-o", P("a.iso"), "--blank"},
               {"TZ=UTC", "SOURCE_DATE_EPOCH=" + epoch});
  ASSERT_EQ(a.exitCode, 0) << Describe(a);
  auto b = Cli({"mkiso", "2.cdx", "-o", P("b.iso"), "--blank"},
               {"TZ=Asia/Tokyo", "SOURCE_DATE_EPOCH=" + epoch});
  ASSERT_EQ(b.exitCode, 0) << Describe(b);
  // The same moment as the epoch, given as a date without a zone. It must be read as UTC although
  // TZ is New York; read as local time, five hours behind, it would be 1700018000 and the images
  // would differ.
  auto c =
      Cli({"mkiso", "2.cdx", "-o", P("c.iso"), "--blank", "--volume-date", "2023-11-14T22:13:20"},
          {"TZ=America/New_York"});
  ASSERT_EQ(c.exitCode, 0) << Describe(c);
  // The control: built without a fixed date it must differ from the others, or their equality
  // would prove nothing.
  auto d = Cli({"mkiso", "2.cdx", "-o", P("d.iso"), "--blank"}, {"TZ=UTC"});
  ASSERT_EQ(d.exitCode, 0) << Describe(d);

  const std::string bytes = dwtesting::ReadFile(P("a.iso"));
  EXPECT_TRUE(bytes == dwtesting::ReadFile(P("b.iso")));
  EXPECT_TRUE(bytes == dwtesting::ReadFile(P("c.iso")));
  EXPECT_FALSE(bytes == dwtesting::ReadFile(P("d.iso")));
  // Judge appends standard error, so a warning from Python would fail this exact comparison too.
  EXPECT_EQ(Judge({"/usr/bin/python3", "-c", kCreationDate, P("a.iso")}), epoch + "\n");
  // No time after the image's date: osirrox restores the clamped modification time.
  dwtesting::CommandResult x =
      dwtesting::RunCommand({"osirrox", "-indev", P("a.iso"), "-extract", "/src", P("out")});
  ASSERT_EQ(x.exitCode, 0) << x.err;
  struct stat st {};
  ASSERT_EQ(stat(P("out/later.txt").c_str(), &st), 0);
  // The source was last touched in the future, so getting the epoch back shows that the image held
  // the clamped time.
  EXPECT_EQ(st.st_mtime, std::stol(epoch));

  // A value that is not a number and a date before 1970 are both usage errors.
  EXPECT_EQ(
      Cli({"mkiso", "2.cdx", "-o", P("e.iso"), "--blank"}, {"SOURCE_DATE_EPOCH=soon"}).exitCode, 2);
  EXPECT_EQ(
      Cli({"mkiso", "2.cdx", "-o", P("e.iso"), "--blank", "--volume-date", "1969-12-31"}).exitCode,
      2);
}

}  // namespace
}  // namespace dwcli_test
