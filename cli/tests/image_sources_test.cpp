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

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> ProblemLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '[') lines.push_back(line);
  return lines;
}

void Append(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::app) << text;
}

TEST_F(CliTest, MkisoStopsAtEverySourceVerifyWouldReport) {
  MakeSources("src");
  dir_.WriteFile("src/empty.txt", "");
  ASSERT_EQ(Cli({"new", "d.cdx", "--naming", "joliet"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "d.cdx", P("src")}).exitCode, 0);
  auto good = Cli({"mkiso", "d.cdx", "--blank", "-o", P("good.iso")});
  ASSERT_EQ(good.exitCode, 0) << Describe(good);
  ASSERT_TRUE(std::filesystem::exists(P("good.iso")));

  // Each step breaks one more source: gone, grown, an empty one grown.
  const std::vector<std::function<void()>> steps = {
      [&] { std::filesystem::remove(P("src/readme.txt")); },
      [&] { Append(P("src/Documents and Settings/Zürich Übersicht.txt"), "more"); },
      [&] { Append(P("src/empty.txt"), "not empty any more"); },
  };
  for (std::size_t n = 1; n <= steps.size(); ++n) {
    steps[n - 1]();
    auto verify = Cli({"verify", "d.cdx"});
    const std::vector<std::string> expected = ProblemLines(verify.out);
    ASSERT_EQ(expected.size(), n) << Describe(verify);
    const std::string out = P("x" + std::to_string(n) + ".iso");
    auto mkiso = Cli({"mkiso", "d.cdx", "--blank", "-o", out});
    EXPECT_EQ(mkiso.exitCode, 1) << Describe(mkiso);
    EXPECT_EQ(ProblemLines(mkiso.out), expected) << Describe(mkiso);
    EXPECT_TRUE(Has(mkiso.err, std::to_string(n) + " source(s) missing or unreadable (code " +
                                   std::to_string(n) + ")"))
        << Describe(mkiso);
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

}  // namespace
}  // namespace dwcli_test
