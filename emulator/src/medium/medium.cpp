// A medium folder: metadata, per-track data files, and the Orange Book rules of a recording.
#include "dwemu/medium.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dwemu/file_layer.h"
#include "medium/medium_file.h"

namespace dwemu {
namespace {

// Keeps a disc as a folder with one metadata file, one data file per track and an optional lead-in
// text file. A recording runs through BeginTrack, AppendBlocks, CloseTrack and CloseSession, each
// checking the state the one before it left. info_ holds the metadata and fileBlocks_ the stored
// block count of each track, in the same order as info_.tracks, so both must grow and shrink
// together. During a simulation these two take the changes, while reads use the copies put aside
// in realInfo_ and realFileBlocks_, and no file is written.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// A missing file counts as 0 blocks, and a partly written last block is dropped by the division:
// 5000 bytes at 2048 per block give 2.
std::uint64_t FileBlockCount(const std::string& path, std::uint32_t blockSize) {
  const std::optional<std::uint64_t> size = Files().FileSize(path);
  if (!size || blockSize == 0) return 0;
  return *size / blockSize;
}

// The file begins at dataStart, which can lie before start when the pre-gap is stored, and those
// blocks are not part of the length. With dataStart 850, start 1000 and 200 blocks on file, the
// length is 50; with 100 blocks it is 0. The start must not be below dataStart, or the unsigned
// difference would wrap.
std::uint32_t LengthFromFile(const TrackRecord& track, std::uint64_t fileBlocks) {
  const std::uint64_t beforeStart = static_cast<std::uint64_t>(track.start - track.dataStart);
  return fileBlocks > beforeStart ? static_cast<std::uint32_t>(fileBlocks - beforeStart) : 0;
}

constexpr const char* kLeadInTextFile = "cdtext.bin";

void RemoveTrackFiles(const std::string& dir) {
  Files().Remove(dir + "/" + kLeadInTextFile);
  for (const std::string& name : Files().List(dir)) {
    // Matches names of the form TrackFile makes: "track", two characters and ".dat" come to 11.
    // Other files in the folder stay.
    if (name.size() == 11 && name.rfind("track", 0) == 0 && name.substr(7) == ".dat") {
      Files().Remove(dir + "/" + name);
    }
  }
}

}  // namespace

// files_ is indexed by track number, so 100 slots cover tracks 1 to 99 and slot 0 is never used by
// them.
Medium::Medium(std::string dir) : dir_(std::move(dir)), files_(100) {}

Medium::~Medium() { CloseFiles(); }

void Medium::CloseFiles() {
  for (std::unique_ptr<FileHandle>& file : files_) file.reset();
}

std::string Medium::TrackFile(int number) const {
  char name[16];
  std::snprintf(name, sizeof name, "track%02d.dat", number);
  return dir_ + "/" + name;
}

// Opens a track's data file on first use and keeps the handle in files_ until CloseFiles. The
// index refers to the real track list during a simulation, to match ReadUserBlocks.
FileHandle* Medium::FileFor(std::size_t trackIndex, bool forWriting) const {
  const MediumInfo& data = simulating_ ? realInfo_ : info_;
  if (trackIndex >= data.tracks.size()) return nullptr;
  const int number = data.tracks[trackIndex].number;
  if (number < 0 || number >= static_cast<int>(files_.size())) return nullptr;
  if (!files_[number]) {
    const std::string path = TrackFile(number);
    // A read also asks for update access first, because the handle is kept and a later append to
    // the track is given the same one. Read access is the fallback for files that cannot be opened
    // for update.
    files_[number] = Files().Open(path, forWriting ? OpenMode::UpdateOrMake : OpenMode::Update);
    if (!files_[number] && !forWriting) files_[number] = Files().Open(path, OpenMode::Read);
  }
  return files_[number].get();
}

std::unique_ptr<Medium> Medium::Open(const std::string& dir, std::string* error) {
  std::unique_ptr<Medium> medium(new Medium(dir));
  if (!medium->Load(error)) return nullptr;
  return medium;
}

// Parses into a local MediumInfo and moves it to info_ only at the end, so a failed load leaves
// info_ as it was.
bool Medium::Load(std::string* error) {
  std::string text;
  const std::string path = dir_ + "/" + detail::kMediumFileName;
  if (!detail::ReadWholeFile(path, &text)) return Fail(error, "no medium in " + dir_);
  MediumInfo info;
  if (!detail::ParseMediumFile(text, &info, error)) return false;
  fileBlocks_.clear();
  for (std::size_t i = 0; i < info.tracks.size(); ++i) {
    TrackRecord& track = info.tracks[i];
    // Counted for closed tracks too: ReadUserBlocks uses these numbers to stop at what the file
    // really holds.
    const std::uint64_t blocks = FileBlockCount(TrackFile(track.number), track.blockSize);
    if (!track.closed) {
      // An open track is as long as what reached its file: a recording cut short by a killed
      // process leaves exactly the blocks that were written.
      if (i + 1 != info.tracks.size()) return Fail(error, "an open track is not the last track");
      track.length = LengthFromFile(track, blocks);
    }
    fileBlocks_.push_back(blocks);
  }
  info_ = std::move(info);
  return true;
}

// Does nothing and reports success during a simulation, which lets the recording methods call it
// without asking which mode they are in.
bool Medium::Save(std::string* error) const {
  if (simulating_) return true;
  return detail::ReplaceFileAtomically(dir_ + "/" + detail::kMediumFileName,
                                       detail::FormatMediumFile(info_), error);
}

std::unique_ptr<Medium> Medium::CreateBlank(const std::string& dir, std::uint32_t capacityBlocks,
                                            DiscSize size, std::string* error, bool rewritable) {
  // The upper bound is the same as the one ParseMediumFile puts on the capacity, so a folder made
  // here can be loaded again.
  if (capacityBlocks < 300 || capacityBlocks > 1000000) {
    Fail(error, "capacity out of range");
    return nullptr;
  }
  if (!Files().MakeDirectories(dir)) {
    Fail(error, "cannot create " + dir);
    return nullptr;
  }
  // Data files of an earlier medium in this folder must go, or their blocks could be taken for
  // those of the new one.
  RemoveTrackFiles(dir);
  std::unique_ptr<Medium> medium(new Medium(dir));
  medium->info_.kind = MediumKind::Recordable;
  medium->info_.size = size;
  medium->info_.capacityBlocks = capacityBlocks;
  medium->info_.rewritable = rewritable;
  if (!medium->Save(error)) return nullptr;
  return medium;
}

// Checks the layout, pulls every block from the source into the data files and saves the metadata
// last. A block the source cannot supply ends the whole creation.
std::unique_ptr<Medium> Medium::CreatePressed(const std::string& dir, const MediumInfo& info,
                                              const BlockSource& source, std::string* error) {
  if (info.tracks.empty() || info.sessions.empty()) {
    Fail(error, "a pressed medium needs sessions and tracks");
    return nullptr;
  }
  int previous = 0;
  for (const TrackRecord& t : info.tracks) {
    // Track numbers must rise and stay within 99, which also keeps them valid as indexes into
    // files_. The order pregapStart, dataStart, start is what the unsigned block counts below rely
    // on.
    if (t.number <= previous || t.number > 99 || t.session < 1 ||
        t.session > static_cast<int>(info.sessions.size()) || t.pregapStart > t.dataStart ||
        t.dataStart > t.start || t.blockSize != UserBlockSize(t.mode)) {
      Fail(error, "track " + std::to_string(t.number) + " is not well formed");
      return nullptr;
    }
    previous = t.number;
  }
  if (!Files().MakeDirectories(dir)) {
    Fail(error, "cannot create " + dir);
    return nullptr;
  }
  RemoveTrackFiles(dir);
  std::unique_ptr<Medium> medium(new Medium(dir));
  medium->info_ = info;
  // A pressed disc takes no more data, so the closed flags are set here whatever the caller
  // passed.
  for (TrackRecord& t : medium->info_.tracks) t.closed = true;
  for (SessionRecord& s : medium->info_.sessions) s.closed = true;
  // Blocks go to the data file a run at a time.
  constexpr std::uint64_t kRunBlocks = 64;
  std::vector<std::uint8_t> run;
  for (std::size_t i = 0; i < medium->info_.tracks.size(); ++i) {
    const TrackRecord& t = medium->info_.tracks[i];
    // Stored blocks run from dataStart, so a stored pre-gap is included, and the index given to
    // the source counts from there too.
    const std::uint64_t count = static_cast<std::uint64_t>(t.start - t.dataStart) + t.length;
    // Sized for the largest run this track needs; the minimum of 1 keeps the buffer from being
    // empty for a track without blocks.
    run.resize(std::min(kRunBlocks, std::max<std::uint64_t>(count, 1)) * t.blockSize);
    std::string reason;
    FileHandle* file = (medium->files_[t.number] =
                            Files().Open(medium->TrackFile(t.number), OpenMode::Replace, &reason))
                           .get();
    if (!file) {
      Fail(error, "cannot create " + medium->TrackFile(t.number) + ": " + reason);
      return nullptr;
    }
    for (std::uint64_t first = 0; first < count; first += kRunBlocks) {
      // The last run may be shorter: 150 blocks go out as 64, 64 and 22.
      const std::uint64_t blocks = std::min(kRunBlocks, count - first);
      // The buffer is reused, so it is cleared for each run; bytes the source leaves alone are
      // then zeros and not data from the run before.
      std::fill_n(run.begin(), blocks * t.blockSize, 0);
      for (std::uint64_t b = first; b < first + blocks; ++b) {
        if (!source(t, static_cast<std::uint32_t>(b), run.data() + (b - first) * t.blockSize)) {
          Fail(error,
               "no data for block " + std::to_string(b) + " of track " + std::to_string(t.number));
          return nullptr;
        }
      }
      if (!file->WriteAt(run.data(), blocks * t.blockSize, first * t.blockSize)) {
        Fail(error, "cannot write " + medium->TrackFile(t.number) + ": " + std::strerror(errno));
        return nullptr;
      }
    }
    medium->fileBlocks_.push_back(count);
  }
  if (!medium->Save(error)) return nullptr;
  return medium;
}

std::uint64_t Medium::WrittenBlocks() const {
  std::uint64_t total = 0;
  // Counts the real blocks during a simulation, as nothing simulated has reached a file.
  for (std::uint64_t blocks : simulating_ ? realFileBlocks_ : fileBlocks_) total += blocks;
  return total;
}

bool Medium::ReadUserBlock(std::int32_t lba, std::uint8_t* out, std::size_t size) const {
  return ReadUserBlocks(lba, 1, out, size) == 1;
}

// Reads from the one track that contains lba and returns how many blocks were delivered, which may
// be fewer than count. A run does not cross into the next track; the caller asks again from there.
// An address outside the tracks, or a size other than the track's block size, gives 0.
std::uint32_t Medium::ReadUserBlocks(std::int32_t lba, std::uint32_t count, std::uint8_t* out,
                                     std::size_t size) const {
  const MediumInfo& data = simulating_ ? realInfo_ : info_;
  const std::vector<std::uint64_t>& blocks = simulating_ ? realFileBlocks_ : fileBlocks_;
  for (std::size_t i = 0; i < data.tracks.size(); ++i) {
    const TrackRecord& t = data.tracks[i];
    if (lba < t.pregapStart || lba >= t.End()) continue;
    if (size != t.blockSize) return 0;
    // A pre-gap without stored data reads as zeros.
    std::uint32_t done = 0;
    for (; done < count && lba + static_cast<std::int64_t>(done) < t.dataStart; ++done)
      std::memset(out + std::size_t{done} * size, 0, size);
    if (done == count) return done;
    // When lba lies before dataStart the cast wraps around, and adding done brings it back.
    // Reading from -2 with dataStart 0 leaves done at 2, so the index is 0.
    const std::uint64_t index = static_cast<std::uint64_t>(lba - t.dataStart) + done;
    // Neither more than the file held when it was counted nor more than the metadata allows for
    // the track.
    const std::uint64_t held = std::min<std::uint64_t>(
        blocks[i], static_cast<std::uint64_t>(t.start - t.dataStart) + t.length);
    if (index >= held) return done;
    const auto stored =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(count - done, held - index));
    FileHandle* file = FileFor(i, false);
    if (!file) return done;
    if (file->ReadAt(out + std::size_t{done} * size, std::size_t{stored} * size, index * size))
      return done + stored;
    // A data file shorter than noted: the blocks that are there still read, one by one.
    for (std::uint32_t k = 0; k < stored; ++k, ++done) {
      // index stays fixed while k moves through the file and done through the output. On the first
      // block that cannot be read, done is the number delivered so far.
      if (!file->ReadAt(out + std::size_t{done} * size, size, (index + k) * size)) break;
    }
    return done;
  }
  return 0;
}

