// Index files, the tree track and the layout's status texts.
#include "app/layout_file.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/command.h"
#include "app/texts.h"
#include "dwjobs/layout_status.h"
#include "dwjobs/position.h"
#include "dwjobs/recording_plan.h"
#include "dwhost/profile.h"
#include "terminal/console.h"
#include "terminal/ui_host.h"

namespace dwcli {

// Guards the way of a layout between its index file and the engine, and words the engine's results
// and the layout's state for the user. OpenLayoutFile counts the entries lost while opening, and
// SaveLayoutFile later refuses to write such a layout unless force was given. The count and the
// force and strict flags are kept for the whole process, so the flags must be set before the calls
// that look at them. The status texts are computed afresh from the engine's current layout at each
// call.
bool HasExtension(const std::string& path, const std::string& extension) {
  const std::string name = BaseName(path);
  const std::size_t dot = name.rfind('.');
  // Only the last path component is searched, so the dot in "v1.0/disc" does not count; such a
  // name matches only an empty extension.
  if (dot == std::string::npos) return extension.empty();
  std::string ext = name.substr(dot + 1);
  if (ext.size() != extension.size()) return false;
  // tolower is undefined for negative values, which plain char can give for bytes above 127; hence
  // the casts.
  for (std::size_t i = 0; i < ext.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(ext[i])) !=
        std::tolower(static_cast<unsigned char>(extension[i])))
      return false;
  return true;
}

bool HasCdxExtension(const std::string& path) { return HasExtension(path, "cdx"); }

// A path without a slash comes back whole, and one that ends in a slash gives an empty name.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {
int g_lostOnOpen = 0;
bool g_force = false;

// Without an installed host this is 0 both before and after opening, so no entry counts as lost.
int BoxesShown() {
  const TerminalUiHost* host = InstalledTerminalUiHost();
  return host ? host->boxesShown() : 0;
}
}  // namespace

int EntriesLostOnOpen() { return g_lostOnOpen; }
void SetForceGiven(bool force) { g_force = force; }
namespace {
bool g_strict = false;
}
void SetStrictGiven(bool strict) { g_strict = strict; }
bool ForceGiven() { return g_force; }

int RefuseExistingOutput(const std::string& path) {
  std::error_code ec;
  // Looks at the link itself, so a link whose target is gone still counts as existing.
  const auto status = std::filesystem::symlink_status(path, ec);
  if (ec || !std::filesystem::exists(status)) return 0;
  // This test follows links and comes before the force test, so a folder, or a link to one, is
  // refused even with --force.
  if (std::filesystem::is_directory(std::filesystem::status(path, ec)))
    return Failure(path + ": is a folder");
  if (!g_force) return Failure(path + ": already exists (run again with --force to replace it)");
  return 0;
}

int OpenLayoutFile(const std::string& path) {
  if (!HasCdxExtension(path)) return Failure(text::kNotIndexFileOpen);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return Failure(path + ": no such index file");
  // Opening shows one message for each entry whose source is missing, and leaves it out.
  const int boxesBefore = BoxesShown();
  const int result = zezOpen(path.c_str(), nullptr);
  // The difference is the number of entries lost: 3 boxes before and 5 after mean 2. It is stored
  // even when opening failed.
  g_lostOnOpen = BoxesShown() - boxesBefore;
  if (result != 0) {
    char message[32];
    std::snprintf(message, sizeof message, text::kErrorCode, result);
    return Failure(path + ": " + message + " - " + EngineResultMeaning(result), result);
  }
  return 0;
}

int SaveLayoutFile(const std::string& path) {
  if (!HasCdxExtension(path)) return Failure(text::kNotIndexFileSave);
  const TerminalUiHost* host = InstalledTerminalUiHost();
  // Neither this refusal nor the strict one below is lifted by --force, which only covers entries
  // lost on opening. No message is printed here.
  if (host && !host->unansweredQuestion().empty()) return kExitFailure;
  if (host && g_strict && !host->skippedByAnswer().empty()) {
    for (const std::string& line : host->skippedByAnswer()) Console::Get().Line("  " + line);
    return Failure(path + ": not saved: entries were left out and --strict was given");
  }
  if (g_lostOnOpen > 0 && !g_force)
    return Failure(path + ": not saved: " + std::to_string(g_lostOnOpen) +
                   " entries were left out when it was opened (run again with --force to save "
                   "without them)");
  const int result = zezSave(path.c_str());
  // 9 and 10 get wording of their own for saving; the other codes share the general table.
  switch (result) {
    case 0:
      return 0;
    case 9:
      return Failure(path + ": " + text::kCannotOpenForWriting, result);
    case 10:
      return Failure(path + ": " + text::kDiskSpaceNotEnough, result);
    default:
      return Failure(path + ": " + EngineResultMeaning(result), result);
  }
}

