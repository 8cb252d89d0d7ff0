// Layout commands: new, ls, mkdir, rm, rename, target-size. Each opens the index file, makes
// the GUI's engine calls for the same action, and saves the file again when it changed.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/drive_session.h"
#include "app/layout_file.h"
#include "app/texts.h"
#include "app/tree_path.h"
#include "commands/commands.h"
#include "commands/image_options.h"
#include "dwjobs/disc_jobs.h"
#include "dwjobs/drive_check.h"
#include "dwlayout.h"
#include "dwhost/ui.h"
#include "output/json_documents.h"
#include "terminal/console.h"

namespace dwcli {
namespace {

// Returns 0 when the layout has a tree track, else an exit code the caller must return at once.
// The index is written to *track in both cases, so on failure it is negative and must not reach
// the engine.
int RequireTree(int* track) {
  *track = TreeTrackIndex();
  if (*track < 0) return Failure("the layout has no data track built from folders and files", 1);
  return 0;
}

// ---- new ----

int RunNew(Context&, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "FILE.cdx");
  const std::string path = args.operands[0];
  if (!HasCdxExtension(path)) return Failure(text::kNotIndexFileSave);
  // Both path checks come before zezNew, so a refused name or an existing file ends the command
  // before a layout is made.
  if (int refused = RefuseExistingOutput(path)) return refused;
  const std::string mode = args.Value("--mode", "cdrom");
  eDiscMode discMode;
  if (mode == "audio")
    discMode = DM_AUDIO;
  else if (mode == "cdrom")
    discMode = DM_CDROM;
  else if (mode == "mixed")
    discMode = DM_MIXED;
  else if (mode == "xa")
    discMode = DM_XA;
  else if (mode == "extra")
    discMode = DM_EXTRA;
  else
    throw UsageError("--mode takes audio, cdrom, mixed, xa or extra");
  const bool images = args.Has("--images");
  if (images && discMode != DM_CDROM) throw UsageError("--images is for CD-ROM layouts");
  // Of the five modes only cdrom without --images gets a folder tree. For example, --mode mixed
  // leaves this false, and then --naming or --rock-ridge is a usage error rather than being
  // ignored.
  const bool withTree = discMode == DM_CDROM && !images;
  if (args.Has("--naming") && !withTree)
    throw UsageError("--naming is for layouts with a data track of folders and files");
  if (args.Has("--rock-ridge") && !withTree)
    throw UsageError("--rock-ridge is for layouts with a data track of folders and files");
  // New data tracks carry POSIX attributes unless asked otherwise.
  const int rockRidge = RockRidgeSetting(args.Value("--rock-ridge", ""));

  // The GUI's Create CD Image: zezNew with the chosen mode, then the naming standard of the
  // data track when the layout has one.
  zezNew(discMode, withTree ? 1 : 0);
  // Naming is set after zezNew because it applies to the layout that call makes. Without --naming
  // the engine's own default stays. A wrong word throws here, before SaveLayoutFile, so no index
  // file is written for it.
  if (withTree && args.Has("--naming")) {
    const std::string naming = args.Value("--naming");
    if (naming == "joliet")
      zezSetNamingStd(NS_JOLIET);
    else if (naming == "iso9660")
      zezSetNamingStd(NS_ISO9660);
    else
      throw UsageError("--naming takes joliet or iso9660");
  }
  // A missing --rock-ridge was read as an empty value, which RockRidgeSetting turns into 1, so a
  // plain "new" gets rationalised attributes and leaving them out takes --rock-ridge=off.
  if (withTree) zezSetRockRidge(rockRidge);
  if (int failed = SaveLayoutFile(path)) return failed;
  Console::Get().Out(path + ": " + DiscKindText());
  return kExitOk;
}

// ---- ls ----

// "2026-12-19 06:45" in local time, sortable and the same in every locale (the GUI keeps its
// own form); an unknown time is "-".
std::string DateTimeText(std::int32_t seconds) {
  if (seconds == -1) return "-";
  std::time_t t = seconds;
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min);
  return text;
}