// Only the last track can be open; Load refuses a medium where an earlier one is.
const TrackRecord* Medium::OpenTrack() const {
  if (info_.tracks.empty() || info_.tracks.back().closed) return nullptr;
  return &info_.tracks.back();
}

bool Medium::HasOpenTrack() const { return OpenTrack() != nullptr; }

int Medium::NextTrackNumber() const {
  return info_.tracks.empty() ? 1 : info_.tracks.back().number + 1;
}

// With an open track the next address follows its stored blocks: dataStart 1000 and 40 blocks give
// 1040. After a closed session it lies past that session's lead-out and room for a new lead-in. In
// an open session it is the end of the last track.
std::int32_t Medium::NextWritableAddress() const {
  if (const TrackRecord* open = OpenTrack()) {
    return open->dataStart + static_cast<std::int32_t>(fileBlocks_.back());
  }
  if (info_.sessions.empty()) return kFirstPregapLba;
  const SessionRecord& last = info_.sessions.back();
  if (last.closed) {
    return last.leadOutStart + static_cast<std::int32_t>(last.leadOutLength) + kLeadInBlocks;
  }
  if (!info_.tracks.empty()) return info_.tracks.back().End();
  return kFirstPregapLba;
}

std::uint32_t Medium::RemainingBlocks() const {
  if (info_.kind != MediumKind::Recordable || info_.finalized) return 0;
  // Worked out in 64 bits and signed, so an address already past the limit gives 0 and not a huge
  // count.
  const std::int64_t left = static_cast<std::int64_t>(info_.LeadOutLimit()) - NextWritableAddress();
  return left > 0 ? static_cast<std::uint32_t>(left) : 0;
}

