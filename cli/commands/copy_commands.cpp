// copy and load-session: a track of the disc to a file (the Read CD-R dialog's Copy, the form
// chosen by the file's extension), and the last session's directory into a new layout (its
// Load button, then the main window's load).
#include <optional>
#include <string>
#include <vector>

#include "app/disc_reader.h"
#include "app/drive_session.h"
#include "app/layout_file.h"
#include "app/standard_output.h"
#include "app/texts.h"
#include "commands/commands.h"
#include "dwjobs/disc_jobs.h"
#include "dwlayout.h"
#include "output/json_documents.h"
#include "terminal/console.h"
#include "terminal/interrupt.h"
#include "terminal/progress.h"

namespace dwcli {
namespace {

// Arguments and the output name are checked before the drive is touched. The track is then looked
// up in the disc report, copied to a file, and that file is passed on if standard output was asked
// for.
int RunCopy(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "TRACK");
  if (!args.Has("-o"))
    throw UsageError(
        "name the output file with -o OUT (.iso, .bin or .wav; - for standard output)");
  // Text without digits converts to 0, so the range test refuses "abc" along with 0 and 100.
  const long number = std::strtol(args.operands[0].c_str(), nullptr, 10);
  if (number < 1 || number > 99) throw UsageError("TRACK is a track number from 1 to 99");
  const bool toStandardOutput = IsStandardOutput(args.Value("-o"));
  if (toStandardOutput && args.Has("--json"))
    throw UsageError("-o - sends the track to standard output: no room for --json there");
  // For standard output the name stays empty here. It is filled in once the track's kind is known,
  // because that decides the extension.
  std::string output = toStandardOutput ? "" : AbsolutePath(args.Value("-o"));
  // An existing file is refused before the drive is prepared, so the user does not wait for the
  // disc only to be turned down.
  if (!toStandardOutput)
    if (int refused = RefuseExistingOutput(output)) return refused;
  DriveSession drive;
  if (int failed = PrepareDrive(context, drive)) return failed;
  const DiscReport report = ReadDisc();
  // The pointer comes from the report, so the report must stay in scope until the last use of the
  // track in the JSON document below.
  const DiscTrack* track = report.Track(static_cast<int>(number));
  if (!track) return Failure("the disc has no track " + args.operands[0], 1);
  // Standard output gets the track in its own form: a data track as an image, audio as WAV.
  std::optional<StandardOutputFile> streamed;
  if (toStandardOutput) {
    // The name given here matters for its extension: CopyFormFor and CopyTrack are later handed
    // this path and choose the form of the copy from it.
    streamed.emplace(track->IsAudio() ? "track.wav" : "track.iso");
    // An empty path means that the intermediate file could not be made; the reason is in error().
    if (streamed->path().empty()) return Failure(streamed->error());
    output = streamed->path();
  }

