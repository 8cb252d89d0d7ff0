// Fuzz target: the cue sheet and toc file parser, on text alone. The whole input is read as a
// cue sheet and as a toc file. A sheet that parses must describe what the layout builders
// rely on: tracks numbered upwards from 1 to at most 99, each naming one of the files, with a
// known mode and its block size, INDEX 00 <= INDEX 01 < later indexes, no negative gap; every
// position prints and parses back as itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dwformats/sheet.h"

namespace {

void Check(const dwformats::Sheet& sheet) {
  if (sheet.tracks.empty() || sheet.tracks.size() > 99) std::abort();
  int number = 0;
  for (const dwformats::SheetTrack& t : sheet.tracks) {
    if (t.number <= number || t.number > 99 || t.file >= sheet.files.size()) std::abort();
    number = t.number;
    if (t.fileBlock == 0 || t.index1 < 0 || t.index0 > t.index1 || t.pregap < 0 || t.postgap < 0)
      std::abort();
    std::int64_t previous = t.index1;
    for (std::int64_t index : t.indexes) {
      if (index <= previous) std::abort();
      previous = index;
    }
    for (std::int64_t position : {t.index1, t.pregap, t.postgap}) {
      std::int64_t back = -1;
      if (!dwformats::ParseMsf(dwformats::BlocksAsMsf(position), &back) || back != position)
        std::abort();
    }
    if (t.mode != "AUDIO" && sheet.files[t.file].type != dwformats::SheetFileType::Binary)
      std::abort();
  }
  for (const dwformats::SheetFile& file : sheet.files)
    if (file.path.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  dwformats::Sheet sheet;
  std::string error;
  if (dwformats::ParseCueSheet(text, "/fuzz/cd", &sheet, &error))
    Check(sheet);
  else if (error.empty())
    std::abort();  // a refusal always says why
  error.clear();
  if (dwformats::ParseTocFile(text, "/fuzz/cd", &sheet, &error))
    Check(sheet);
  else if (error.empty())
    std::abort();
  return 0;
}