bool Medium::Appendable() const {
  if (info_.kind != MediumKind::Recordable || info_.finalized) return false;
  if (!HasOpenTrack() && NextTrackNumber() > 99) return false;
  // An open track needs room for one more block. A new track needs its pre-gap as well, plus at
  // least one block after it.
  return NextWritableAddress() + (HasOpenTrack() ? 0 : kPregapBlocks) < info_.LeadOutLimit();
}

// Adds an open track at the end of the disc, and a new session first if there is none open.
// Number, session, block size, length and run-out are set here whatever the caller passed; mode
// and flags are kept.
bool Medium::BeginTrack(TrackRecord track, bool keepPositions, std::string* error) {
  if (HasOpenTrack()) return Fail(error, "a track is open");
  if (!Appendable()) return Fail(error, "the medium is not appendable");
  // Must be read before a session is added below. With a new open session at the back,
  // NextWritableAddress would return the end of the last track and not the address past the closed
  // session's lead-out.
  const std::int32_t next = NextWritableAddress();
  if (info_.sessions.empty() || info_.sessions.back().closed) {
    SessionRecord session;
    session.number = static_cast<int>(info_.sessions.size()) + 1;
    session.leadInStart = info_.sessions.empty()
                              ? kFirstPregapLba - kLeadInBlocks
                              : info_.sessions.back().leadOutStart +
                                    static_cast<std::int32_t>(info_.sessions.back().leadOutLength);
    info_.sessions.push_back(session);
  }
  SessionRecord& session = info_.sessions.back();
  track.number = NextTrackNumber();
  track.session = session.number;
  track.blockSize = UserBlockSize(track.mode);
  // Without keepPositions the pre-gap is left out of the data file, which then begins at the
  // track's start. With it, the caller may set dataStart below start and deliver the pre-gap
  // through AppendBlocks.
  if (!keepPositions) {
    track.pregapStart = next;
    track.start = next + kPregapBlocks;
    track.dataStart = track.start;
  } else if (track.pregapStart < next || track.dataStart < track.pregapStart ||
             track.start < track.dataStart) {
    return Fail(error, "track positions before the next writable address");
  }
  if (track.start >= info_.LeadOutLimit()) return Fail(error, "no room for another track");
  track.length = 0;
  track.runOut = 0;
  track.closed = false;
  // A firstTrack of 0 marks a session without tracks; CloseSession relies on the same meaning.
  if (session.firstTrack == 0) session.firstTrack = track.number;
  session.lastTrack = track.number;
  info_.tracks.push_back(track);
  fileBlocks_.push_back(0);
  if (!simulating_) {
    // The metadata goes first, then the data file. If the process stops in between, the medium has
    // an open track whose length Load takes from its file.
    if (!Save(error)) return false;
    std::string reason;
    std::unique_ptr<FileHandle> file =
        Files().Open(TrackFile(track.number), OpenMode::Replace, &reason);
    if (!file) return Fail(error, "cannot create " + TrackFile(track.number) + ": " + reason);
    files_[track.number] = std::move(file);
  }
  return true;
}

