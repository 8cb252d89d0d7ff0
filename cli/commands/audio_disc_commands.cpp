// cdtext and marks: the CD-TEXT of the disc and its tracks, and each track's pre-gap, index
// points and ISRC and the disc's catalogue number, which disc-at-once writes on MMC writers.
#include <cstdio>
#include <string>
#include <vector>

#include "app/layout_file.h"
#include "commands/commands.h"
#include "dwjobs/texts.h"
#include "dwlayout.h"
#include "terminal/console.h"

namespace dwcli {
namespace {

// Shows and edits the audio details of a layout file: text fields for the disc or a track, and
// pre-gaps, index points and codes. Both commands open the layout, turn --track into an index,
// pass each given option to the engine's setters, save if something was set, and print the values
// read back from the engine. The setters work on the open layout in memory, so an option refused
// with UsageError leaves the file on disk as it was, even when earlier options were accepted.
constexpr const char* kFieldNames[] = {"Title", "Performer", "Songwriter"};
// Both arrays are indexed by the eCdTextField value in the loops from CDT_TITLE to CDT_SONGWRITER,
// so their order must follow that enum and a new field needs an entry in each.
constexpr const char* kFieldOptions[] = {"--title", "--performer", "--songwriter"};

// The number of the last track in session 0 serves as the count. A failed query gives 0, which
// ChosenTrack reports as a layout without tracks and the listing loops treat as nothing to show.
int TrackCount() {
  _zezSessionProp_t session{};
  if (zezGetSessionProp(0, &session) != 0) return 0;
  return session.bLastTrack;
}

// --track N (1 for the first track) as a track index; ZEZ_DISC without the option.
int ChosenTrack(const ParsedArgs& args) {
  if (!args.Has("--track")) return ZEZ_DISC;
  const int count = TrackCount();
  if (count == 0) throw UsageError("the layout has no track");
  // Number keeps the typed value within 1 to count, and the engine counts from 0: with 5 tracks,
  // "--track 5" gives index 4.
  return static_cast<int>(args.Number("--track", 1, 1, count)) - 1;
}

// A minute is 60 * 75 = 4500 blocks. For 4650 blocks: 4650 / 4500 = 1 minute, 4650 / 75 = 62 and
// 62 % 60 = 2 seconds, 4650 % 75 = 0 frames, so "01:02:00". Even the largest 32-bit count fits in
// the 16 characters.
std::string Msf(std::uint32_t blocks) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", blocks / 4500, blocks / 75 % 60, blocks % 75);
  return text;
}

// "MM:SS:FF" (75 frames a second) or a number of blocks.
std::uint32_t Blocks(const std::string& option, const std::string& text) {
  unsigned m = 0, s = 0, f = 0;
  char end = 0;
  // The trailing %c catches leftover text: "00:02:00" converts three items and gives (0 * 60 + 2)
  // * 75 = 150, while "00:02:00x" converts four and is refused. Seconds and frames must be in
  // range, so "00:60:00" is refused rather than carried over into minutes.
  if (std::sscanf(text.c_str(), "%u:%u:%u%c", &m, &s, &f, &end) == 3 && s < 60 && f < 75)
    return (m * 60 + s) * 75 + f;
  // At most 8 digits are accepted, so stoul cannot throw and the value, 99999999 at most, fits in
  // 32 bits and in the int that RunMarks casts it to.
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 9)
    return static_cast<std::uint32_t>(std::stoul(text));
  throw UsageError(option + " takes MM:SS:FF or a number of blocks: " + text);
}

std::string Owner(int track) {
  return track == ZEZ_DISC ? "Disc" : "Track " + std::to_string(track + 1);
}

// Fields that are empty are left out, and the separator is added only once the line has text, so a
// lone performer prints without a leading comma.
void ShowCdText(int track) {
  std::string line;
  for (int f = CDT_TITLE; f <= CDT_SONGWRITER; ++f) {
    char text[4 * ZEZ_CDTEXT_MAX + 1];
    zezGetCdText(track, static_cast<eCdTextField>(f), text, sizeof text);
    if (text[0]) line += std::string(line.empty() ? "" : ", ") + kFieldNames[f] + ": " + text;
  }
  Console::Get().Out(Owner(track) + ": " + (line.empty() ? "(no CD-TEXT)" : line));
}

