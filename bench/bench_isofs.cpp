// Benchmarks of the data-track file system: adding entries and refreshing positions at growing
// sizes (time per entry must stay flat), peak memory of a 100,000-entry tree, and image
// building throughput against genisoimage and xorriso on the same generated trees, and against
// a plain read-and-write of the same bytes.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "dwhost/ui.h"
#include "dwlayout.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::Seconds;

namespace {

// Times the whole shell command by wall clock, so child processes and disk waits count. A non-zero
// status is reported on stderr but the time is still returned, so a ratio means something only
// when no such message appeared.
double RunTool(const std::string& command) {
  auto start = Clock::now();
  int rc = std::system(command.c_str());
  double t = Seconds(start);
  if (rc != 0) std::fprintf(stderr, "command failed (%d): %s\n", rc, command.c_str());
  return t;
}

// --- Adding entries ------------------------------------------------------------------------
void BenchAdding(const std::string& source) {
  std::printf("\nAdding entries (vfsAddFile) and refreshing positions\n");
  std::printf("%-8s %-8s %14s %14s\n", "entries", "shape", "add us/entry", "refresh us/entry");
  for (bool nested : {false, true}) {
    for (int count : {1000, 10000, 100000}) {
      // Each shape and size starts from a new layout, so the entries of the previous round do not
      // add to this one.
      bench::NewJolietLayout();
      auto start = Clock::now();
      char path[128];
      for (int i = 0; i < count; ++i) {
        if (nested) {
          // A new Sub folder starts every 100 files and a new Folder every 10,000: file 12,300
          // goes to Folder 001, Sub 00123. The outer vfsMakeDir therefore repeats the same path
          // for 100 Subs in a row, and its result is ignored.
          if (i % 100 == 0) {
            std::snprintf(path, sizeof path, "\\Folder %03d", i / 10000);
            vfsMakeDir(0, path, nullptr, 0);
            std::snprintf(path, sizeof path, "\\Folder %03d\\Sub %05d", i / 10000, i / 100);
            vfsMakeDir(0, path, nullptr, 0);
          }
          std::snprintf(path, sizeof path, "\\Folder %03d\\Sub %05d\\file number %07d.dat",
                        i / 10000, i / 100, i);
        } else {
          std::snprintf(path, sizeof path, "\\file number %07d.dat", i);
        }
        // Every entry points at the same 1000-byte file, so only the size of the tree changes
        // between rounds, not the data behind it.
        vfsAddFile(0, path, source.c_str(), 1, 0, 0);
      }
      double add = Seconds(start);
      start = Clock::now();
      zezRefreshPosition();
      double refresh = Seconds(start);
      std::printf("%-8d %-8s %14.2f %14.3f\n", count, nested ? "nested" : "flat", add * 1e6 / count,
                  refresh * 1e6 / count);
    }
  }
  // ru_maxrss is the high-water mark of the whole process, in kilobytes on Linux. It has to be
  // read before any image is built, or that memory would count too.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory after the 100,000-entry trees: %.1f MB (goal: under 100 MB)\n",
              usage.ru_maxrss / 1024.0);
}

// --- Image building ------------------------------------------------------------------------
struct TreeSpec {
  const char* label;
  std::string root;
};

// Writes the size in blocks of up to 1 MiB: 10,460,000 bytes become nine full blocks and one of
// 1,022,816. Size 0 leaves an empty file.
void WriteBytes(const std::string& path, std::uint64_t size) {
  std::ofstream out(path, std::ios::binary);
  std::vector<char> block(1 << 20);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
  while (size > 0) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, block.size()));
    out.write(block.data(), static_cast<std::streamsize>(n));
    size -= n;
  }
}

// A tree is generated only when its top folder does not exist, so later runs with the same base
// reuse it. After changing counts or sizes here, delete the old folder or the change has no
// effect.
void MakeTrees(const std::string& base, std::vector<TreeSpec>& trees) {
  std::string empty = base + "/empty";
  if (!fs::exists(empty)) {
    fs::create_directories(empty);
    for (int d = 0; d < 40; ++d) {
      std::string dir = empty + "/dir" + std::to_string(d);
      fs::create_directories(dir);
      // The unnamed stream creates the file and closes it at once, leaving it empty; 40 folders of
      // 1024 make the 40,960.
      for (int i = 0; i < 1024; ++i) std::ofstream(dir + "/e" + std::to_string(i) + ".txt");
    }
  }
  trees.push_back({"40,960 empty files", empty});
  std::string large = base + "/large";
  if (!fs::exists(large)) {
    fs::create_directories(large);
    for (int i = 0; i < 65; ++i)
      WriteBytes(large + "/big" + std::to_string(i) + ".bin", 10'460'000ull + i * 1000);
  }
  trees.push_back({"65 files, about 680 MB", large});
  std::string small = base + "/small";
  if (!fs::exists(small)) {
    for (int d = 0; d < 100; ++d) {
      std::string dir = small + "/level" + std::to_string(d / 10) + "/folder" + std::to_string(d);
      fs::create_directories(dir);
      // Sizes cycle through 100, 400 and so on up to 1900 bytes, so each file fits in one
      // 2048-byte sector.
      for (int i = 0; i < 1000; ++i)
        WriteBytes(dir + "/s" + std::to_string(i) + ".dat", 100 + (i % 7) * 300);
    }
  }
  trees.push_back({"100,000 small files", small});
}