// The data must hold count blocks of the track's block size, and they go directly after those
// already stored: with 10 blocks of 2048 bytes on file, the write starts at byte 20480. The
// metadata is not saved here, as Load measures an open track from its file.
bool Medium::AppendBlocks(const std::uint8_t* data, std::size_t count, std::string* error) {
  if (!HasOpenTrack()) return Fail(error, "no open track");
  TrackRecord& track = info_.tracks.back();
  if (NextWritableAddress() + static_cast<std::int64_t>(count) > info_.LeadOutLimit()) {
    return Fail(error, "writing beyond the lead-out limit");
  }
  if (!simulating_) {
    FileHandle* file = FileFor(info_.tracks.size() - 1, true);
    if (!file) return Fail(error, "cannot open " + TrackFile(track.number));
    if (!file->WriteAt(data, count * track.blockSize, fileBlocks_.back() * track.blockSize)) {
      return Fail(error, "cannot write " + TrackFile(track.number) + ": " + std::strerror(errno));
    }
  }
  // Moves on only after the write succeeded, so a failed append leaves the next writable address
  // where it was and can be repeated.
  fileBlocks_.back() += count;
  track.length = LengthFromFile(track, fileBlocks_.back());
  return true;
}

// From here on the length comes from the metadata and no longer from the file size, so the Save at
// the end is what fixes it.
bool Medium::CloseTrack(std::uint32_t runOut, std::string* error) {
  if (!HasOpenTrack()) return Fail(error, "no open track");
  TrackRecord& track = info_.tracks.back();
  track.closed = true;
  track.runOut = runOut;
  PmaRecord entry;
  entry.track = track.number;
  entry.control = track.Control();
  entry.start = track.start;
  // The end is the address just after the last block of the track and leaves out the run-out:
  // start 1000 and length 300 give 1300.
  entry.end = track.start + static_cast<std::int32_t>(track.length);
  info_.pma.push_back(entry);
  return Save(error);
}

