// Disc and drive commands: drives (the recorder scan, in the Select CD-R line format, and the
// About CD-R information), info (what the Read CD-R dialog shows), close (Close CD-R), play and
// stop, and blank (Blank CD-RW).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/disc_reader.h"
#include "app/drive_session.h"
#include "app/layout_file.h"
#include "app/texts.h"
#include "commands/commands.h"
#include "dwdrive.h"
#include "dwhost/ui.h"
#include "dwjobs/disc_jobs.h"
#include "dwjobs/recording_plan.h"
#include "dwlayout.h"
#include "output/json_documents.h"
#include "terminal/console.h"

namespace dwcli {
namespace {

// Puts the prefix before every line of the text, once PlainText has been applied: "a\nb" with two
// spaces becomes "  a\n  b".
std::string Indent(const std::string& text, const std::string& by) {
  std::string plain = PlainText(text), out;
  std::size_t pos = 0;
  // The test is <= so that empty text still gives one line, and text ending in a newline gives a
  // last line made of the prefix alone.
  while (pos <= plain.size()) {
    std::size_t end = plain.find('\n', pos);
    if (end == std::string::npos) end = plain.size();
    out += (out.empty() ? "" : "\n") + by + plain.substr(pos, end - pos);
    // Steps over the newline. After the last line this lands one past the size, which ends the
    // loop.
    pos = end + 1;
  }
  return out;
}

// ---- drives ----

std::string Fixed(const char* bytes, std::size_t n) { return std::string(bytes, n); }

// The plain form scans and lists the recorders found; --about opens one recorder and describes it.
// Both put the session's message in the failure text.
int RunDrives(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 0, 0, "nothing");
  DriveSession drive;
  std::string message;
  if (!args.Has("--about")) {
    if (std::uint32_t result = drive.Scan(context.global, &message))
      return Failure(message, static_cast<int>(result));
    if (args.Has("--json")) {
      Json document = JsonDocument("drives");
      // The reference points into the document, so entries added through it are already in place
      // when the document is printed.
      Json& list = document["drives"] = Json::Array();
      for (const _cdrDriveEntry_t& entry : drive.Recorders()) list.Add(DriveEntry(entry));
      PrintJson(document);
      return kExitOk;
    }
    for (const _cdrDriveEntry_t& entry : drive.Recorders()) Console::Get().Out(SelectLine(entry));
    return kExitOk;
  }
  if (std::uint32_t result = drive.Open(context.global, &message))
    return Failure(message, static_cast<int>(result));
  _cdrUnitInfo_t info{};
  // A failed query does not fail the command. The fields taken from the unit information stay
  // empty, while the host, target and LUN are still shown because they come from the session.
  const bool ok = cdrGetUnitInfo(&info) == 0;
  std::string type;
  if (ok) {
    // Types other than 4 and 5 are shown as their number, so 7 prints as "7".
    if (info.bDeviceType == 4)
      type = text::kWormDevice;
    else if (info.bDeviceType == 5)
      type = text::kCdromDevice;
    else
      type = std::to_string(info.bDeviceType);
  }
  const DriveAddress& at = drive.Selected();
  char position[64];
  std::snprintf(position, sizeof position, "%s %d, %s %d, %s %d", text::kHost, at.host,
                text::kTarget, at.target, text::kLun, at.lun);
  // The fields below are read by byte offset, not by member name, so they depend on the exact
  // layout of _cdrUnitInfo_t. Moving a member or adding padding there would shift every one of
  // them.
  const unsigned char* raw = reinterpret_cast<const unsigned char*>(&info);
  std::string driver;
  // Takes the 14 bytes from offset 31 to 44. A byte outside printable ASCII becomes a space
  // instead of being dropped, so the remaining characters keep their columns.
  if (ok)
    for (int i = 31; i < 45; ++i)
      driver += raw[i] >= 0x20 && raw[i] < 0x7F ? static_cast<char>(raw[i]) : ' ';
  // Cuts a field of fixed length, padding included, without looking for a terminator. The fields
  // adjoin: 3 + 8 = 11, 11 + 16 = 27 and 27 + 4 = 31, where the driver text starts. Inside the
  // lambda, at is a byte offset and hides the drive address of the same name.
  const auto field = [&](int at, std::size_t n) {
    return ok ? Fixed(reinterpret_cast<const char*>(raw + at), n) : std::string();
  };
  if (args.Has("--json")) {
    Json document = JsonDocument("drives");
    Json about = Json::Object();
    about.Set("vendor", field(3, 8));
    about.Set("product", field(11, 16));
    about.Set("device_type", type);
    about.Set("revision", field(27, 4));
    about.Set("driver_revision", driver);
    about.Set("host", static_cast<int>(at.host));
    about.Set("target", static_cast<int>(at.target));
    about.Set("lun", static_cast<int>(at.lun));
    document.Set("about", std::move(about));
    PrintJson(document);
    return kExitOk;
  }
  Console& out = Console::Get();
  // The text form cuts its fields at the same offsets as the JSON form above, so a change to one
  // has to be made in the other.
  out.Out(std::string("Vendor ID: ") +
          (ok ? Fixed(reinterpret_cast<const char*>(raw + 3), 8) : ""));
  out.Out(std::string("Product ID: ") +
          (ok ? Fixed(reinterpret_cast<const char*>(raw + 11), 16) : ""));
  out.Out("Device Type: " + type);
  out.Out(std::string("SCSI Revision: ") +
          (ok ? Fixed(reinterpret_cast<const char*>(raw + 27), 4) : ""));
  out.Out("Driver Revision: " + driver);
  out.Out(std::string("SCSI Configuration: ") + position);
  return kExitOk;
}

// ---- info ----

int RunInfo(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 0, 0, "nothing");
  DriveSession drive;
  if (int failed = PrepareDrive(context, drive)) return failed;
  const DiscReport report = ReadDisc();
  if (args.Has("--json")) {
    Json document = JsonDocument("info");
    AddDiscReport(document, report);
    PrintJson(document);
    // The report is printed first even when reading the track information failed, so the caller
    // gets what could be read together with the failing exit status. The text form below does the
    // same.
    if (report.readError) return Failure(text::kFailReadTrackInfo, 199);
    return kExitOk;
  }
  Console& out = Console::Get();
  // Fetched once and passed to the disc, session and track texts alike, so that all positions in
  // one listing are written in the same form.
  const int form = dwjobs::SavedPositionForm();
  out.Out(Indent(dwjobs::DiscText(report, form), ""));
  for (const DiscSession& session : report.sessionList) {
    out.Out("Session " + std::to_string(session.number));
    out.Out(Indent(dwjobs::SessionText(session, form), "  "));
    // Tracks are numbered across the whole disc, not from 1 in each session: a session with first
    // track 3 and a count of 2 covers tracks 3 and 4.
    for (int i = session.firstTrack; i < session.firstTrack + session.count; ++i) {
      const DiscTrack* track = report.Track(i);
      // A number inside the session's range may have no entry in the report; it is passed over and
      // the listing goes on.
      if (!track) continue;
      out.Out("  Track " + std::to_string(i));
      out.Out(Indent(dwjobs::TrackText(*track, form), "    "));
    }
  }
  if (report.readError) return Failure(text::kFailReadTrackInfo, 199);
  return kExitOk;
}