int TreeTrackIndex() {
  _zezSessionProp_t session{};
  if (zezGetSessionProp(0, &session) != 0) return -1;
  // Only session 0 is searched, and bLastTrack itself is not visited. A track whose properties
  // cannot be read is passed over.
  for (int i = session.bFirstTrack; i < session.bLastTrack; ++i) {
    _zezTrackProp_t track{};
    if (zezGetTrackProp(i, &track, 0) == 0 && track.eSource == TS_TREE) return i;
  }
  return -1;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return path;
  // Works on the text alone: from /work/x, "../a/./b" becomes /work/a/b. Links are not resolved
  // and the file need not exist.
  return absolute.lexically_normal().string();
}

std::string FormatPosition(std::uint32_t position, bool withMegabytes, bool withUnits,
                           bool absolute) {
  // The saved form is looked up at each call, so a changed setting shows at once.
  return dwjobs::FormatPosition(dwjobs::SavedPositionForm(), static_cast<std::int32_t>(position),
                                withMegabytes, withUnits, absolute);
}

std::string DiscKindText() { return dwjobs::ComputeStatus(dwjobs::ReadLayoutFacts(), 0).pane1; }

std::string SpaceText(bool* full) {
  const dwjobs::StatusTexts texts =
      dwjobs::ComputeStatus(dwjobs::ReadLayoutFacts(), dwjobs::SavedPositionForm());
  // Callers that need only the text may pass a null pointer.
  if (full) *full = texts.spaceExhausted;
  return texts.pane2;
}

std::string OverCapacityNote() {
  const dwjobs::LayoutFacts facts = dwjobs::ReadLayoutFacts();
  // A layout that fills the disc exactly still fits, and the subtraction below is reached only
  // with a positive result.
  if (facts.used <= facts.capacity) return {};
  return "the layout needs " + std::to_string(facts.used) + " blocks, the target CD-R holds " +
         std::to_string(facts.capacity) + ": " + std::to_string(facts.used - facts.capacity) +
         " too many";
}

std::string ModeLabel(unsigned mode) { return mode <= 4 ? text::kModeNames[mode] : "Unknown"; }

std::string ModeAndBlockSize(unsigned mode, std::uint32_t blockSize) {
  return dwjobs::ModeAndBlockSizeText(static_cast<int>(mode), blockSize);
}

// Meant for nonzero results: 0 has no case and would get the general application error text, as
// unlisted codes do.
std::string EngineResultMeaning(int code) {
  switch (code) {
    case 1:
      return "no such track or session, or the track has no directory tree";
    case 2:
      return "file or directory not found";
    case 3:
      return "name not acceptable";
    case 4:
      return "an entry of that name already exists";
    case 5:
      return "the root directory cannot be removed";
    case 6:
      return "directory not empty";
    case 7:
      return text::kTrackTooShort;
    case 8:
      return text::kTooManyTracks;
    case 9:
      return "file cannot be opened";
    case 10:
      return text::kDiskSpaceNotEnough;
    case 11:
      return text::kSpaceNotEnough;
    case 32:
      return "Directory cannot be more than 8 level.";
    case 27:
      return "a source is not a regular file";
    case 28:
      return "a source's size changed since it was added to the layout";
    case 29:
      return "the output is the layout's own index file or one of its sources";
    case 103:
      return "not an ISO 9660 volume, or index file damaged";
    case 110:
      return "a source file could not be read";
    case 111:
      return "the disc ends with a track of an interrupted recording; run: dwcli close";
    case 199:
      return text::kGeneralError;
    case 201:
      return text::kCancelled;
    default:
      return text::kApplicationError;
  }
}

}  // namespace dwcli