// Ends the open session with a lead-out behind its last track. Unless finalize is set, BeginTrack
// can add another session later; the first session gets a different lead-out length from the
// following ones.
bool Medium::CloseSession(bool finalize, std::uint8_t discType, std::string* error) {
  if (HasOpenTrack()) return Fail(error, "a track is open");
  if (info_.kind != MediumKind::Recordable || info_.finalized)
    return Fail(error, "the disc is closed");
  if (info_.sessions.empty() || info_.sessions.back().closed ||
      info_.sessions.back().firstTrack == 0) {
    return Fail(error, "no open session");
  }
  SessionRecord& session = info_.sessions.back();
  session.closed = true;
  session.leadOutStart = info_.tracks.back().End();
  session.leadOutLength = session.number == 1 ? kFirstLeadOutBlocks : kNextLeadOutBlocks;
  session.discType = discType;
  info_.finalized = finalize;
  return Save(error);
}

// Closes the disc by its flag alone, without adding a session or lead-out, so the last session
// must be closed already.
bool Medium::Finalize(std::string* error) {
  if (info_.kind != MediumKind::Recordable) return Fail(error, "not a recordable medium");
  if (info_.sessions.empty() || !info_.sessions.back().closed)
    return Fail(error, "no closed session");
  info_.finalized = true;
  return Save(error);
}

bool Medium::SetCatalog(const std::string& catalog, std::string* error) {
  info_.catalog = catalog;
  return Save(error);
}

// The addresses must rise from the track's start and number at most 98, because ParseIndexes
// refuses a medium file with others.
bool Medium::SetIndexes(const std::vector<std::int32_t>& indexes, std::string* error) {
  if (!HasOpenTrack()) return Fail(error, "no open track");
  info_.tracks.back().indexes = indexes;
  return Save(error);
}