int RunCdText(Context&, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "FILE.cdx");
  const std::string file = args.operands[0];
  if (int failed = OpenLayoutFile(file)) return failed;
  const int track = ChosenTrack(args);
  bool changed = false;
  for (int f = CDT_TITLE; f <= CDT_SONGWRITER; ++f) {
    // Has, not the value, decides whether a field is touched: an empty text is a real setting that
    // clears the field, while an absent option keeps what the layout holds.
    if (!args.Has(kFieldOptions[f])) continue;
    char lost[256];
    const int rc = zezSetCdText(track, static_cast<eCdTextField>(f),
                                args.Value(kFieldOptions[f]).c_str(), lost, sizeof lost);
    if (rc == ZEZ_BAD_NAME)
      throw UsageError(std::string(kFieldOptions[f]) + ": " + dwjobs::text::kCdTextTooLong);
    // Characters outside Latin-1 only bring a warning that names them; the field still counts as
    // changed and the layout is saved.
    if (rc == ZEZ_NOT_LATIN1)
      Console::Get().Line("dwcli: " + dwjobs::Substitute(dwjobs::text::kCdTextNotLatin1, lost));
    changed = true;
  }
  if (changed)
    if (int failed = SaveLayoutFile(file)) return failed;
  if (track != ZEZ_DISC && (changed || args.Has("--track"))) {
    ShowCdText(track);
    return kExitOk;
  }
  // Without --track the disc comes first and then each track, also after a change to the disc's
  // own fields.
  ShowCdText(ZEZ_DISC);
  for (int i = 0; i < TrackCount(); ++i) ShowCdText(i);
  return kExitOk;
}

void ShowMarks(int track) {
  int gap = 0, from = 0;
  zezGetTrackPreGap(track, &gap, &from);
  std::string line = "pre-gap ";
  // The default is a special value, not a length, so it has to be tested before Msf. A gap of 0 is
  // a real setting and prints as "00:00:00 silence".
  if (gap == ZEZ_PREGAP_DEFAULT)
    line += "default (00:02:00)";
  else
    line += Msf(static_cast<std::uint32_t>(gap)) +
            (from == ZEZ_PREGAP_SOURCE ? " from the source" : " silence");
  std::uint32_t points[ZEZ_MAX_INDEX_POINTS];
  const int count = zezGetTrackIndexPoints(track, points, ZEZ_MAX_INDEX_POINTS);
  // The array starts with index point 2, hence i + 2: points[0] is printed as "index 2".
  for (int i = 0; i < count; ++i)
    line += ", index " + std::to_string(i + 2) + " at " + Msf(points[i]);
  char isrc[16];
  zezGetTrackIsrc(track, isrc, sizeof isrc);
  if (isrc[0]) line += std::string(", ISRC ") + isrc;
  Console::Get().Out(Owner(track) + ": " + line);
}