// Mirrors a disk folder into the tree.
void AddFolder(const fs::path& disk, const std::string& treePath) {
  // directory_iterator gives no fixed order; sorting makes every run add the entries in the same
  // sequence.
  std::vector<fs::directory_entry> entries;
  for (const auto& e : fs::directory_iterator(disk)) entries.push_back(e);
  std::sort(entries.begin(), entries.end());
  for (const auto& e : entries) {
    std::string child = treePath + "\\" + e.path().filename().string();
    if (e.is_directory()) {
      vfsMakeDir(0, child.c_str(), e.path().c_str(), 0);
      AddFolder(e.path(), child);
    } else {
      vfsAddFile(0, child.c_str(), e.path().c_str(), 1, 0, 0);
    }
  }
}

double BuildOurs(const std::string& root, const std::string& out) {
  // The clock covers the folder scan and the layout as well as the writing, because the other
  // tools also walk the tree within their time.
  auto start = Clock::now();
  bench::NewJolietLayout();
  AddFolder(root, "");
  if (int rc = vfsWriteIso(0, out.c_str(), nullptr, nullptr))
    std::fprintf(stderr, "vfsWriteIso: %d\n", rc);
  return Seconds(start);
}

void BenchImages(const std::string& base) {
  std::vector<TreeSpec> trees;
  MakeTrees(base, trees);
  const std::string out = base + "/out";
  fs::create_directories(out);
  std::printf("\nImage building (seconds; ratio = ours / theirs, < 1 is faster)\n");
  std::printf("%-24s %8s %10s %8s %10s %8s %8s %8s\n", "tree", "ours", "genisoimg", "ratio",
              "xorriso", "ratio", "cat", "ratio");
  // The machine is shared: each tool's time is the best of several runs (BENCH_ISOFS_RUNS,
  // default 3), so a passing load on one run does not decide a ratio.
  const char* runsText = std::getenv("BENCH_ISOFS_RUNS");
  // Text that is not a number becomes 0 through atoi and is raised to one run.
  const int runs = std::max(1, runsText != nullptr ? std::atoi(runsText) : 3);
  const auto best = [runs](auto measure) {
    double t = measure();
    for (int i = 1; i < runs; ++i) t = std::min(t, measure());
    return t;
  };
  for (const TreeSpec& t : trees) {
    // One warm-up pass so every tool reads from the same page cache.
    RunTool("cat $(find '" + t.root + "' -type f | head -1) >/dev/null 2>&1; find '" + t.root +
            "' -type f -exec cat {} + > /dev/null");
    double ours = best([&] { return BuildOurs(t.root, out + "/ours.iso"); });
    double gen = best([&] {
      return RunTool("genisoimage -quiet -J -o '" + out + "/gen.iso' '" + t.root + "' 2>/dev/null");
    });
    double xor_ = best([&] {
      return RunTool("xorriso -as mkisofs -quiet -J -o '" + out + "/xorriso.iso' '" + t.root +
                     "' >/dev/null 2>&1");
    });
    // The redirection belongs to xargs, so even when the file list is split over several cat
    // calls, all the bytes land in one file.
    double cat = best([&] {
      return RunTool("find '" + t.root + "' -type f -print0 | sort -z | xargs -0 cat > '" + out +
                     "/cat.bin'");
    });
    std::printf("%-24s %8.2f %10.2f %8.2f %10.2f %8.2f %8.2f %8.2f\n", t.label, ours, gen,
                ours / gen, xor_, ours / xor_, cat, ours / cat);
    // Removed after each tree so that large outputs do not pile up on the disk.
    for (const char* f : {"ours.iso", "gen.iso", "xorriso.iso", "cat.bin"})
      fs::remove(out + "/" + f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Static, so the installed pointer stays valid until the process ends; it must be in place
  // before the first layout call.
  static bench::YesUi ui;
  dwhost::InstallUiHost(&ui);
  std::string base = argc > 1 ? argv[1] : (fs::temp_directory_path() / "bench_isofs").string();
  fs::create_directories(base);
  std::string source = base + "/one.dat";
  WriteBytes(source, 1000);
  BenchAdding(source);
  // The variable only has to exist; even an empty value skips the images.
  if (std::getenv("BENCH_ISOFS_SKIP_IMAGES") == nullptr) BenchImages(base);
  return 0;
}