// Fills s with spaces up to width. A text that already reaches the width still gets one space, so
// neighbouring columns don't run together: "#" at width 4 gets three spaces, and a 30-character
// name at width 28 gets one.
std::string Pad(const std::string& s, std::size_t width) {
  // Widths count characters, not bytes, so UTF-8 names line up.
  std::size_t chars = 0;
  // UTF-8 continuation bytes have the bit form 10xxxxxx, so skipping them counts each character
  // once: "é" is the bytes C3 A9, and only C3 is counted.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++chars;
  return chars >= width ? s + " " : s + std::string(width - chars, ' ');
}

// A tree track has no source file to be named after, so it gets a fixed label. The label ends in a
// space, which ListTracks strips for JSON.
std::string TrackName(const _zezTrackProp_t& track, const char* source) {
  if (track.eSource == TS_TREE) return "Index File ";
  return BaseName(source);
}

// Lists the layout in one of two forms. Text goes out line by line, while JSON is collected in
// document and tracks and printed once at the end, so a new field has to be added to both
// branches.
void ListTracks(bool json) {
  Console& out = Console::Get();
  bool full = false;
  // SpaceText also sets full, which the JSON field and the warning below both use, so it has to
  // run before either.
  const std::string space = SpaceText(&full);
  Json document = JsonDocument("ls");
  Json tracks = Json::Array();
  if (json) {
    Json layout = Json::Object();
    layout.Set("disc_type", DiscKindText());
    layout.Set("space", space);
    layout.Set("over_capacity", full);
    // Sources missing when the file was opened: their entries are not listed (ls exits 4).
    layout.Set("entries_lost_on_open", EntriesLostOnOpen());
    document.Set("layout", std::move(layout));
  } else {
    out.Out(DiscKindText());
    out.Out(space);
  }
  if (full) out.Line(std::string(text::kAppName) + ": " + text::kSpaceNotEnough);
  if (const std::string over = OverCapacityNote(); !over.empty()) out.Line("dwcli: " + over);
  _zezSessionProp_t session{};
  zezGetSessionProp(0, &session);
  if (!json)
    out.Out(Pad("#", 4) + Pad("Name", 28) + Pad("Size", 16) + Pad("Mode", 15) + "CD Position");
  // Track indexes start at 0 and bLastTrack is one past the last of them. The number shown is i +
  // 1, the same number that rm --track takes.
  for (int i = session.bFirstTrack; i < session.bLastTrack; ++i) {
    char source[260] = "";
    _zezTrackProp_t track{};
    // The engine writes the source path into this buffer, so the pointer must be set before
    // zezGetTrackProp, which gets the buffer's size as its last argument. A track that can't be
    // read is left out and the list goes on.
    track.lpszSource = source;
    if (zezGetTrackProp(i, &track, sizeof source) != 0) continue;
    if (json) {
      Json t = Json::Object();
      t.Set("number", i + 1);
      std::string name = TrackName(track, source);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      t.Set("name", name);
      // A tree track has no single source file, so its source is an empty Json value instead of a
      // path.
      t.Set("source", track.eSource == TS_TREE ? Json() : Json(std::string(source)));
      t.Set("mode", ModeLabel(track.bMode));
      t.Set("length", track.dwLength);
      t.Set("start", track.dwStartAddr);
      tracks.Add(std::move(t));
      continue;
    }
    out.Out(Pad(std::to_string(i + 1), 4) + Pad(TrackName(track, source), 28) +
            Pad(FormatPosition(track.dwLength, false, true, true), 16) +
            Pad(ModeLabel(track.bMode), 15) +
            FormatPosition(track.dwStartAddr, false, true, false));
  }
  if (json) {
    document.Set("tracks", std::move(tracks));
    PrintJson(document);
  }
}

// Builds one text row from an entry. data.lpszName and data.lpszSource must point to filled
// buffers, since both may be read here. Bit 0x02 of bFlags marks a folder, and a folder's source
// isn't shown even when showSource is set.
std::string EntryLine(const _vfsfinddata_t& data, bool showSource) {
  const bool folder = data.bFlags & 0x02;
  std::string line = Pad(data.lpszName, 34) + Pad(std::to_string(data.dwSize), 12) +
                     Pad(folder ? "Folder" : "File", 8) + Pad(DateTimeText(data.tmTime), 20) +
                     FormatPosition(data.dwExtent, false, true, false);
  if (!data.bLocal) line += "  (last session)";
  if (showSource && !folder && data.lpszSource[0]) line += std::string("  <- ") + data.lpszSource;
  return line;
}

