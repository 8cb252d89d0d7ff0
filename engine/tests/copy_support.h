// Helpers of the copy, verification and session-loading tests: written CD-R media pressed
// straight into the emulated recorder (data tracks from ISO images or made-up blocks, audio
// tracks from sample functions, one or more sessions), a message pump that can stop a long
// operation, and outside tools that make ISO images.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dwhost/pump.h"
#include "dwtesting/run_command.h"
#include "recording_support.h"

namespace copytest {

// One track to press: its mode and the user data of each block in the track's block size.
struct PressTrack {
  dwemu::TrackMode mode = dwemu::TrackMode::Mode1;
  std::uint32_t length = 300;
  std::function<void(std::uint32_t index, std::uint8_t* out)> block = nullptr;  // null: zero blocks
  bool newSession = false;  // the track opens a new session (the first track always does)
  std::uint32_t runOut = 2;
};

// The block of an ISO image file at index (zeros past its end).
inline std::function<void(std::uint32_t, std::uint8_t*)> IsoBlocks(const std::string& isoPath,
                                                                   std::size_t subheader = 0) {
  const std::string bytes = dwtesting::ReadFile(isoPath);
  return [bytes, subheader](std::uint32_t index, std::uint8_t* out) {
    if (subheader != 0) {
      const std::uint8_t sub[8] = {0, 0, 0x08, 0, 0, 0, 0x08, 0};  // Form 1 data
      std::memcpy(out, sub, 8);
    }
    const std::size_t at = std::size_t{index} * 2048;
    if (at < bytes.size())
      std::memcpy(out + subheader, bytes.data() + at,
                  std::min<std::size_t>(2048, bytes.size() - at));
  };
}

inline std::uint32_t IsoBlockCount(const std::string& isoPath) {
  struct stat st {};
  if (::stat(isoPath.c_str(), &st) != 0) return 0;
  return static_cast<std::uint32_t>((st.st_size + 2047) / 2048);
}

// Positions of a track-at-once recording: the first track at block 0; a track that opens a new
// session after the previous session's lead-out and the new session's lead-in.
inline dwemu::MediumInfo PlanMedium(const std::vector<PressTrack>& tracks, bool finalized = false) {
  dwemu::MediumInfo info;
  info.kind = dwemu::MediumKind::Recordable;
  std::int32_t next = dwemu::kFirstPregapLba;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const PressTrack& p = tracks[i];
    if (i == 0 || p.newSession) {
      if (!info.sessions.empty()) {
        dwemu::SessionRecord& last = info.sessions.back();
        last.leadOutStart = next;
        last.leadOutLength =
            info.sessions.size() == 1 ? dwemu::kFirstLeadOutBlocks : dwemu::kNextLeadOutBlocks;
        next += static_cast<std::int32_t>(last.leadOutLength);
      }
      dwemu::SessionRecord s;
      s.number = static_cast<int>(info.sessions.size()) + 1;
      s.firstTrack = static_cast<int>(i) + 1;
      if (s.number > 1) {
        s.leadInStart = next;
        next += dwemu::kLeadInBlocks;
      }
      info.sessions.push_back(s);
    }
    dwemu::TrackRecord t;
    t.number = static_cast<int>(i) + 1;
    t.session = static_cast<int>(info.sessions.size());
    t.mode = p.mode;
    t.blockSize = dwemu::UserBlockSize(p.mode);
    t.pregapStart = next;
    t.start = next + dwemu::kPregapBlocks;
    t.dataStart = t.start;
    t.length = p.length;
    t.runOut = p.runOut;
    t.copyPermitted = true;
    info.tracks.push_back(t);
    info.sessions.back().lastTrack = t.number;
    info.pma.push_back(
        {t.number, t.Control(), t.start, t.start + static_cast<std::int32_t>(t.length)});
    next = t.End();
  }
  dwemu::SessionRecord& last = info.sessions.back();
  last.leadOutStart = next;
  last.leadOutLength =
      info.sessions.size() == 1 ? dwemu::kFirstLeadOutBlocks : dwemu::kNextLeadOutBlocks;
  info.finalized = finalized;
  return info;
}

// Start block of track n (1-based) of a plan.
inline std::uint32_t TrackStart(const dwemu::MediumInfo& info, int n) {
  return static_cast<std::uint32_t>(info.tracks[static_cast<std::size_t>(n - 1)].start);
}

class DiscTest : public rectest::RecordingTest {
 protected:
  void TearDown() override {
    dwhost::InstallMessagePump(nullptr);
    dwhost::ClearQuit();
    rectest::RecordingTest::TearDown();
  }

  // Presses a written CD-R with the tracks and puts it into the recorder.
  dwemu::MediumInfo Press(const std::vector<PressTrack>& tracks, bool finalized = false) {
    dwemu::MediumInfo info = PlanMedium(tracks, finalized);
    const std::string dir = dir_.Path("pressed" + std::to_string(++pressed_));
    auto source = [&](const dwemu::TrackRecord& t, std::uint32_t index, std::uint8_t* out) {
      const PressTrack& p = tracks[static_cast<std::size_t>(t.number - 1)];
      if (p.block) p.block(index, out);
      return true;
    };
    std::string error;
    EXPECT_NE(dwemu::Medium::CreatePressed(dir, info, source, &error), nullptr) << error;
    EXPECT_TRUE(dwemu::InsertMedium(*device_, dir));
    mediumDir_ = dir;
    vcdrTestUnitReady();
    return info;
  }

  // Runs an outside tool; fails the test when it does not succeed.
  void Run(const std::vector<std::string>& argv) {
    const dwtesting::CommandResult r = dwtesting::RunCommand(argv);
    ASSERT_EQ(r.exitCode, 0) << argv[0] << ": " << r.err;
  }

  int pressed_ = 0;
};

// A message pump that runs an action at its n-th call (1-based): switching background mode
// off, or asking the application to quit.
class ActionPump : public dwhost::MessagePump {
 public:
  ActionPump(int at, std::function<void()> action) : m_at(at), m_action(std::move(action)) {}
  bool PumpPending() override {
    if (++m_calls == m_at) m_action();
    return true;
  }
  int Calls() const { return m_calls; }

 private:
  int m_at;
  std::function<void()> m_action;
  int m_calls = 0;
};

}  // namespace copytest
