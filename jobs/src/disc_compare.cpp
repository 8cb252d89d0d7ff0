// Comparing the disc's last session with the layout (see disc_compare.h).
#include "dwjobs/disc_compare.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dwdrive.h"
#include "dwhost/controls.h"
#include "dwjobs/disc_report.h"
#include "dwjobs/recording_plan.h"
#include "dwjobs/texts.h"
#include "dwlayout.h"

namespace dwjobs {
namespace {

// Checks the recorded tracks of the disc's last session against what the layout would write, and
// words the outcome. CompareDiscWithLayout pairs tracks by position and has zezStreamTrack feed
// each source's blocks to TrackComparison::Take, which reads the same blocks from the disc and
// stops at the first mismatch. All steps share one CompareResult: its outcome stays kEqual until
// something goes wrong, and the track loop runs only while it does. Prepare has to succeed before
// Take, because it sets the block size that Take reads with.
constexpr std::uint32_t kFormlessMode2 = 2336;
constexpr std::uint32_t kAudioBlock = 2352;

// Switches background mode on for the comparison, so that a cancel reaches it.
class BackgroundOn {
 public:
  // The value returned by zezEnableBkground is kept and put back on leaving, so the switch lasts
  // only for this scope.
  BackgroundOn() : previous_(zezEnableBkground(1)) {}
  ~BackgroundOn() { zezEnableBkground(previous_); }

 private:
  int previous_;
};

// Reads one disc track batch by batch as its source's blocks arrive and compares them.
class TrackComparison {
 public:
  TrackComparison(const DiscTrack& disc, std::uint32_t sourceBlockSize, CompareResult& result,
                  CProgressCtrl* progress)
      : disc_(disc), size_(sourceBlockSize), result_(result), progress_(progress) {}

  // Sets the drive's read format for the track; false when the drive refuses it.
  bool Prepare() {
    cdrSetRdSp(2);
    // Mode 2 forms are read formless and compared on their subheader and data, as the copy
    // reads them: not every drive reads the forms on their own.
    std::uint32_t type = disc_.mode, size = size_;
    if (disc_.IsAudio()) {
      size = kAudioBlock;
    } else if (disc_.mode == TM_M2F1 || disc_.mode == TM_M2F2) {
      type = TM_MODE2;
      // Take then steps through the read buffer in 2336-byte blocks but still compares size_ bytes
      // of each.
      size = kFormlessMode2;
    }
    readSize_ = size;
    return cdrSetReadPara(4, type, size) == CDR_OK;
  }

  // The sink of zezStreamTrack: 0 to go on, else why it stopped (the result is filled in).
  int Take(const std::uint8_t* expected, std::uint32_t count) {
    // Asked before each batch, so a cancel takes effect before the next disc read.
    if (const int stop = zezBkgroundRefresh()) {
      result_.outcome = CompareResult::kCancelled;
      result_.result = stop;
      return stop;
    }
    // Tested before reading, so no read runs past the track. With length 100, 96 blocks done and a
    // batch of 8, 104 > 100 reports block 100, the first one the disc lacks.
    if (done_ + count > disc_.length) {
      result_.outcome = CompareResult::kShorter;
      Locate(disc_.length);
      return kStop;
    }
    read_.resize(std::size_t{count} * readSize_);
    const std::uint32_t address = disc_.start + done_;
    const std::uint32_t rc = disc_.IsAudio() ? cdrReadCDDA(address, count, read_.data())
                                             : cdrRead(0, address, count, read_.data());
    if (rc != CDR_OK) {
      result_.outcome = CompareResult::kReadFailed;
      result_.result = static_cast<int>(rc);
      result_.details = GetCDRError();
      // One status covers the whole batch, so the failure is placed at the batch's first block.
      Locate(done_);
      return kStop;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      // The two buffers have different strides when the disc is read formless: block 2 then starts
      // at byte 4672 of read_, but at 2 * size_ in the source data.
      const std::uint8_t* want = expected + std::size_t{i} * size_;
      const std::uint8_t* got = read_.data() + std::size_t{i} * readSize_;
      if (std::memcmp(want, got, size_) == 0) continue;
      // The search needs no bound: memcmp has already found a difference within size_ bytes.
      std::uint32_t byte = 0;
      while (want[byte] == got[byte]) ++byte;
      result_.outcome = CompareResult::kDiffers;
      result_.byte = byte;
      // done_ still excludes this batch. With 32 blocks done and i = 5, the difference is at block
      // 37 of the track.
      Locate(done_ + i);
      return kStop;
    }
    // Counted only once the whole batch has matched, so Done() gives the first block not yet
    // confirmed.
    done_ += count;
    result_.blocks += count;
    if (progress_ != nullptr) progress_->OffsetPos(static_cast<int>(count));
    return 0;
  }

  std::uint32_t Done() const { return done_; }
  // Takes a block relative to the track and derives the disc address from it.
  void Locate(std::uint32_t block) {
    result_.track = disc_.number;
    result_.block = block;
    result_.address = disc_.start + block;
  }

  // The caller tells a stop made here from a source failure by the outcome, not by this value.
  static constexpr int kStop = -1;