// ---- close ----

int RunClose(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 0, 0, "nothing");
  DriveSession drive;
  if (int failed = PrepareDrive(context, drive, false)) return failed;
  // This is a notice with an OK button only, so its answer is not looked at and the command
  // continues.
  dwhost::MessageBox(text::kCloseNotice, text::kAppName, MB_OK | MB_ICONEXCLAMATION);
  std::string status;
  // The drive's state is only shown here and does not end the command, even with no medium.
  // Whether closing may go ahead is decided by CheckMediumForClosing below.
  const int ready = CheckDrive(&status);
  if (ready == dwjobs::kNoMedium) status = text::kNoCdrMedium;
  if (!status.empty()) Console::Get().Line(status);

  std::string refusal;
  // This check must stay ahead of CloseSession, which changes the disc. A nonzero value is the
  // refusal's code, and its text comes back through the argument.
  if (int refused = dwjobs::CheckMediumForClosing(&refusal)) return Failure(refusal, refused);
  Console::Get().Line(text::kClosingSession);
  std::string closed;
  // The argument selects closing the disc as well as the session. The text is used for either
  // outcome, as the failure message or as the success line.
  const std::uint32_t result = dwjobs::CloseSession(args.Has("--disc"), &closed);
  if (result != 0) return Failure(closed, static_cast<int>(result));
  Console::Get().Out(closed);
  return kExitOk;
}

// ---- blank ----

