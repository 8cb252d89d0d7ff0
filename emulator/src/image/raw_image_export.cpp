// Export of a single-session disc as a raw sector file with a cue sheet and a cdrdao toc.
#include "dwemu/image_io.h"
#include "image/image_files.h"
#include "image/program_area.h"

namespace dwemu {

namespace {

// Cue sheets and toc files quote names with '"' and know no escape; a line break would end the
// statement. Such a name cannot be described faithfully, so it is refused.
bool Describable(const std::string& name) {
  return name.find_first_of("\"\r\n") == std::string::npos;
}

}  // namespace

bool ExportRawImage(const Medium& medium, const RawImagePaths& paths, std::string* error) {
  using namespace image;
  if (paths.bin.empty()) return Fail(error, "no file named for the raw sectors");
  ProgramArea area;
  if (!PlanProgramArea(medium.Info(), &area, error)) return false;
  const std::string cueName = paths.cue.empty() ? "" : ReferenceName(paths.bin, paths.cue);
  const std::string tocName = paths.toc.empty() ? "" : ReferenceName(paths.bin, paths.toc);
  if (!Describable(cueName) || !Describable(tocName))
    return Fail(error, "the file name " + paths.bin + " cannot stand in a cue sheet or toc file");
  if (!WriteRawSectors(medium, area, paths.bin, error)) return false;
  if (!paths.cue.empty() &&
      !WriteTextFile(paths.cue, MakeCueSheet(medium.Info(), area, cueName), error))
    return false;
  if (!paths.toc.empty() &&
      !WriteTextFile(paths.toc, MakeTocFile(medium.Info(), area, tocName), error))
    return false;
  return true;
}

}  // namespace dwemu