  Console::Get().Line(text::kCopyingTrack);
  std::uint32_t error = 0;
  int result;
  TerminalProgress progress("copying");
  {
    ScopedInterruptMode cancellable(InterruptMode::CancelsWork);
    // The form is needed here for its block size, so that the bar counts the bytes really copied.
    // A track of 300 blocks is 614,400 bytes at 2048 a block and 705,600 at 2352.
    const dwjobs::CopyForm form = dwjobs::CopyFormFor(*track, output);
    progress.SetWorkBytes(static_cast<std::uint64_t>(track->length) * form.blockSize);
    result = dwjobs::CopyTrack(*track, output, nullptr, &progress, &error);
  }
  progress.Finish();
  // The file is sent only after a complete copy and with no terminating signal noted, so a
  // cancelled or failed copy puts no partial track on standard output. The tests run left to
  // right, and Send must stay last.
  if (TerminatingSignal() == 0 && result == 0 && streamed && !streamed->Send())
    return Failure(streamed->error());
  const std::string status = dwjobs::CopyResultText(result, error);
  // The document is printed before the result is tested, so a failed copy still yields JSON with
  // its code and text, and the exit status then reports the failure as well.
  if (args.Has("--json")) {
    Json document = JsonDocument("copy");
    document.Set("track", track->number);
    document.Set("output", output);
    document.Set("blocks", track->length);
    document.Set("result", JobResult(result, status));
    PrintJson(document);
  }
  if (result != 0) return Failure(status, result);
  // Standard output already carries the track's bytes here, so the status goes out through Line
  // instead of Out, with "-" in place of the intermediate file's path.
  if (streamed)
    Console::Get().Line(status + ": -");
  else if (!args.Has("--json"))
    Console::Get().Out(status + ": " + output);
  return kExitOk;
}

// The disc is examined completely before the engine's layout is replaced, and the file is written
// only after the session has loaded.
int RunLoadSession(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "FILE.cdx");
  const std::string file = args.operands[0];
  if (!HasCdxExtension(file)) return Failure(text::kNotIndexFileSave);
  DriveSession drive;
  if (int failed = PrepareDrive(context, drive)) return failed;
  const DiscReport report = ReadDisc();
  // Without a full track list neither the default track nor a given number can be judged, so a
  // read error ends the command here.
  if (report.readError) return Failure(text::kFailReadTrackInfo, 199);
  // The dialog offers Load for a Mode 1 data track of an appendable disc; the default is the
  // last such track, the data track of the last session.
  int number = static_cast<int>(args.Number("--track", 0, 1, 99));
  // The option accepts 1 to 99, which leaves 0 free to mean that no track was named.
  if (number == 0) {
    // The loop does not stop at the first match, so a later track replaces an earlier one: with
    // Mode 1 tracks 1 and 3 around an audio track 2, the number ends as 3.
    for (const DiscTrack& track : report.trackList)
      if (track.mode == 1) number = track.number;
    if (number == 0) return Failure("the disc has no Mode 1 data track to load", 1);
  }
  const DiscTrack* track = report.Track(number);
  if (!track) return Failure("the disc has no track " + std::to_string(number), 1);
  // This can refuse only a number given by the user, since the default was picked for its mode.
  if (track->mode != 1)
    return Failure("track " + std::to_string(number) + " is not a Mode 1 data track", 1);
  if (!report.appendable) return Failure(text::kNotWritable, 109);

  // From here on the engine's previous layout is gone, which is why all the refusals that depend
  // on the disc stand above. The session is loaded into the new, empty layout.
  zezNew(DM_CDROM, 1);
  TerminalStatus status;
  int result;
  {
    ScopedInterruptMode cancellable(InterruptMode::CancelsWork);
    result = vfsLoadTrack(TreeTrackIndex(), static_cast<unsigned char>(number), &status);
  }
  // A failed or cancelled load returns before the save, so a half-loaded layout is never written
  // to the user's file.
  if (result != ZEZ_OK) return Failure(dwjobs::LoadSessionFailureText(result), result);
  if (int failed = SaveLayoutFile(file)) return failed;
  Console::Get().Out(file + ": session of track " + std::to_string(number) + " loaded; " +
                     DiscKindText());
  Console::Get().Out(SpaceText(nullptr));
  return kExitOk;
}

}  // namespace

std::vector<CommandInfo> CopyCommands() {
  return {
      {"copy",
       "TRACK -o OUT|- [--json]",
       "copy a track of the disc to a file: .iso image, .bin raw, .wav audio",
       {{"-o", "OUT",
         "the file to write; its extension chooses the form; - writes a data track as an image, "
         "an audio track as WAV, to standard output"},
        kJsonOption},
       RunCopy,
       "A data track copied to OUT.iso keeps its own block size (2048 for Mode 1); any other\n"
       "extension gives raw 2352-byte blocks. An audio track becomes a WAV file for .wav, else "
       "raw\n"
       "audio. Ctrl-C cancels the copy."},
      {"load-session",
       "FILE.cdx [--track N]",
       "make a new layout holding the disc's last session, so that a new session extends it",
       {{"--track", "N", "the data track to load (default: the last Mode 1 track)"}},
       RunLoadSession,
       "The layout keeps the loaded session's entries, so recording it later (also from another\n"
       "dwcli run) continues that session. The engine's own memory of the load lasts only until "
       "the\n"
       "layout is replaced: should it ask its last-session question (\"You have not loaded "
       "content\n"
       "of last session\"), --yes answers it:\n"
       "  dwcli --virtual D load-session next.cdx && dwcli add next.cdx new/ &&\n"
       "  dwcli --virtual D --yes burn next.cdx"},
  };
}

}  // namespace dwcli