// The JSON counterpart of EntryLine. Names and sources are copied into std::string because the
// caller's buffers are overwritten by the next entry. The source is included without --sources,
// and is an empty Json value for a folder or an entry that has none.
Json EntryJson(const _vfsfinddata_t& data) {
  const bool folder = data.bFlags & 0x02;
  Json entry = Json::Object();
  entry.Set("name", std::string(data.lpszName));
  entry.Set("type", folder ? "folder" : "file");
  entry.Set("size", data.dwSize);
  entry.Set("date", JsonLocalTime(data.tmTime));
  entry.Set("start", data.dwExtent);
  entry.Set("last_session", !data.bLocal);
  entry.Set("source", folder || !data.lpszSource[0] ? Json() : Json(std::string(data.lpszSource)));
  return entry;
}

// Lists a folder's entries, or the single entry when path names a file. The return value is the
// exit code: 0 after a listing, and a failure with engine code 2 when path is neither.
int ListFolder(int track, const std::string& path, bool showSource, bool json) {
  Console& out = Console::Get();
  char name[260], source[260];
  _vfsfinddata_t data{};
  // The engine fills name and source through these pointers, and each vfsGetFirst or vfsGetNext
  // call reuses them, so an entry must be printed or copied before the next one is fetched.
  data.lpszName = name;
  data.lpszSource = source;
  Json document = JsonDocument("ls");
  document.Set("path", path);
  int level = 0;
  // The call serves as a test for a folder: its return code decides, and the level itself isn't
  // used.
  if (vfsGetDirectoryLevel(track, path.c_str(), &level) != 0) {
    // Not a folder: perhaps a file.
    if (vfsGet(track, path.c_str(), &data, sizeof name, sizeof source) != 0)
      return Failure(path + ": " + EngineResultMeaning(2), 2);
    if (json) {
      document["entries"].Add(EntryJson(data));
      PrintJson(document);
    } else {
      // A file named directly shows its source even without --sources.
      out.Out(EntryLine(data, true));
    }
    return kExitOk;
  }
  if (!json)
    out.Out(Pad("Name", 34) + Pad("Size", 12) + Pad("Type", 8) + Pad("Date & Time", 20) +
            "CD Position");
  // The array is set before the loop, so an empty folder still gives an "entries" array with
  // nothing in it.
  Json& entries = document["entries"] = Json::Array();
  int result = vfsGetFirst(track, path.c_str(), &data, sizeof name, sizeof source);
  while (result == 0) {
    if (json)
      entries.Add(EntryJson(data));
    else
      out.Out(EntryLine(data, showSource));
    result = vfsGetNext(track, &data, sizeof name, sizeof source);
  }
  // Ends the search begun by vfsGetFirst. The loop has no early return, so this line is reached
  // however many entries there were; keep it so when adding an exit.
  vfsGetClose(track);
  if (json) PrintJson(document);
  return kExitOk;
}

int RunLs(Context&, const ParsedArgs& args) {
  NeedOperands(args, 1, 2, "FILE.cdx");
  if (int failed = OpenLayoutFile(args.operands[0])) return failed;
  // Both kinds of listing print start addresses, so positions are refreshed before either is made.
  zezRefreshPosition();
  if (args.operands.size() == 1) {
    ListTracks(args.Has("--json"));
    return kExitOk;
  }
  // The tree is required only once a path is given; the track list above also works for layouts
  // without one, such as audio.
  int track = -1;
  if (int failed = RequireTree(&track)) return failed;
  return ListFolder(track, TreePath(args.operands[1]), args.Has("--sources"), args.Has("--json"));
}

// ---- mkdir ----