int RunBlank(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 0, 0, "nothing");
  const bool fast = args.Has("--fast");
  // The two flags are equal when both or neither are given, so this one test refuses both cases.
  // There is no default, because the choice decides how much of the disc is blanked.
  if (fast == args.Has("--all")) throw UsageError("give --fast or --all");
  DriveSession drive;
  if (int failed = PrepareDrive(context, drive)) return failed;
  // The question is asked once the drive is ready and just before the disc is erased. Any answer
  // other than Yes leaves the disc as it was and ends in failure, so a script does not take it for
  // a blanked disc.
  if (dwhost::MessageBox(text::kBlankQuestion, text::kAppName, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return Failure("not blanked");
  Console::Get().Line(text::kBlanking);
  const std::uint32_t result = cdrBlank(fast ? CDR_BLANK_FAST : CDR_BLANK_ALL);
  if (result == CDR_NOT_SUPPORTED)  // model 1 never blanks
    return Failure(text::kBlankNotSupported, static_cast<int>(result));
  if (result == CDR_ILLEGAL_TRACK_MODE)  // a write-once disc
    return Failure(text::kBlankNotRewritable, static_cast<int>(result));
  // The two results above have texts of their own. Any other failure is explained by the library's
  // last error, which is read before another drive call is made.
  if (result != 0)
    return Failure(std::string(text::kBlankFailed) + dwjobs::CodeDetail(GetCDRError()),
                   static_cast<int>(result));
  Console::Get().Out(text::kCompleted);
  return kExitOk;
}

// ---- play / stop ----

int RunPlay(Context& context, const ParsedArgs& args) {
  // The operand is checked before the drive is prepared; whether the track exists and holds audio
  // can be told only from the disc report.
  NeedOperands(args, 1, 1, "TRACK");
  const long number = std::strtol(args.operands[0].c_str(), nullptr, 10);
  if (number < 1 || number > 99) throw UsageError("TRACK is a track number from 1 to 99");
  DriveSession drive;
  if (int failed = PrepareDrive(context, drive)) return failed;
  const DiscReport report = ReadDisc();
  const DiscTrack* track = report.Track(static_cast<int>(number));
  if (!track) return Failure("the disc has no track " + args.operands[0], 1);
  // A data track is refused here, before the recorder is asked to play it.
  if (!track->IsAudio()) return Failure("track " + args.operands[0] + " is not an audio track", 1);
  const std::uint32_t result = dwjobs::PlayTrack(*track);
  if (result != 0) return Failure("the recorder does not play the track", static_cast<int>(result));
  // The command returns while the track is still playing, so the message names the command that
  // ends it.
  Console::Get().Out("playing track " + args.operands[0] + " (dwcli stop ends it)");
  return kExitOk;
}

// Works without a disc report: stopping needs the prepared drive but no track, and success prints
// nothing.
int RunStop(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 0, 0, "nothing");
  DriveSession drive;
  if (int failed = PrepareDrive(context, drive, false)) return failed;
  if (std::uint32_t result = cdrStopUnit(0))
    return Failure("the recorder does not stop", static_cast<int>(result));
  return kExitOk;
}

}  // namespace

// The values of each entry are positional: name, arguments, summary, options, handler, longer
// help. An option has to be listed here as well as read in its handler, under the same spelling.
std::vector<CommandInfo> DiscCommands() {
  return {
      {"drives",
       "[--about] [--json]",
       "list the recorders found (Select CD-R), or describe the chosen one (About CD-R)",
       {{"--about", "", "vendor, product, revision and bus position of the chosen recorder"},
        kJsonOption},
       RunDrives,
       ""},
      {"info",
       "[--json]",
       "what is on the disc: kind, size, sessions, tracks, used and free space (Read CD-R)",
       {kJsonOption},
       RunInfo,
       ""},
      {"close",
       "[--disc]",
       "close the open session, or the session and the disc (Close CD-R)",
       {{"--disc", "", "close the disc too: no further writing"}},
       RunClose,
       ""},
      {"blank",
       "--fast|--all",
       "blank a CD-RW: quickly (the table of contents), or every block (Blank CD-RW)",
       {{"--fast", "", "blank the table of contents and the first track's start"},
        {"--all", "", "blank the whole disc"}},
       RunBlank,
       ""},
      {"play", "TRACK", "play an audio track through the recorder's audio output", {}, RunPlay, ""},
      {"stop", "", "stop playing", {}, RunStop, ""},
  };
}

}  // namespace dwcli