int RunMarks(Context&, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "FILE.cdx");
  const std::string file = args.operands[0];
  if (int failed = OpenLayoutFile(file)) return failed;
  const int track = ChosenTrack(args);
  const bool perTrack = args.Has("--pregap") || args.Has("--index") || args.Has("--isrc") ||
                        args.Has("--no-index") || args.Has("--from-source");
  // Index ZEZ_DISC means that no --track was given. --catalog and --gapless are not in perTrack
  // because they apply to the whole disc.
  if (perTrack && track == ZEZ_DISC)
    throw UsageError("--pregap, --index and --isrc need --track N");
  if (args.Has("--gapless") && args.Has("--pregap"))
    throw UsageError("--gapless sets every pre-gap; give either it or --pregap");
  if (args.Has("--from-source") && !args.Has("--pregap"))
    throw UsageError("--from-source goes with --pregap");
  bool changed = false;
  if (args.Has("--gapless")) {
    // The loop starts at 1 because the first track must keep its pre-gap; in a layout of three
    // tracks, indexes 1 and 2 are set to 0.
    for (int i = 1; i < TrackCount(); ++i) zezSetTrackPreGap(i, 0, ZEZ_PREGAP_SILENCE);
    changed = true;
  }
  if (args.Has("--pregap")) {
    const std::string typed = args.Value("--pregap");
    const int blocks =
        typed == "default" ? ZEZ_PREGAP_DEFAULT : static_cast<int>(Blocks("--pregap", typed));
    // The engine judges the length, and the message follows the track: index 0 has a minimum, the
    // others are told the maximum.
    if (zezSetTrackPreGap(track, blocks,
                          args.Has("--from-source") ? ZEZ_PREGAP_SOURCE : ZEZ_PREGAP_SILENCE) != 0)
      throw UsageError(track == 0 ? "the first track's pre-gap is 00:02:00 or longer"
                                  : "a pre-gap is at most 99:59:74");
    changed = true;
  }
  if (args.Has("--index") || args.Has("--no-index")) {
    std::vector<std::uint32_t> points;
    for (const std::string& typed : args.Values("--index"))
      points.push_back(Blocks("--index", typed));
    // The list replaces all earlier points of the track, so adding one means giving the others
    // again. With --no-index alone the list is empty and the track ends up with none.
    if (zezSetTrackIndexPoints(track, points.data(), static_cast<int>(points.size())) != 0)
      throw UsageError("index points lie inside the track, after its start, in increasing order");
    changed = true;
  }
  if (args.Has("--isrc")) {
    if (zezSetTrackIsrc(track, args.Value("--isrc").c_str()) != 0)
      throw UsageError("an ISRC is 12 characters: CC-OOO-YY-NNNNN");
    changed = true;
  }
  if (args.Has("--catalog")) {
    if (zezSetCatalogNumber(args.Value("--catalog").c_str()) != 0)
      throw UsageError("a catalogue number is 13 digits");
    changed = true;
  }
  if (changed)
    if (int failed = SaveLayoutFile(file)) return failed;
  // The catalogue number is printed on each successful run, with or without --track, since it
  // belongs to the disc and has no place in a track's line.
  char mcn[16];
  zezGetCatalogNumber(mcn, sizeof mcn);
  Console::Get().Out(std::string("Catalogue number: ") + (mcn[0] ? mcn : "(none)"));
  if (track != ZEZ_DISC) {
    ShowMarks(track);
    return kExitOk;
  }
  for (int i = 0; i < TrackCount(); ++i) ShowMarks(i);
  return kExitOk;
}

}  // namespace

// RunMarks reads --index through Values, which returns each TIME given; the true at the end of
// that option's entry goes with this repeated use.
std::vector<CommandInfo> AudioDiscCommands() {
  return {
      {"cdtext",
       "FILE.cdx [--track N] [--title TEXT] [--performer TEXT] [--songwriter TEXT]",
       "show or set the CD-TEXT of the disc or of track N",
       {{"--track", "N", "the track (1 for the first); without it the disc"},
        {"--title", "TEXT", "title (\"\" clears it)"},
        {"--performer", "TEXT", "performer"},
        {"--songwriter", "TEXT", "songwriter"}},
       RunCdText,
       "CD-TEXT is written in the lead-in by disc-at-once on MMC writers, in ISO-8859-1 "
       "(Latin-1): other characters are written as '?' and named when set. A field holds at "
       "most 160 characters."},
      {"marks",
       "FILE.cdx [--track N] [--pregap TIME|default [--from-source]] [--index TIME]... "
       "[--no-index] [--isrc CODE] [--catalog MCN] [--gapless]",
       "show or set pre-gaps, index points, ISRC and the catalogue number",
       {{"--track", "N", "the track (1 for the first)"},
        {"--pregap", "TIME", "the track's pre-gap, MM:SS:FF or blocks; default: 00:02:00"},
        {"--from-source", "", "the pre-gap is the first TIME of the track's source, not silence"},
        {"--index", "TIME", "an index point (2, 3, ...) from the track's start", true},
        {"--no-index", "", "the track has no index points after 1"},
        {"--isrc", "CODE", "the track's ISRC (\"\" clears it)"},
        {"--catalog", "MCN", "the disc's catalogue number, 13 digits (\"\" clears it)"},
        {"--gapless", "", "no pre-gap before every track after the first"}},
       RunMarks,
       "Written by disc-at-once on MMC writers; a model-1 recorder refuses a layout that "
       "has them. The first track keeps at least 00:02:00 of pre-gap."}};
}

}  // namespace dwcli