 private:
  // Held by reference: the report that owns the track must outlive the comparison.
  const DiscTrack& disc_;
  std::uint32_t size_;
  std::uint32_t readSize_ = 0;
  CompareResult& result_;
  CProgressCtrl* progress_;
  std::uint32_t done_ = 0;
  std::vector<std::uint8_t> read_;
};

}  // namespace

CompareResult CompareDiscWithLayout(CProgressCtrl* progress) {
  CompareResult result;
  // The layout's tracks: one session, indexed from 0.
  std::vector<_zezTrackProp_t> props;
  // The number of tracks gathered so far is the next index to ask for, so the first index that
  // fails ends the list.
  for (_zezTrackProp_t prop{}; zezGetTrackProp(static_cast<int>(props.size()), &prop, 0) == 0;)
    props.push_back(prop);
  const int count = static_cast<int>(props.size());
  result.layoutTracks = count;
  const DiscReport report = ReadDiscReport();
  const DiscSession* last = nullptr;
  // ReadDiscReport lists a blank disc's session without tracks, so last stays null for it.
  for (const DiscSession& session : report.sessionList)
    if (session.count > 0) last = &session;
  if (report.readError || last == nullptr || count == 0) {
    result.outcome = CompareResult::kNoDisc;
    return result;
  }
  // Tracks are paired by position below, which only makes sense when both sides have equally many.
  if (last->count != count) {
    result.outcome = CompareResult::kTracksDiffer;
    result.tracks = last->count;
    return result;
  }

  std::uint64_t total = 0;
  for (const _zezTrackProp_t& prop : props) total += prop.dwLength;
  // On before the bar is set: a front end's bar delivers events, a Cancel among them.
  BackgroundOn background;
  if (progress != nullptr) {
    // The bar takes an int, so larger totals are capped at its highest value.
    progress->SetRange(0, static_cast<int>(std::min<std::uint64_t>(total, 0x7FFFFFFF)));
    progress->SetPos(0);
  }
  // Exits from the loop below use break, not return, so that the unlock after it is always
  // reached.
  cdrLockUnit();
  for (int i = 0; i < count && result.outcome == CompareResult::kEqual; ++i) {
    // Layout track 0 matches the session's first track: in a session starting at track 3, i = 1 is
    // disc track 4.
    const DiscTrack* disc = report.Track(last->firstTrack + i);
    const _zezTrackProp_t& prop = props[static_cast<std::size_t>(i)];
    if (disc == nullptr) {
      result.outcome = CompareResult::kNoDisc;
      break;
    }
    TrackComparison track(*disc, BlockSizeOfTrackMode(prop.bMode), result, progress);
    // Settled before any reading, since audio and data tracks are read by different calls and
    // block sizes.
    if (disc->IsAudio() != (prop.bMode == TM_CDDA)) {
      result.outcome = CompareResult::kKindDiffers;
      track.Locate(0);
      break;
    }
    if (!track.Prepare()) {
      result.outcome = CompareResult::kReadFailed;
      // CompareResultText uses this code to tell a refused read format from a failed read; both
      // share one outcome.
      result.result = ZEZ_COPY_READ_FORMAT_FAILED;
      track.Locate(0);
      break;
    }
    const int rc = zezStreamTrack(i, disc->start, [&](const std::uint8_t* data, std::uint32_t n) {
      return track.Take(data, n);
    });
    // A non-zero code with the outcome still kEqual did not come from Take, so the source side
    // failed.
    if (rc != 0 && result.outcome == CompareResult::kEqual) {
      result.outcome = CompareResult::kSourceFailed;
      result.result = rc;
      track.Locate(track.Done());
    }
    // Counts matched tracks here; for kTracksDiffer the same field holds the session's track
    // count.
    if (result.outcome == CompareResult::kEqual) ++result.tracks;
  }
  cdrUnlockUnit();
  return result;
}

std::string CompareResultText(const CompareResult& r) {
  const std::string track = "track " + std::to_string(r.track);
  const std::string where =
      " at block " + std::to_string(r.block) + " (disc address " + std::to_string(r.address) + ")";
  switch (r.outcome) {
    case CompareResult::kEqual:
      return std::to_string(r.tracks) + (r.tracks == 1 ? " track, " : " tracks, ") +
             std::to_string(r.blocks) + " blocks: the disc holds what the layout records";
    case CompareResult::kDiffers:
      return track + " differs from its source" + where + ", byte " + std::to_string(r.byte);
    case CompareResult::kShorter:
      return track + " on the disc ends before its source" + where;
    case CompareResult::kTracksDiffer:
      return "the disc's last session holds " + std::to_string(r.tracks) +
             " track(s), the layout " + std::to_string(r.layoutTracks);
    case CompareResult::kKindDiffers:
      return track + " is an audio track where the layout has data, or the other way round";
    case CompareResult::kReadFailed:
      if (r.result == ZEZ_COPY_READ_FORMAT_FAILED)
        return std::string(text::kFailSetReadPara) + ": " + track;
      return std::string(text::kFailReadCd) + ": " + track + where + CodeDetail(r.details);
    case CompareResult::kSourceFailed:
      return track + ": its source could not be read as recorded" + where;
    case CompareResult::kNoDisc:
      return "the disc holds no recorded track to compare";
    case CompareResult::kCancelled:
      return text::kCancelled;
  }
  return {};
}

}  // namespace dwjobs