// Either empties the disc or takes off its last session. A disc with at most one session is
// emptied in both cases. During a simulation the checks still run but nothing changes.
bool Medium::Blank(bool whole, std::string* error) {
  if (info_.kind != MediumKind::Recordable || !info_.rewritable)
    return Fail(error, "not a rewritable medium");
  if (simulating_) return true;
  // Handles are dropped before their files are removed, so that none in files_ refers to a file
  // that is gone when its track number is used again.
  CloseFiles();
  if (whole || info_.sessions.size() <= 1) {
    RemoveTrackFiles(dir_);
    const MediumInfo blank = info_;
    // Starting from a new MediumInfo clears sessions, tracks, PMA entries and the catalog at once;
    // only the size, capacity and label are carried over.
    info_ = MediumInfo();
    info_.size = blank.size;
    info_.capacityBlocks = blank.capacityBlocks;
    info_.rewritable = true;
    info_.label = blank.label;
    fileBlocks_.clear();
    return Save(error);
  }
  // The last session goes; the one before it is open for another session again.
  const int last = info_.sessions.back().number;
  while (!info_.tracks.empty() && info_.tracks.back().session == last) {
    Files().Remove(TrackFile(info_.tracks.back().number));
    // Runs before the pop below, since the comparison reads the number of the track still at the
    // back.
    info_.pma.erase(
        std::remove_if(info_.pma.begin(), info_.pma.end(),
                       [&](const PmaRecord& p) { return p.track == info_.tracks.back().number; }),
        info_.pma.end());
    info_.tracks.pop_back();
    fileBlocks_.pop_back();
  }
  info_.sessions.pop_back();
  info_.finalized = false;
  return Save(error);
}

bool Medium::BlankLastTrack(std::string* error) {
  if (info_.kind != MediumKind::Recordable || !info_.rewritable)
    return Fail(error, "not a rewritable medium");
  // A medium with tracks has at least one session, so back() is valid once the track list is known
  // not to be empty.
  if (info_.tracks.empty() || info_.sessions.back().closed)
    return Fail(error, "no track in an open session");
  if (simulating_) return true;
  CloseFiles();
  const int number = info_.tracks.back().number;
  Files().Remove(TrackFile(number));
  info_.pma.erase(std::remove_if(info_.pma.begin(), info_.pma.end(),
                                 [&](const PmaRecord& p) { return p.track == number; }),
                  info_.pma.end());
  info_.tracks.pop_back();
  fileBlocks_.pop_back();
  SessionRecord& session = info_.sessions.back();
  // A session of tracks 3 to 5 becomes 3 to 4 when track 5 goes. One that began with the removed
  // track has none left and goes too, so the next BeginTrack makes a new one.
  if (session.firstTrack == number)
    info_.sessions.pop_back();  // the session held only this track
  else
    session.lastTrack = number - 1;
  return Save(error);
}

std::vector<std::uint8_t> Medium::LeadInText() const {
  std::string text;
  if (!detail::ReadWholeFile(dir_ + "/" + kLeadInTextFile, &text)) return {};
  // Cuts the text to whole packs of 18 bytes: 50 bytes keep 36. A missing file gives an empty
  // list.
  text.resize(text.size() / 18 * 18);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// An empty list removes the file, so LeadInText then finds nothing.
bool Medium::SetLeadInText(const std::vector<std::uint8_t>& packs, std::string* error) {
  if (simulating_) return true;
  const std::string path = dir_ + "/" + kLeadInTextFile;
  if (packs.empty()) {
    Files().Remove(path);
    return true;
  }
  return detail::ReplaceFileAtomically(path, std::string(packs.begin(), packs.end()), error);
}

// Copies the real state aside, after which the recording methods work on info_ and fileBlocks_ as
// usual. A second call must not copy again, or simulated tracks would replace the real ones.
void Medium::BeginSimulation() {
  if (simulating_) return;
  realInfo_ = info_;
  realFileBlocks_ = fileBlocks_;
  simulating_ = true;
}

// Puts the real state back and so discards what the simulation recorded. There is nothing to undo
// on disk, as Save and AppendBlocks write no file in between.
void Medium::EndSimulation() {
  if (!simulating_) return;
  info_ = std::move(realInfo_);
  fileBlocks_ = std::move(realFileBlocks_);
  realInfo_ = MediumInfo();
  realFileBlocks_.clear();
  simulating_ = false;
}

}  // namespace dwemu
