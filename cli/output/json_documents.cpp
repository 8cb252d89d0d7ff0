// Building the documents of --json (see json_documents.h).
#include "output/json_documents.h"

#include <cstdio>
#include <ctime>

#include "app/arguments.h"
#include "app/drive_session.h"
#include "app/layout_file.h"
#include "dwemu/media.h"
#include "dwemu/medium.h"
#include "terminal/console.h"

namespace dwcli {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to this source.
const OptionSpec kJsonOption{"--json", "", "print the result as JSON (docs/json.md)"};

// These two are set before the caller adds anything, and since members print in the order they
// were set, they stay at the top.
Json JsonDocument(const std::string& command) {
  Json document = Json::Object();
  document.Set("schema_version", kJsonSchemaVersion);
  document.Set("command", command);
  return document;
}

namespace {
// Set by PrintJson and never reset, so it holds for the rest of the run.
bool printed = false;
}

bool JsonPrinted() { return printed; }

void PrintJson(const Json& document) {
  // Set before the write, so a document that standard output refuses still counts as printed; the
  // console records that failure separately.
  printed = true;
  std::string text = document.Text();
  text.pop_back();  // Document adds the line end
  Console::Get().Document(text);
}

void AddDiscReport(Json& document, const dwjobs::DiscReport& report) {
  Json disc = Json::Object();
  disc.Set("kind", dwjobs::DiscKindName(report.kind));
  disc.Set("size", dwjobs::DiscSizeName(report.size));
  disc.Set("blank", report.kind == dwjobs::kBlankDisc);
  disc.Set("multisession", report.multiSession);
  disc.Set("session_count", report.sessions);
  disc.Set("track_count", report.TrackCount());
  disc.Set("first_track", report.firstTrack);
  disc.Set("used_blocks", report.used);
  disc.Set("free_blocks", report.freeBlocks);
  disc.Set("appendable", report.appendable);
  disc.Set("last_session_closed", report.lastSessionClosed);
  disc.Set("read_error", report.readError);
  document.Set("disc", std::move(disc));

  // Both lists are filled in one pass but stay side by side in the document: tracks are not nested
  // in their session, and each names it in its "session" member.
  Json sessions = Json::Array();
  Json tracks = Json::Array();
  for (const dwjobs::DiscSession& session : report.sessionList) {
    Json s = Json::Object();
    s.Set("number", session.number);
    s.Set("first_track", session.firstTrack);
    s.Set("track_count", session.count);
    s.Set("start", session.start);
    s.Set("length", session.length);
    sessions.Add(std::move(s));
    // Track numbers run on from the session's first: firstTrack 3 with count 2 visits tracks 3 and
    // 4.
    for (int i = session.firstTrack; i < session.firstTrack + session.count; ++i) {
      const dwjobs::DiscTrack* track = report.Track(i);
      // A number without a track record is left out, so "tracks" can hold fewer entries than the
      // sessions' track counts add up to.
      if (!track) continue;
      Json t = Json::Object();
      t.Set("number", track->number);
      t.Set("session", session.number);
      t.Set("mode", dwjobs::TrackModeName(track->mode));
      t.Set("audio", track->IsAudio());
      t.Set("start", track->start);
      t.Set("length", track->length);
      t.Set("control", static_cast<int>(track->control));
      t.Set("copy_permitted", track->CopyPermitted());
      t.Set("pre_emphasis", track->PreEmphasis());
      t.Set("four_channel", track->FourChannel());
      tracks.Add(std::move(t));
    }
  }
  document.Set("sessions", std::move(sessions));
  document.Set("tracks", std::move(tracks));
}

Json DriveEntry(const _cdrDriveEntry_t& entry) {
  const std::string line = SelectLine(entry);
  Json drive = Json::Object();
  // The name is what precedes the first " : " in the line. Without that separator find gives npos,
  // and substr then takes the whole line.
  drive.Set("name", line.substr(0, line.find(" : ")));
  // The address is packed one part to a byte from the top: 0x01020300 gives host 1, target 2 and
  // lun 3. The lowest byte is not reported.
  drive.Set("host", static_cast<int>(entry.dwDriveId >> 24 & 0xFF));
  drive.Set("target", static_cast<int>(entry.dwDriveId >> 16 & 0xFF));
  drive.Set("lun", static_cast<int>(entry.dwDriveId >> 8 & 0xFF));
  drive.Set("line", line);
  return drive;
}

// The result has three forms: "medium" is null when the drive is empty, holds just the folder when
// the medium pointer is null, and has all the details otherwise. The written block count is used
// only in the last.
void AddDriveStatus(Json& document, const dwemu::DriveStatus& status,
                    const dwemu::MediumInfo* medium, std::uint64_t writtenBlocks) {
  document.Set("tray_open", status.trayOpen);
  document.Set("removal_prevented", status.removalPrevented);
  if (!status.hasMedium) {
    // An explicit null keeps the key in the document, so a reader can tell an empty drive from a
    // missing member.
    document.Set("medium", nullptr);
    return;
  }
  Json m = Json::Object();
  m.Set("folder", AbsolutePath(status.mediumDir));
  if (medium != nullptr) {
    m.Set("kind", medium->kind == dwemu::MediumKind::Pressed ? "pressed" : "recordable");
    m.Set("rewritable", medium->rewritable);
    m.Set("finalized", medium->finalized);
    m.Set("capacity_blocks", medium->capacityBlocks);
    m.Set("written_blocks", writtenBlocks);
    m.Set("session_count", static_cast<int>(medium->sessions.size()));
    Json tracks = Json::Array();
    for (const dwemu::TrackRecord& track : medium->tracks) {
      Json t = Json::Object();
      t.Set("number", track.number);
      t.Set("audio", track.IsAudio());
      t.Set("start", track.start);
      t.Set("length", track.length);
      t.Set("closed", track.closed);
      tracks.Add(std::move(t));
    }
    m.Set("tracks", std::move(tracks));
  }
  document.Set("medium", std::move(m));
}

// Only code 0 counts as success; the text goes through PlainText, so its line breaks become plain
// newlines and trailing blanks are dropped.
Json JobResult(int code, const std::string& text) {
  Json result = Json::Object();
  result.Set("ok", code == 0);
  result.Set("code", code);
  result.Set("text", PlainText(text));
  return result;
}

Json JsonError(const std::string& message, int code) {
  Json error = Json::Object();
  error.Set("message", PlainText(message));
  // A negative code stands for none and prints as null, while 0 is still printed as a number.
  error.Set("code", code < 0 ? Json() : Json(code));
  return error;
}

Json JsonLocalTime(std::int64_t seconds) {
  if (seconds == -1) return Json();
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // The conversion fails when the year does not fit the tm fields; such a time is reported as
  // null, like an unknown one.
  if (localtime_r(&t, &tm) == nullptr) return Json();
  char text[80];
  // %z gives +0100; the ISO form wants +01:00.
  char zone[8];
  std::strftime(zone, sizeof zone, "%z", &tm);
  // The precisions split the zone around the colon: from "+0100", %.3s takes "+01" and %.2s,
  // starting at offset 3, takes "00". tm counts years from 1900 and months from 0, hence the
  // additions.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%.3s:%.2s", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, zone, zone + 3);
  // The Json constructor for const char* copies the characters into its own string, so nothing
  // refers to the local buffer after the return.
  return text;
}

}  // namespace dwcli
