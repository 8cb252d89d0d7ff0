// Reading the disc's table of contents and track information into one report (see
// disc_report.h).
#include "dwjobs/disc_report.h"

#include <algorithm>

#include "dwdrive.h"
#include "dwhost/controls.h"
#include "dwjobs/position.h"
#include "dwjobs/texts.h"
#include "dwlayout.h"

namespace dwjobs {
namespace {

// Gathers what the drive tells of a disc into one DiscReport and formats it as text.
// ReadDiscReport first gets the kind of medium and its size, then the first track of each session,
// then the tracks, from track information or else from the table of contents. Space, session
// lengths and the CD-Extra test come last because they need the finished lists. If the medium or
// the first track cannot be read, it returns early with readError set; a later track failure sets
// it too but keeps what was gathered. The text functions work from such a report and do not touch
// the drive.
constexpr int kMaxTracks = 99;
// 60 seconds of 75 blocks each.
constexpr std::uint32_t kBlocksPerMinute = 4500;

// Indexed by the disc kind constants, so the order must follow them.
const char* const kKindNames[] = {"Blank Disc", "CD-Digital Audio", "CD-ROM",
                                  "Mixed-Mode", "CD-ROM/XA",        "CD-I",
                                  "Hybrid CD",  "CD-Extra"};
// Indexed by DiscReport::size: 0 and 1 are the 80 mm names, 2 and 3 the 120 mm ones.
const char* const kSizeNames[] = {"63 min. (80 mm)", "74 min. (80 mm)", "63 min. (120 mm)",
                                  "74 min. (120 mm)"};

// The order of the tests matters: the audio kind is looked at before the data kind, so a disc with
// audio kind 1 is mixed whatever its data kind. CD-Extra is not recognised here but at the end of
// ReadDiscReport.
int KindOf(const _cdrMedium_t& medium) {
  if (medium.bDataKind == 0 && medium.bAudioKind == 0) return kBlankDisc;
  if (medium.bAudioKind == 1) return kMixedDisc;
  if (medium.bAudioKind == 2) return kAudioDisc;
  if (medium.bDataKind == 1) return kCdromDisc;
  if (medium.bDataKind == 2) return kXaDisc;
  return kCdiDisc;
}

// The control nibble of a recorded track from its information record.
std::uint8_t ControlOf(const _cdrTrackInfo_t& info) {
  std::uint8_t control = 0;
  // The sense is inverted: the record flags prohibition, the control bit permission.
  if (info.bCopyProhibited == 0) control |= kControlCopyPermitted;
  if (info.bDataMode != TM_CDDA) control |= kControlData;
  // One field holds both properties, so at most one of these two bits is set.
  if (info.bTrackKind == 1) control |= kControlPreEmphasis;
  if (info.bTrackKind == 0xFF) control |= kControlFourChannel;
  return control;
}

bool TrackInformation(int number, _cdrTrackInfo_t* info) {
  *info = {};
  info->bTrack = static_cast<std::uint8_t>(number);
  return cdrGetTrackInformation(info) == CDR_OK;
}

// Leaves the mode off whatever it was before. A caller that needs it on must switch it on after
// ReadDiscReport returns, as CompareDiscWithLayout does.
class BackgroundMode {
 public:
  BackgroundMode() { zezEnableBkground(1); }
  ~BackgroundMode() { zezEnableBkground(0); }
};

}  // namespace

// Searches by track number, not by index, and gives null when the track is not listed. The pointer
// leads into trackList, so it holds only while that list is unchanged.
const DiscTrack* DiscReport::Track(int number) const {
  for (const DiscTrack& track : trackList)
    if (track.number == number) return &track;
  return nullptr;
}

const DiscSession* DiscReport::Session(int number) const {
  for (const DiscSession& session : sessionList)
    if (session.number == number) return &session;
  return nullptr;
}

// tracks is the number of the last track, not a count: with firstTrack 3 and tracks 5 there are 3
// tracks.
int DiscReport::TrackCount() const {
  return tracks >= firstTrack && kind != kBlankDisc ? tracks - firstTrack + 1 : 0;
}

DiscReport ReadDiscReport(CProgressCtrl* progress) {
  DiscReport report;
  BackgroundMode background;
  _cdrMedium_t medium{};
  if (cdrGetMedium(&medium) != CDR_OK) {
    report.readError = true;
    return report;
  }
  report.kind = KindOf(medium);
  report.appendable = medium.bAppendable == 1;
  report.multiSession = medium.bMultiSession == 1;
  const bool blank = report.kind == kBlankDisc;

  std::uint32_t capacity = 0, second = 0;
  cdrGetCapacity(&capacity, &second);
  // The guard keeps a capacity of 0 from wrapping round to a huge number.
  const std::uint32_t c = capacity > 0 ? capacity - 1 : 0;
  // A closed disc reports its recorded length as its capacity, which says nothing of the
  // blank's size: it is shown as the common 74-minute disc.
  const bool closed = !blank && !report.appendable;
  // The limit is 315000 blocks: 283500 is 63 minutes and counts as under 70, 333000 is 74 and does
  // not.
  const bool under70 = !closed && c / kBlocksPerMinute < 70;
  const bool wide = medium.bDiscSize != 0 && medium.bDiscSize != 0xFF;
  report.size = wide ? (under70 ? 2 : 3) : (under70 ? 0 : 1);

  // Sessions in the table of contents and the first track of each; the first track of the
  // session after the last closed one is the table's last track + 1.
  std::uint8_t lastSession = 0, sessionCount = 0, first = 0, start[4] = {};
  bool sessionsRead =
      cdrGetTOCSession(1, &lastSession, &sessionCount, &first, start) == CDR_OK && lastSession > 0;
  std::vector<int> firsts;  // first track of session k at k - 1
  // Without session data the disc is taken as one session beginning at track 1.
  int closedSessions = 1;
  int tocLast = 0;
  if (!sessionsRead) {
    firsts.push_back(1);
  } else {
    closedSessions = std::min<int>(lastSession, kMaxTracks);
    firsts.push_back(first);
    // Session 1 was read above, so the loop starts at 2.
    for (int k = 2; k <= closedSessions; ++k) {
      std::uint8_t a = 0, b = 0, f = 0;
      cdrGetTOCSession(static_cast<std::uint32_t>(k), &a, &b, &f, start);
      firsts.push_back(f);
    }
    std::uint8_t tocFirst = 0, last = 0;
    std::vector<_cdrTocEntry_t> toc(kMaxTracks);
    cdrGetTOC(&tocFirst, &last, toc.data());
    tocLast = last;
    // This extra entry closes the last session and starts a possible open one. Sessions starting
    // at tracks 1 and 4 with last track 6 give 1, 4, 7.
    firsts.push_back(tocLast + 1);
  }
  report.firstTrack = firsts.front();

  zezBkgroundRefresh();
  _cdrTrackInfo_t info{};
  // A pressed CD has no track information; its table of contents gives the same facts.
  std::uint8_t tocFirst = 0, tocLastTrack = 0;
  std::vector<_cdrTocEntry_t> toc(kMaxTracks);
  bool fromToc = false;
  if (!TrackInformation(1, &info)) {
    // The range check matters because tocLastTrack bounds the indexes into toc, which has
    // kMaxTracks entries.
    fromToc = cdrGetTOC(&tocFirst, &tocLastTrack, toc.data()) == CDR_OK && tocLastTrack >= 1 &&
              tocLastTrack <= kMaxTracks;
    if (!fromToc) {
      report.readError = true;
      return report;
    }
    // Puts the count where the track record would have it, so the code below serves both sources.
    info.bTrackCount = tocLastTrack;
  }
  // At least 1, so that a blank disc still passes through the session loop; its count is set back
  // to 0 after it.
  report.tracks = std::max<int>(info.bTrackCount, 1);
  if (progress != nullptr) {
    progress->SetRange(0, report.tracks);
    progress->SetStep(1);
  }
  // A session is open only while tracks are recorded behind the closed sessions' table of
  // contents; the room for another session on an appendable disc is no session.
  const bool openSession = !sessionsRead || (!blank && report.tracks > tocLast);
  report.lastSessionClosed = !openSession;

  // Fills one track from whichever source was chosen. Only the track information path can fail.
  auto readTrack = [&](int i, DiscTrack& track) -> bool {
    track.number = i;
    if (fromToc) {
      _cdrTocEntry_t& entry = toc[static_cast<std::size_t>(i - 1)];
      track.control = entry.bControl & 0x0F;
      // The control bits tell only data from audio, so a data track is entered as Mode 1.
      track.mode = (entry.bControl & kControlData) != 0 ? TM_MODE1 : TM_CDDA;
      track.start = vcdrConvertAddress(entry.bStart);
      // A pressed disc's capacity is its last block: the last track ends one block behind it.
      const std::uint32_t end = i < tocLastTrack
                                    ? vcdrConvertAddress(toc[static_cast<std::size_t>(i)].bStart)
                                    : capacity + 1;
      track.length = end > track.start ? end - track.start : 0;
      return true;
    }
    _cdrTrackInfo_t t{};
    if (i == 1)
      t = info;
    else if (!TrackInformation(i, &t))
      return false;
    // On a CD-I disc the mode is set to 0 whatever the record says.
    track.mode = report.kind == kCdiDisc ? 0 : t.bDataMode;
    track.control = ControlOf(t);
    track.start = vcdrConvertAddress(t.bStart);
    track.length = t.dwLength;
    return true;
  };

  // The extra pass picks up tracks recorded behind the closed sessions. With first tracks 1, 4, 7
  // and 8 tracks, it makes session 3 of tracks 7 and 8; with 6 tracks its last track 6 lies before
  // 7 and the loop ends.
  const int loops = closedSessions + (report.appendable && sessionsRead ? 1 : 0);
  for (int k = 1; k <= loops && k <= kMaxTracks; ++k) {
    DiscSession session;
    session.number = k;
    session.firstTrack =
        k - 1 < static_cast<int>(firsts.size()) ? firsts[k - 1] : report.tracks + 1;
    int last = k < loops && k < static_cast<int>(firsts.size()) ? firsts[k] - 1 : report.tracks;
    // On a disc that is not appendable, a session keeps at least its first track.
    if (!report.appendable) last = std::max(last, session.firstTrack);
    if (last < session.firstTrack) break;
    if (blank) {
      report.sessionList.push_back(session);
      continue;
    }
    // Set before the tracks are read, so after a read error the count may exceed the tracks
    // listed.
    session.count = last - session.firstTrack + 1;
    for (int i = session.firstTrack; i <= last && i <= kMaxTracks; ++i) {
      zezBkgroundRefresh();
      DiscTrack track;
      if (!readTrack(i, track)) {
        report.readError = true;
        // Leaves only this session's track loop; the session itself is still added.
        break;
      }
      report.trackList.push_back(track);
      if (progress != nullptr) progress->StepIt();
    }
    report.sessionList.push_back(session);
  }
  if (blank) report.tracks = 0;
  report.sessions = static_cast<int>(report.sessionList.size());

  // Used and free space and the session lengths.
  auto startOf = [&](int track) {
    const DiscTrack* t = report.Track(track);
    return t != nullptr ? t->start : 0u;
  };
  // Done after the loop because the starts are looked up in the finished track list; a track that
  // is missing there gives 0.
  for (DiscSession& s : report.sessionList)
    if (s.count > 0) s.start = startOf(s.firstTrack);
  const std::uint32_t lastEnd = report.trackList.empty() ? 0 : report.trackList.back().End();
  if (closedSessions <= 1 && sessionCount != 2) {
    if (blank) {
      report.used = 0;
      report.freeBlocks = c;
    } else if (report.appendable) {
      report.used = lastEnd;
      // With c at 333000 and the last track ending at 100000, 233000 blocks are free. The test
      // avoids an unsigned wrap when the tracks reach past c.
      report.freeBlocks = c > report.used ? c - report.used : 0;
    } else {
      // A pressed disc's last track runs one block past its capacity report.
      report.used = std::max(c, lastEnd);
      report.freeBlocks = 0;
    }
  } else {
    std::uint8_t address[4] = {};
    // If the drive gives no writable address, the disc counts as full: used becomes c and free
    // space 0.
    std::uint32_t next = c;
    if (report.appendable && cdrGetFirstWritableAddr(0, 0, 1, address) == CDR_OK)
      next = vcdrConvertAddress(address);
    report.used = report.appendable ? next : std::max(c, lastEnd);
    report.freeBlocks = c > report.used ? c - report.used : 0;
  }
  for (std::size_t i = 0; i < report.sessionList.size(); ++i) {
    DiscSession& s = report.sessionList[i];
    if (s.count == 0) continue;
    const bool lastWithTracks =
        i + 1 >= report.sessionList.size() || report.sessionList[i + 1].count == 0;
    // A session runs up to the next one's start, so the gap between them counts as its length.
    // Starts of 0 and 30000 with 50000 used give lengths of 30000 and 20000.
    const std::uint32_t end = lastWithTracks ? report.used : report.sessionList[i + 1].start;
    s.length = end > s.start ? end - s.start : 0;
  }
  // An audio first session followed by a data session is a CD-Extra disc.
  if ((report.sessions == 2 || report.sessions == 3)) {
    const DiscTrack* a = report.Track(report.sessionList[0].firstTrack);
    const DiscTrack* b = report.Track(report.sessionList[1].firstTrack);
    // Replaces the kind found by KindOf. Either track may be null, on a blank disc or after a read
    // error.
    if (a && b && a->IsAudio() && (b->mode == TM_MODE1 || b->mode == TM_M2F1))
      report.kind = kExtraDisc;
  }
  return report;
}

const char* TrackModeName(int mode) {
  static const char* const kNames[] = {"Mode 2", "Mode 1", "Mode 2 Form 1", "Mode 2 Form 2",
                                       "Audio"};
  // The names are indexed by track mode, 0 to 4; other values are shown as unknown.
  return mode >= 0 && mode <= 4 ? kNames[mode] : "Unknown";
}

const char* DiscKindName(int kind) {
  // A kind out of range is shown as a blank disc.
  return kind >= 0 && kind <= kExtraDisc ? kKindNames[kind] : kKindNames[0];
}

const char* DiscSizeName(int size) { return kSizeNames[std::clamp(size, 0, 3)]; }

// Reports TrackCount() and not tracks, which is the last track's number.
std::string DiscText(const DiscReport& r, int form) {
  std::string out =
      Substitute("Type: %1\r\nSize: %2\r\n", DiscKindName(r.kind), DiscSizeName(r.size));
  out += r.multiSession ? "Multi Session CD" : "Single Session CD";
  out += "\r\n";
  out += Substitute("Total Number of Session(s): %1\r\nTotal Number of Track(s): %2\r\n",
                    std::to_string(r.sessions), std::to_string(r.TrackCount()));
  out += Substitute("Used space: %1\r\nFree space: %2\r\n",
                    FormatPosition(form, static_cast<int32_t>(r.used), false, true, false),
                    FormatPosition(form, static_cast<int32_t>(r.freeBlocks), false, true, true));
  out += Substitute("Additional Write? %1\r\nLast Session Closed? %2\r\n",
                    r.appendable ? "Yes" : "No", r.lastSessionClosed ? "Yes" : "No");
  return out;
}

std::string SessionText(const DiscSession& s, int form) {
  return Substitute("Start Address: %1\r\nLength: %2\r\n",
                    FormatPosition(form, static_cast<int32_t>(s.start), false, true, false),
                    FormatPosition(form, static_cast<int32_t>(s.length), false, true, true)) +
         Substitute("Number of Tracks: %1\r\n", std::to_string(s.count));
}

std::string TrackText(const DiscTrack& t, int form) {
  std::string out =
      Substitute("Mode: %1\r\nStart Address: %2\r\n", TrackModeName(t.mode),
                 FormatPosition(form, static_cast<int32_t>(t.start), false, true, false));
  out += Substitute("Length: %1\r\n",
                    FormatPosition(form, static_cast<int32_t>(t.length), false, true, true));
  // The copy and channel lines are given for audio tracks only.
  if (t.IsAudio()) {
    out += t.CopyPermitted() ? "Digital copy permitted\r\n" : "Digital copy prohibited\r\n";
    out += t.FourChannel() ? "Four channel audio\r\n" : "Two channel audio\r\n";
  }
  return out;
}

}  // namespace dwjobs
