// Recording throughput on the emulated recorder at instant speed: a ~650 MB tree (the image
// built on the fly) and a ~650 MB ISO image track, each against a plain copy of the same source
// bytes into a new file measured in the same run (rounds interleaved, medians), and against the
// 52x rate (52 × 153600 bytes a second). Goals: a recording takes at most 1.3 times the copy
// and at most a tenth of the time at 52x. Prints `ratio NAME VALUE <= GOAL ok|goal missed`; the
// last line says "goal missed" (exit status 1) when one is. DW_BENCH_MB sets the size (default
// 650), DW_BENCH_REPEAT the rounds (default 3).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "dwbridge/hosting.h"
#include "dwdrive.h"
#include "dwemu/media.h"
#include "dwhost/clock.h"
#include "dwhost/ui.h"
#include "dwlayout.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::Seconds;

namespace {

constexpr double k52xBytesPerSecond = 52.0 * 153600.0;

void WritePatternFile(const std::string& path, std::uint64_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> chunk(1 << 20);
  for (std::size_t i = 0; i < chunk.size(); ++i)
    chunk[i] = static_cast<std::uint8_t>((i * 131 + seed * 7 + (i >> 11)) & 0xFF);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  for (std::uint64_t done = 0; done < size;) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - done));
    if (::write(fd, chunk.data(), n) != static_cast<ssize_t>(n)) break;
    done += n;
  }
  ::close(fd);
}

// Reads every source and writes it to one output file: the peer of the same bytes.
double PlainCopy(const std::vector<std::string>& sources, const std::string& out) {
  std::vector<std::uint8_t> buffer(0x9300);
  const auto start = Clock::now();
  const int dst = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  for (const std::string& source : sources) {
    const int src = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    for (;;) {
      const ssize_t got = ::read(src, buffer.data(), buffer.size());
      if (got <= 0) break;
      if (::write(dst, buffer.data(), static_cast<std::size_t>(got)) != got) break;
    }
    ::close(src);
  }
  ::close(dst);
  const double seconds = Seconds(start);
  fs::remove(out);
  return seconds;
}

bool SelectRecorder() {
  std::uint8_t count = 0;
  _cdrDriveEntry_t list[56] = {};
  return ctrlInit() == 0 && ctrlGetCdrID(&count, list) == 0 && count > 0 &&
         ctrlSelDrive(list[0].dwDriveId, nullptr) == 0;
}

// Records the current layout on a fresh blank medium; returns the seconds, or a negative value.
double Record(const std::string& driveDir, int round) {
  const std::string medium = driveDir + "/medium" + std::to_string(round);
  std::shared_ptr<dwemu::Device> device = dwbridge::DeviceAt(0, 4, 0);
  if (!device || !dwemu::CreateBlankMedium(medium, dwemu::BlankDisc::Min80) ||
      !dwemu::InsertMedium(*device, medium))
    return -1;
  vcdrTestUnitReady();
  std::uint8_t address[4] = {};
  cdrGetFirstWritableAddr(0, 0, 1, address);
  const std::uint32_t endBlock = vcdrConvertAddress(address) + zezGetTotalBlk() + 150;
  std::uint32_t details = 0;
  const auto start = Clock::now();
  const int result = zezBurnIt(nullptr, &details, endBlock, 2, ZEZ_TEST_OFF, 0, 0, ZEZ_WRITE_ONLY,
                               1, nullptr, nullptr, nullptr, nullptr);
  const double seconds = Seconds(start);
  if (result != 0) {
    std::fprintf(stderr, "recording failed: %d (details 0x%04X)\n", result, details);
    return -1;
  }
  fs::remove_all(medium);
  return seconds;
}

int g_missed = 0;

double Load() {
  double load[1] = {0};
  return ::getloadavg(load, 1) == 1 ? load[0] : 0;
}

void Ratio(const std::string& name, double value, double goal) {
  const bool ok = value <= goal;
  g_missed += !ok;
  std::printf("ratio %s %.2f <= %g %s\n", name.c_str(), value, goal, ok ? "ok" : "goal missed");
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Report(const char* what, const char* tag, std::uint64_t bytes,
            const std::vector<double>& records, const std::vector<double>& copies) {
  const double recordSeconds = Median(records);
  const double copySeconds = Median(copies);
  const double rate = bytes / recordSeconds;
  std::printf(
      "%-22s %8.1f MB/s   plain copy %8.1f MB/s   record/copy time %5.2f   %6.1f x the 52x rate\n",
      what, rate / 1e6, bytes / copySeconds / 1e6, recordSeconds / copySeconds,
      rate / k52xBytesPerSecond);
  Ratio(std::string("record/copy ") + tag, recordSeconds / copySeconds, 1.3);
  Ratio(std::string("record/52x-time ") + tag, rate > 0 ? k52xBytesPerSecond / rate : 1e9, 0.1);
}

}  // namespace