int RunMkdir(Context&, const ParsedArgs& args) {
  NeedOperands(args, 2, 2, "FILE.cdx and TREE-PATH");
  const std::string file = args.operands[0];
  if (int failed = OpenLayoutFile(file)) return failed;
  int track = -1;
  if (int failed = RequireTree(&track)) return failed;
  std::string parent, name;
  SplitTreePath(TreePath(args.operands[1]), &parent, &name);
  if (name.empty()) throw UsageError("name the new folder");
  // Makes the parent the current folder, since vfsCheckName below gets a bare name without a path.
  // It also means that mkdir makes one level at a time: a parent that doesn't exist ends the
  // command here.
  if (vfsChangeDir(track, parent.c_str()) != 0)
    return Failure(parent + ": " + EngineResultMeaning(2), 2);
  // The name check with the engine's Invalid Name dialog, then the folder itself.
  char converted[260] = "";
  int check = vfsCheckName(track, name.c_str(), converted, 1, 1);
  // 200 ends the command as a success with nothing made or saved, while 201 and 32 are failures.
  // With other codes the command goes on, using the name the check left in converted.
  if (check == 200) return kExitOk;
  if (check == 201 || check == 32)
    return Failure(name + ": " + EngineResultMeaning(check == 32 ? 32 : 201), check);
  const std::string full = (parent == "\\" ? "\\" : parent + "\\") + converted;
  const int result = vfsMakeDir(track, full.c_str(), nullptr, 0);
  if (result != 0) return Failure(full + ": " + EngineResultMeaning(result), result);
  return SaveLayoutFile(file);
}

// ---- rm ----

