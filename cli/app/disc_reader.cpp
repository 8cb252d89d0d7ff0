// Reading the disc's table of contents the way the Read CD-R dialog does.
#include "app/disc_reader.h"

#include <cstdio>
#include <vector>

#include "app/layout_file.h"
#include "app/texts.h"
#include "dwdrive.h"
#include "dwlayout.h"
#include "terminal/console.h"

namespace dwcli {
namespace {

// Asks the drive for its medium, capacity, session and track data and builds one report from the
// answers, which three functions render as text. ReadDisc settles the disc kind first, because it
// decides whether tracks are listed; then it finds where each session begins, fills the track list
// and derives used space, free space and session lengths from it. A disc that gives no track
// information is described from its table of contents. The kind and size numbers in the report are
// indexes into these name tables.
const char* const kKindNames[] = {"Blank Disc", "CD-Digital Audio", "CD-ROM",
                                  "Mixed-Mode", "CD-ROM/XA",        "CD-I",
                                  "Hybrid CD",  "CD-Extra"};
// Indexes 0 and 1 are the small disc, 2 and 3 the large one; the first of each pair is for less
// than 70 minutes.
const char* const kSizeNames[] = {"63 min. (80 mm)", "74 min. (80 mm)", "63 min. (120 mm)",
                                  "74 min. (120 mm)"};

// The number is not the name: 0 is "Mode 2" and 1 is "Mode 1". The mode is unsigned, so the upper
// bound alone guards the index.
const char* TrackModeName(std::uint8_t mode) {
  static const char* const kNames[] = {"Mode 2", "Mode 1", "Mode 2 Form 1", "Mode 2 Form 2",
                                       "Audio"};
  return mode <= 4 ? kNames[mode] : "Unknown";
}

bool TrackInformation(int number, _cdrTrackInfo_t* info) {
  *info = {};
  info->bTrack = static_cast<std::uint8_t>(number);
  return cdrGetTrackInformation(info) == 0;
}

}  // namespace

// Searches by number because a failed read can leave tracks out. The pointer leads into trackList
// and may dangle once that list grows.
const DiscTrack* DiscReport::Track(int number) const {
  for (const DiscTrack& track : trackList)
    if (track.number == number) return &track;
  return nullptr;
}

// Codes other than 0, 100 and 102 are returned with an empty *status, so the caller has to supply
// the words.
int CheckDrive(std::string* status) {
  const int ready = vcdrTestUnitReady();
  switch (ready) {
    case 0:
      *status = text::kDriveReady;
      break;
    case 100:
      *status = text::kDriveNotReady;
      break;
    case 102:
      *status = text::kNoCdInserted;
      break;
    default:
      status->clear();
      break;
  }
  return ready;
}

DiscReport ReadDisc() {
  DiscReport report;
  // Every return after this point needs zezEnableBkground(0) before it, the early ones after a
  // failed read included.
  zezEnableBkground(1);
  _cdrMedium_t medium{};
  if (cdrGetMedium(&medium) != 0) {
    report.readError = true;
    zezEnableBkground(0);
    return report;
  }
  // The order matters: audio kind 1 is tested before the data kind, so a disc with audio kind 1
  // and data kind 1 becomes 3 (Mixed-Mode), not 2 (CD-ROM).
  if (medium.bDataKind == 0 && medium.bAudioKind == 0)
    report.kind = 0;
  else if (medium.bAudioKind == 1)
    report.kind = 3;
  else if (medium.bAudioKind == 2)
    report.kind = 1;
  else if (medium.bDataKind == 1)
    report.kind = 2;
  else if (medium.bDataKind == 2)
    report.kind = 4;
  else
    report.kind = 5;
  report.appendable = medium.bAppendable == 1;
  report.multiSession = medium.bMultiSession == 1;

  std::uint32_t capacity = 0, second = 0;
  cdrGetCapacity(&capacity, &second);
  // The test keeps a capacity of 0 from wrapping round to a huge number.
  const std::uint32_t c = capacity > 0 ? capacity - 1 : 0;
  // 75 blocks a second make 4500 a minute. A capacity of 333000 gives c = 332999 and 73 minutes,
  // so a large disc gets size 3.
  const std::uint32_t minutes = c / 4500;
  if (medium.bDiscSize != 0)
    report.size = minutes < 70 ? 2 : 3;
  else
    report.size = minutes < 70 ? 0 : 1;

  // Sessions and their first tracks.
  std::uint8_t lastSession = 0, sessionCount = 0, firstTrack = 0, start[4] = {};
  std::vector<int> firsts;  // first track of session k at k - 1
  bool sessionsRead = cdrGetTOCSession(1, &lastSession, &sessionCount, &firstTrack, start) == 0;
  if (!sessionsRead) {
    report.sessions = 1;
    report.firstTrack = 1;
    report.openSession = true;
    firsts.push_back(1);
  } else {
    report.sessions = lastSession;
    report.sessionCount = sessionCount;
    report.openSession = lastSession < sessionCount;
    report.firstTrack = firstTrack;
    firsts.push_back(firstTrack);
    for (int k = 2; k <= report.sessions; ++k) {
      std::uint8_t a = 0, b = 0, first = 0, s[4] = {};
      cdrGetTOCSession(static_cast<std::uint32_t>(k), &a, &b, &first, s);
      firsts.push_back(first);
    }
    std::uint8_t tocFirst = 0, tocLast = 0;
    std::vector<_cdrTocEntry_t> toc(99);
    cdrGetTOC(&tocFirst, &tocLast, toc.data());
    // An end mark behind the last session: with sessions starting at tracks 1 and 5 and a last
    // track 8, firsts is 1, 5, 9.
    firsts.push_back(tocLast + 1);
  }

  zezBkgroundRefresh();
  _cdrTrackInfo_t info{};
  // A pressed CD has no track information; its table of contents gives the same facts, so
  // that its tracks can be listed, played and copied too.
  std::uint8_t tocFirst = 0, tocLast = 0;
  std::vector<_cdrTocEntry_t> toc(99);
  bool fromToc = false;
  // Track 1 is the probe, and its answer also carries the track count for the whole disc. The
  // fallback accepts a last track from 1 to 99 only, which fits the 99 entries of toc.
  if (!TrackInformation(1, &info)) {
    fromToc = cdrGetTOC(&tocFirst, &tocLast, toc.data()) == 0 && tocLast >= 1 && tocLast <= 99;
    if (!fromToc) {
      report.readError = true;
      zezEnableBkground(0);
      return report;
    }
    info.bTrackCount = tocLast;
  }
  auto fromTocEntry = [&](int i, DiscTrack& track) {
    _cdrTocEntry_t& entry = toc[static_cast<std::size_t>(i - 1)];
    // Control bit 0x04 tells data from audio but not which data mode, so a data track is entered
    // as Mode 1.
    track.mode = (entry.bControl & 0x04) != 0 ? TM_MODE1 : TM_CDDA;
    track.kind = (entry.bControl & 0x08) != 0 ? 0xFF : 0;
    track.start = vcdrConvertAddress(entry.bStart);
    // A pressed disc's capacity is its last block: the last track ends one block behind it.
    const std::uint32_t end =
        i < tocLast ? vcdrConvertAddress(toc[static_cast<std::size_t>(i)].bStart) : capacity + 1;
    track.length = end > track.start ? end - track.start : 0;
  };
  report.tracks = info.bTrackCount < 1 ? 1 : info.bTrackCount;

  // An appendable disc gets one more round for the session after the last. With firsts 1, 5, 9 and
  // 8 tracks, round 3 runs from track 9 to 8, so it is entered without tracks and ends the loop.
  const int loops = report.sessions + (report.appendable && sessionsRead ? 1 : 0);
  for (int k = 1; k <= loops; ++k) {
    DiscSession session;
    session.number = k;
    session.firstTrack =
        k - 1 < static_cast<int>(firsts.size()) ? firsts[k - 1] : report.tracks + 1;
    int last = k < static_cast<int>(firsts.size()) ? firsts[k] - 1 : report.tracks;
    if (k == loops) last = report.tracks;
    if (!report.appendable && last < session.firstTrack) last = session.firstTrack;
    if (last < session.firstTrack) {
      session.count = 0;
      // The open session after the last track starts where the next track would.
      _cdrTrackInfo_t next{};
      if (report.appendable && TrackInformation(session.firstTrack, &next))
        session.start = vcdrConvertAddress(next.bStart);
      if (report.openSession || report.appendable) report.sessionList.push_back(session);
      break;
    }
    session.count = last - session.firstTrack + 1;
    // A blank disc lists no tracks; its count goes back to 0 because report.tracks is at least 1
    // even then.
    if (report.kind != 0) {
      for (int i = session.firstTrack; i <= last && i < 100; ++i) {
        zezBkgroundRefresh();
        DiscTrack track;
        track.number = i;
        if (fromToc) {
          fromTocEntry(i, track);
          report.trackList.push_back(track);
          continue;
        }
        // Track 1 is already in info. If a later track fails, the tracks read so far stay in the
        // report and readError is set.
        _cdrTrackInfo_t t{};
        if (i == 1)
          t = info;
        else if (!TrackInformation(i, &t)) {
          report.readError = true;
          break;
        }
        track.mode = report.kind == 5 ? 0 : t.bDataMode;
        track.kind = t.bTrackKind;
        track.start = vcdrConvertAddress(t.bStart);
        track.length = t.dwLength;
        report.trackList.push_back(track);
      }
    } else {
      session.count = 0;
    }
    report.sessionList.push_back(session);
  }

  // Space and session lengths.
  auto trackStart = [&](int number) {
    const DiscTrack* t = report.Track(number);
    return t ? t->start : 0u;
  };
  for (DiscSession& s : report.sessionList)
    if (s.count > 0) s.start = trackStart(s.firstTrack);
  if (report.sessions <= 1 && report.sessionCount != 2) {
    if (report.kind == 0) {
      report.used = 0;
      report.freeBlocks = c;
    } else if (report.appendable && !report.trackList.empty()) {
      // A last track at 10000 with 5000 blocks gives 15000 used; with c = 332999 that leaves
      // 317999 free.
      const DiscTrack& lastTrack = report.trackList.back();
      report.used = lastTrack.start + lastTrack.length;
      report.freeBlocks = c > report.used ? c - report.used : 0;
    } else {
      report.used = c;
      report.freeBlocks = 0;
    }
    if (!report.sessionList.empty()) {
      DiscSession& s = report.sessionList.front();
      s.length = report.used > s.start ? report.used - s.start : 0;
    }
  } else {
    std::uint8_t address[4] = {};
    std::uint32_t next = c;
    if (report.appendable && cdrGetFirstWritableAddr(0, 0, 1, address) == 0)
      next = vcdrConvertAddress(address);
    report.used = report.appendable ? next : c;
    report.freeBlocks = c > report.used ? c - report.used : 0;
    for (std::size_t i = 0; i < report.sessionList.size(); ++i) {
      DiscSession& s = report.sessionList[i];
      if (s.count == 0) continue;
      // A session's length reaches to the start of the next, so the gap between them counts with
      // the earlier one: starts 0 and 61400 make the first 61400 long. The last session with
      // tracks ends at the used space.
      const bool lastWithTracks =
          i + 1 >= report.sessionList.size() || report.sessionList[i + 1].count == 0;
      const std::uint32_t end = lastWithTracks ? report.used : report.sessionList[i + 1].start;
      s.length = end > s.start ? end - s.start : 0;
    }
    // Needs the finished track list: audio first in session 1 and data first in session 2 turn the
    // kind found earlier into 7, CD-Extra.
    if ((report.sessions == 2 || report.sessions == 3) && report.sessionList.size() >= 2) {
      const DiscTrack* a = report.Track(report.sessionList[0].firstTrack);
      const DiscTrack* b = report.Track(report.sessionList[1].firstTrack);
      if (a && b && a->IsAudio() && (b->mode == 1 || b->mode == 2)) report.kind = 7;
    }
  }
  zezEnableBkground(0);
  return report;
}

std::string DiscText(const DiscReport& r) {
  // A blank disc counts 0 tracks although r.tracks is at least 1. Otherwise first track 1 and last
  // track 12 give 12.
  const int trackCount = r.tracks >= r.firstTrack && r.kind != 0 ? r.tracks - r.firstTrack + 1 : 0;
  std::string out = Substitute("Type: %1\r\nSize: %2\r\n", kKindNames[r.kind], kSizeNames[r.size]);
  out += r.multiSession ? "Multi Session CD" : "Single Session CD";
  out += "\r\n";
  out += Substitute("Total Number of Session(s): %1\r\nTotal Number of Track(s): %2\r\n",
                    std::to_string(r.sessions), std::to_string(trackCount));
  out +=
      Substitute("Used space: %1\r\nFree space: %2\r\n", FormatPosition(r.used, false, true, false),
                 FormatPosition(r.freeBlocks, false, true, true));
  out += Substitute("Additional Write? %1\r\nLast Session Closed? %2\r\n",
                    r.appendable ? "Yes" : "No", r.openSession ? "No" : "Yes");
  return out;
}

// Addresses pass false as the last argument of FormatPosition and lengths pass true; TrackText
// keeps to the same rule.
std::string SessionText(const DiscSession& s) {
  return Substitute("Start Address: %1\r\nLength: %2\r\n",
                    FormatPosition(s.start, false, true, false),
                    FormatPosition(s.length, false, true, true)) +
         Substitute("Number of Tracks: %1\r\n", std::to_string(s.count));
}

std::string TrackText(const DiscTrack& t) {
  std::string out = Substitute("Mode: %1\r\nStart Address: %2\r\n", TrackModeName(t.mode),
                               FormatPosition(t.start, false, true, false));
  out += Substitute("Length: %1\r\n", FormatPosition(t.length, false, true, true));
  if (t.IsAudio()) {
    // The bits of kind are read for audio tracks only: 0x02 is the copy ban, 0x08 four channels.
    out += (t.kind & 0x02) ? "Digital copy prohibited\r\n" : "Digital copy permitted\r\n";
    out += (t.kind & 0x08) ? "Four channel audio\r\n" : "Two channel audio\r\n";
  }
  return out;
}

}  // namespace dwcli