int main() {
  const char* sizeText = std::getenv("DW_BENCH_MB");
  const std::uint64_t totalMb = sizeText != nullptr ? std::strtoull(sizeText, nullptr, 10) : 650;
  const char* repeatText = std::getenv("DW_BENCH_REPEAT");
  const int rounds = std::max(1, repeatText != nullptr ? std::atoi(repeatText) : 3);
  const fs::path root =
      fs::temp_directory_path() / ("dw-bench-recording-" + std::to_string(::getpid()));
  fs::create_directories(root / "src");
  // The real clock: a ready recorder ends the sequences' pauses at once.
  bench::YesUi ui;
  dwhost::InstallUiHost(&ui);

  // The tree: files of 10 MB (and one remainder) in two folders.
  std::vector<std::string> sources;
  const std::uint64_t fileBytes = 10ull << 20;
  std::uint64_t left = totalMb << 20;
  for (int i = 0; left > 0; ++i) {
    const std::uint64_t size = std::min(left, fileBytes);
    const std::string path = (root / "src" / ("f" + std::to_string(i) + ".bin")).string();
    WritePatternFile(path, size, static_cast<std::uint32_t>(i));
    sources.push_back(path);
    left -= size;
  }
  const std::string driveDir = (root / "drive").string();
  fs::create_directories(driveDir);
  dwbridge::UseSingleVirtualRecorder(driveDir);
  if (!SelectRecorder()) {
    std::fprintf(stderr, "no emulated recorder\n");
    return 1;
  }

  std::printf("Recording %llu MB on the emulated recorder (instant speed)\n",
              static_cast<unsigned long long>(totalMb));
  bench::NewJolietLayout();
  vfsMakeDir(0, "\\Folder A", nullptr, 0);
  vfsMakeDir(0, "\\Folder B", nullptr, 0);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::string treePath =
        std::string(i % 2 ? "\\Folder A\\" : "\\Folder B\\") + "Data " + std::to_string(i) + ".bin";
    vfsAddFile(0, treePath.c_str(), sources[i].c_str(), 1, 0, 0);
  }
  const std::uint64_t bytes = totalMb << 20;
  int medium = 0;
  std::vector<double> copies, records;
  for (int round = 0; round < rounds; ++round) {
    copies.push_back(PlainCopy(sources, (root / "copy.bin").string()));
    records.push_back(Record(driveDir, ++medium));
    if (records.back() < 0) return 1;
  }
  Report("tree (image on the fly)", "tree", bytes, records, copies);

  // The same tree as an ISO image file, recorded as an image track.
  const std::string iso = (root / "image.iso").string();
  vfsWriteIso(0, iso.c_str(), nullptr, nullptr);
  const std::uint64_t isoBytes = fs::file_size(iso);
  for (const std::string& source : sources) fs::remove(source);
  zezNew(DM_CDROM, 0);
  zezSetTargetSpace(0xFFFFFFF0u);
  _zezTrackProp_t track{};
  track.bMode = TM_MODE1;
  track.eBlkSize = BS_2048;
  track.bWriteSpeed = 2;
  track.eSource = TS_ISO_M1;
  track.lpszSource = const_cast<char*>(iso.c_str());
  zezAddTrack(&track);
  copies.clear();
  records.clear();
  for (int round = 0; round < rounds; ++round) {
    copies.push_back(PlainCopy({iso}, (root / "copy.bin").string()));
    records.push_back(Record(driveDir, ++medium));
    if (records.back() < 0) return 1;
  }
  Report("ISO image track", "iso", isoBytes, records, copies);

  ctrlClose();
  dwbridge::Reconfigure();
  dwhost::InstallUiHost(nullptr);
  fs::remove_all(root);
  std::printf("load %.1f\n", Load());
  if (g_missed != 0) {
    std::printf("bench_recording: %d goal missed\n", g_missed);
    return 1;
  }
  std::printf("bench_recording: all goals met\n");
  return 0;
}