int Confirm(const std::string& question) {
  // Any answer but Yes counts as a refusal; rm then returns kExitOk and leaves the index file as
  // it was.
  return dwhost::MessageBox(question, text::kConfirmDelete, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

int RunRm(Context&, const ParsedArgs& args) {
  const bool byTrack = args.Has("--track");
  // With --track just the file may be given, so a track number and a tree path can't be mixed in
  // one call.
  NeedOperands(args, 1, byTrack ? 1 : 2, byTrack ? "FILE.cdx" : "FILE.cdx and TREE-PATH");
  const std::string file = args.operands[0];
  if (int failed = OpenLayoutFile(file)) return failed;
  if (byTrack) {
    const int number = static_cast<int>(args.Number("--track", 1, 1, 99));
    char source[260] = "";
    _zezTrackProp_t track{};
    track.lpszSource = source;
    // The user counts tracks from 1 and the engine from 0, so --track 1 looks up, and later
    // deletes, index 0.
    if (zezGetTrackProp(number - 1, &track, sizeof source) != 0)
      return Failure(EngineResultMeaning(1), 1);
    // The tree track is refused before the question is asked, so only tracks with another kind of
    // source reach zezDeleteTrack.
    if (track.eSource == TS_TREE)
      return Failure(
          "the data track of folders and files is removed with the layout itself (dwcli new)");
    if (!Confirm(Substitute(text::kDeleteItem, BaseName(source)))) return kExitOk;
    if (int result = zezDeleteTrack(number - 1))
      return Failure(EngineResultMeaning(result), result);
    return SaveLayoutFile(file);
  }
  // NeedOperands accepted one operand because --track needs no path; without --track the missing
  // path is caught here.
  if (args.operands.size() < 2) throw UsageError("missing TREE-PATH (or --track N)");
  int tree = -1;
  if (int failed = RequireTree(&tree)) return failed;
  const std::string path = TreePath(args.operands[1]);
  char name[260], source[260];
  _vfsfinddata_t data{};
  data.lpszName = name;
  data.lpszSource = source;
  // The root itself can't be deleted, so it is turned away before any lookup or question.
  if (path == "\\") return Failure(EngineResultMeaning(5), 5);
  // The lookup proves that the path exists and supplies what the next steps need: the stored name
  // for the question, and the folder bit that chooses between the two delete calls.
  if (int result = vfsGet(tree, path.c_str(), &data, sizeof name, sizeof source))
    return Failure(path + ": " + EngineResultMeaning(result), result);
  const bool folder = data.bFlags & 0x02;
  if (!Confirm(Substitute(folder ? text::kDeleteFolder : text::kDeleteItem, name))) return kExitOk;
  // A folder goes through vfsDeleteTree and a file through vfsDelete, which is why the flag had to
  // be read before anything was removed.
  const int result = folder ? vfsDeleteTree(tree, path.c_str()) : vfsDelete(tree, path.c_str());
  if (result != 0) return Failure(path + ": " + EngineResultMeaning(result), result);
  return SaveLayoutFile(file);
}

// ---- rename ----

int RunRename(Context&, const ParsedArgs& args) {
  NeedOperands(args, 3, 3, "FILE.cdx, TREE-PATH and NEW-NAME");
  const std::string file = args.operands[0];
  if (int failed = OpenLayoutFile(file)) return failed;
  int tree = -1;
  if (int failed = RequireTree(&tree)) return failed;
  const std::string path = TreePath(args.operands[1]);
  std::string parent, oldName;
  SplitTreePath(path, &parent, &oldName);
  char name[260], source[260];
  _vfsfinddata_t data{};
  data.lpszName = name;
  data.lpszSource = source;
  // The old entry is looked up first: its flags tell vfsCheckName whether the new name is for a
  // folder or a file, and its stored name appears in the message about a name clash.
  if (int result = vfsGet(tree, path.c_str(), &data, sizeof name, sizeof source))
    return Failure(path + ": " + EngineResultMeaning(result), result);
  // The new name is checked as a bare name, so the entry's own folder is made current first.
  vfsChangeDir(tree, parent.c_str());
  char converted[260] = "";
  const int check =
      vfsCheckName(tree, args.operands[2].c_str(), converted, (data.bFlags & 0x02) ? 1 : 0, 1);
  if (check == 200) return kExitOk;
  if (check == 201 || check == 32)
    return Failure(args.operands[2] + ": " + EngineResultMeaning(check), check);
  // The old entry is given by its full path but the new one by name alone, so a rename keeps the
  // entry in its folder.
  const int result = vfsRename(tree, path.c_str(), converted);
  // Code 4 means the new name is taken. It gets a dialog with the old and new names before the
  // failure is returned; other codes are reported with the path alone.
  if (result == 4) {
    dwhost::MessageBox(Substitute(text::kRenameExists, name, converted), text::kErrorRenaming,
                       MB_OK | MB_ICONSTOP);
    return Failure(EngineResultMeaning(4), 4);
  }
  if (result != 0) return Failure(path + ": " + EngineResultMeaning(result), result);
  return SaveLayoutFile(file);
}

// ---- target-size ----

int MeasureDisc(Context& context, std::uint32_t* capacity) {
  // The session lives until the function returns, so it covers both the readiness test and the
  // measuring. On failure a non-zero code is returned and *capacity is left as it was.
  DriveSession drive;
  std::string message;
  if (std::uint32_t result = drive.Open(context.global, &message))
    return Failure(message, static_cast<int>(result));
  // The tray is closed before the readiness test, so that a disc lying in an open tray can be
  // found.
  drive.CloseTray();
  const int ready = vcdrTestUnitReady();
  if (ready != 0) {
    const char* why = ready == dwjobs::kNoMedium ? text::kNoCdInserted : text::kDriveNotReady;
    dwhost::MessageBox(why, text::kAppName, MB_OK | MB_ICONEXCLAMATION);
    return Failure(why, ready);
  }
  const std::uint32_t measured = dwjobs::MeasureTargetSize();
  *capacity = measured;
  return 0;
}

int RunTargetSize(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "FILE.cdx");
  const std::string file = args.operands[0];
  if (int failed = OpenLayoutFile(file)) return failed;
  // Each option present adds 1, so 0 means show the size, 1 means set it, and 2 or 3 is a usage
  // error.
  int choices = args.Has("--minutes") + args.Has("--from-disc") + args.Has("--blocks");
  if (choices > 1) throw UsageError("give one of --minutes, --blocks and --from-disc");
  std::uint32_t capacity = 0, used = 0;
  zezGetSpace(&capacity, &used);
  // Without an option the command only reports: it returns before zezSetTargetSpace and before the
  // file is saved.
  if (choices == 0) {
    Console::Get().Out(FormatPosition(capacity, true, true, true) + " (" +
                       std::to_string(capacity) + " blocks)");
    Console::Get().Out(SpaceText(nullptr));
    return kExitOk;
  }
  if (args.Has("--minutes")) {
    // The range 0 to 99 is just a first limit. Of the numbers in it the chain below accepts three,
    // so 70 ends in a usage error.
    const long minutes = args.Number("--minutes", 74, 0, 99);
    if (minutes == 74)
      capacity = dwjobs::k74MinuteBlocks;
    else if (minutes == 63)
      capacity = dwjobs::k63MinuteBlocks;
    else if (minutes == 80)
      capacity = dwjobs::k80MinuteBlocks;
    else
      throw UsageError("--minutes takes 74, 63 or 80");
  } else if (args.Has("--blocks")) {
    // Blocks hold 2048 bytes, so the upper limit of 450000 blocks is 921,600,000 bytes.
    capacity =
        static_cast<std::uint32_t>(args.Number("--blocks", dwjobs::k74MinuteBlocks, 300, 450000));
  } else if (int failed = MeasureDisc(context, &capacity)) {
    // A failed measurement leaves before zezSetTargetSpace, so neither the layout nor its file
    // changes.
    return failed;
  }
  // The new capacity must be set before SpaceText and OverCapacityNote run, because both describe
  // the layout against it.
  zezSetTargetSpace(capacity);
  bool full = false;
  const std::string space = SpaceText(&full);
  if (full)
    dwhost::MessageBox(text::kSpaceNotEnough, text::kAppName,
                       MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  // Set as asked, as the dialog does; but "0 Blocks free" is no success when nothing fits.
  const std::string over = OverCapacityNote();
  // The file is saved before the capacity note is turned into a failure, so a failing exit code
  // here doesn't mean that the old size was kept.
  if (int failed = SaveLayoutFile(file)) return failed;
  Console::Get().Out(space);
  if (!over.empty()) return Failure(over);
  return kExitOk;
}

}  // namespace

// The table is the way in to the handlers above, which are local to their namespace. Option names
// here must match the strings the handlers pass to Has, Value and Number, and the operands in each
// usage text must agree with the handler's NeedOperands call.
std::vector<CommandInfo> LayoutCommands() {
  return {
      {"new",
       "FILE.cdx [--mode audio|cdrom|mixed|xa|extra] [--naming joliet|iso9660] "
       "[--rock-ridge[=real|rationalised|off]] [--images]",
       "create a layout (Create CD Image) and save it as an index file",
       {{"--mode", "MODE", "disc mode: audio, cdrom (default), mixed, xa, extra"},
        {"--naming", "STD",
         "naming of the data track: joliet or iso9660 (default: the platform's)"},
        kRockRidgeOption,
        {"--images", "", "a CD-ROM layout of .ISO image files, without folders and files"}},
       RunNew,
       "A CD-ROM layout gets one data track built from folders and files unless --images is "
       "given."},
      {"ls",
       "FILE.cdx [TREE-PATH] [--sources] [--json]",
       "list the session and tracks, or a folder of the data track",
       {{"--sources", "", "show the disk file each entry is taken from"}, kJsonOption},
       RunLs,
       "Tree paths start at the root and may be written with \\ or /: docs/readme.txt."},
      {"mkdir", "FILE.cdx TREE-PATH", "make a folder in the data track", {}, RunMkdir, ""},
      {"rm",
       "FILE.cdx (TREE-PATH | --track N)",
       "delete a file or folder of the data track, or a track",
       {{"--track", "N", "delete track N (1-based) of the session"}},
       RunRm,
       "Asks \"Confirm Delete\" as the GUI does; --yes answers it."},
      {"rename",
       "FILE.cdx TREE-PATH NEW-NAME",
       "rename a file or folder of the data track",
       {},
       RunRename,
       ""},
      {"target-size",
       "FILE.cdx [--minutes 74|63|80 | --blocks N | --from-disc]",
       "show or set the capacity the layout is planned against (Target CD-R Size)",
       {{"--minutes", "N", "a new 74-, 63- or 80-minute CD-R"},
        {"--blocks", "N", "any capacity in 2048-byte blocks"},
        {"--from-disc", "", "measure the disc in the recorder"}},
       RunTargetSize,
       ""},
  };
}

}  // namespace dwcli
