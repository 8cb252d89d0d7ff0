// mkiso for a blank medium checks each source as it writes it instead of in a pass before:
// whatever Verify Source would report still stops it with Verify Source's lines and count, and
// leaves no image.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace dwcli_test {
namespace {

// Checks that mkiso reports the same bad sources as verify, in the same order, and leaves no image
// behind. Each case builds its own source tree and layout, makes a good image, damages the
// sources, and then takes verify's lines as the expected result for mkiso.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Keeps just the lines that start with a bracketed reason, such as [File not found], in their
// printed order, so comparing two results also compares the order.
std::vector<std::string> ProblemLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '[') lines.push_back(line);
  return lines;
}

void Append(const std::string& path, const std::string& text) {
  // The temporary stream is closed at the end of the statement, so the text is on disk before
  // dwcli runs.
  std::ofstream(path, std::ios::app) << text;
}

TEST_F(CliTest, MkisoStopsAtEverySourceVerifyWouldReport) {
  const struct {
    const char* label;
    std::function<void(const std::string& src)> change;
    int problems;
  } cases[] = {
      {"a file gone", [](const std::string& src) { std::filesystem::remove(src + "/readme.txt"); },
       1},
      {"a file grown",
       [](const std::string& src) {
         Append(src + "/Documents and Settings/Zürich Übersicht.txt", "more");
       },
       1},
      {"an empty file grown", [](const std::string& src) { Append(src + "/empty.txt", "x"); }, 1},
      {"an empty file gone",
       [](const std::string& src) { std::filesystem::remove(src + "/empty.txt"); }, 1},
      {"all of them",
       [](const std::string& src) {
         std::filesystem::remove(src + "/readme.txt");
         Append(src + "/Documents and Settings/Zürich Übersicht.txt", "more");
         std::filesystem::remove(src + "/empty.txt");
       },
       3},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A folder of its own for each case keeps one case's damage out of the next.
    const std::string name = "case" + std::to_string(++n);
    const std::string src = MakeSources(name);
    dir_.WriteFile(name + "/empty.txt", "");
    const std::string cdx = P(name + ".cdx");
    ASSERT_EQ(Cli({"new", cdx, "--naming", "joliet"}).exitCode, 0);
    ASSERT_EQ(Cli({"add", cdx, src}).exitCode, 0);
    // The good image has a different name, so the check at the end for a missing image concerns
    // the failed run alone.
    auto good = Cli({"mkiso", cdx, "--blank", "-o", P(name + "-good.iso")});
    ASSERT_EQ(good.exitCode, 0) << c.label << Describe(good);
    ASSERT_TRUE(std::filesystem::exists(P(name + "-good.iso")));

    c.change(src);
    auto verify = Cli({"verify", cdx});
    const std::vector<std::string> expected = ProblemLines(verify.out);
    // Fixing the count first keeps two empty lists from passing as equal.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.problems)) << c.label << Describe(verify);
    const std::string out = P(name + ".iso");
    auto mkiso = Cli({"mkiso", cdx, "--blank", "-o", out});
    EXPECT_EQ(mkiso.exitCode, 1) << c.label << Describe(mkiso);
    EXPECT_EQ(ProblemLines(mkiso.out), expected) << c.label << Describe(mkiso);
    const std::string count = std::to_string(c.problems);
    // With all three changes the text reads 3 source(s) and code 3, while the exit status stays 1.
    EXPECT_TRUE(Has(mkiso.err, count + " source(s) missing or unreadable (code " + count + ")"))
        << c.label << Describe(mkiso);
    EXPECT_FALSE(std::filesystem::exists(out)) << c.label;
  }
}

}  // namespace
}  // namespace dwcli_test
