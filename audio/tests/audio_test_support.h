// Test support of the audio libraries: a bus of emulated recorders and CD-ROM readers in a
// temporary folder, a fixed disk C: there, a manual clock, audio made by the test (pressed CDs,
// written CD-Rs, WAV files), the SCSI trace and the recorded tracks read back from a medium.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dwbridge.h"
#include "dwbridge/hosting.h"
#include "dwemu/media.h"
#include "dwemu/medium.h"
#include "dwhost/clock.h"
#include "dwhost/drive_letters.h"
#include "dwtesting/run_command.h"
#include "dwtesting/temp_dir.h"

namespace audio_test {

using Bytes = std::vector<std::uint8_t>;
// One CD audio block: 588 stereo frames of 4 bytes each, 1/75 of a second.
constexpr std::size_t kBlock = 2352;

// Pseudo-random samples, different for every track and block, so that overlap matching finds
// exactly one place.
inline void NoiseBlock(int track, std::uint32_t index, std::uint8_t* out) {
  // The index is raised by one because track 0, block 0 would otherwise seed the generator with
  // zero, and shifts and XORs of zero stay zero. The same track and index give the same bytes on
  // each run, so a test can rebuild the expected audio.
  std::uint32_t x = 0x9E3779B9u * static_cast<std::uint32_t>(track) + 0x85EBCA6Bu * (index + 1);
  for (std::size_t i = 0; i < kBlock; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out[i] = static_cast<std::uint8_t>(x >> 24);
  }
}

// The expected sample bytes of a whole track, for comparison with what was read or recorded. It
// matches the discs here because their audio comes from the same NoiseBlock, with blocks counted
// from the track's start.
inline Bytes TrackAudio(int track, std::uint32_t blocks) {
  Bytes audio(blocks * kBlock);
  for (std::uint32_t i = 0; i < blocks; ++i) NoiseBlock(track, i, audio.data() + i * kBlock);
  return audio;
}

// A written CD-R (closed when finalized) whose tracks are audio except the data tracks named,
// recorded track-at-once: 150 blocks of pre-gap before each track and 2 blocks of run-out.
inline bool MakeWrittenCdr(const std::string& dir, const std::vector<std::uint32_t>& lengths,
                           bool finalized = true, const std::vector<int>& dataTracks = {}) {
  dwemu::MediumInfo info;
  info.kind = dwemu::MediumKind::Recordable;
  info.capacityBlocks = dwemu::kCapacity74Min;
  std::int32_t position = 0;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    dwemu::TrackRecord t;
    t.number = static_cast<int>(i + 1);
    t.session = 1;
    // The data tracks are given by track number, counted from 1, not by their index in the
    // lengths.
    const bool data = std::find(dataTracks.begin(), dataTracks.end(), t.number) != dataTracks.end();
    t.mode = data ? dwemu::TrackMode::Mode1 : dwemu::TrackMode::Audio;
    t.blockSize = data ? 2048 : 2352;
    // The first track starts at block 0, so its pre-gap lies at -150, in the negative addresses a
    // CD has before its first block.
    t.pregapStart = position - 150;
    t.start = position;
    t.dataStart = position;
    t.length = lengths[i];
    t.runOut = 2;
    t.closed = true;
    t.copyPermitted = true;
    info.tracks.push_back(t);
    dwemu::PmaRecord p;
    p.track = t.number;
    p.control = t.Control();
    p.start = t.start;
    // The recorded end leaves out the run-out blocks; the next track's position is derived from
    // End() instead.
    p.end = t.start + static_cast<std::int32_t>(t.length);
    info.pma.push_back(p);
    position = t.End() + 150;
  }
  dwemu::SessionRecord s;
  s.number = 1;
  s.firstTrack = 1;
  s.lastTrack = static_cast<int>(lengths.size());
  s.closed = finalized;
  // The loop has already added a pre-gap for a track that does not follow. Taking 150 off again
  // puts the lead-out at the end of the last track.
  s.leadOutStart = position - 150;
  s.leadOutLength = dwemu::kFirstLeadOutBlocks;
  info.sessions.push_back(s);
  info.finalized = finalized;
  // Supplies the content while the medium is made: noise for audio, and for data a block filled
  // with the low byte of its index, so block 258 consists of bytes 0x02.
  auto source = [](const dwemu::TrackRecord& track, std::uint32_t index, std::uint8_t* out) {
    if (track.IsAudio())
      NoiseBlock(track.number, index, out);
    else
      std::memset(out, static_cast<int>(index & 0xFF), track.blockSize);
    return true;
  };
  std::string error;
  const bool ok = dwemu::Medium::CreatePressed(dir, info, source, &error) != nullptr;
  // The reason is logged here as a non-fatal failure, since ASSERT macros need a void function.
  // Callers that cannot go on without the disc assert the returned value.
  if (!ok) ADD_FAILURE() << error;
  return ok;
}

// The stored audio of one track of a medium folder.
inline Bytes RecordedTrack(const std::string& mediumDir, int number) {
  // A medium that does not open, a missing track and an unreadable block all give an empty result,
  // so compare with non-empty audio or check the size first.
  auto medium = dwemu::Medium::Open(mediumDir);
  if (!medium) return {};
  const dwemu::TrackRecord* t = medium->Info().FindTrack(number);
  if (!t) return {};
  Bytes audio(static_cast<std::size_t>(t->length) * kBlock);
  for (std::uint32_t i = 0; i < t->length; ++i) {
    if (!medium->ReadUserBlock(t->start + static_cast<std::int32_t>(i), audio.data() + i * kBlock,
                               kBlock)) {
      return {};
    }
  }
  return audio;
}

// -1 tells a folder that cannot be inspected from a medium without tracks, which gives 0.
inline int TrackCount(const std::string& mediumDir) {
  dwemu::MediumInfo info;
  return dwemu::InspectMedium(mediumDir, &info) ? static_cast<int>(info.tracks.size()) : -1;
}

// Lowest byte first, as WAV fields need: the value 0x1234 in 2 bytes is appended as 34 12.
inline void PutLe(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A PCM WAV file of the given layout around the sample bytes.
inline Bytes WavFile(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits,
                     const Bytes& samples) {
  Bytes wav = {'R', 'I', 'F', 'F'};
  // The RIFF size counts what follows it: 4 bytes "WAVE", 24 of the format chunk, 8 of the data
  // header, then the samples. With the first 8 bytes the header is 44 long.
  PutLe(wav, 36 + static_cast<std::uint32_t>(samples.size()), 4);
  for (char c : std::string("WAVEfmt ")) wav.push_back(static_cast<std::uint8_t>(c));
  PutLe(wav, 16, 4);
  PutLe(wav, 1, 2);
  PutLe(wav, channels, 2);
  PutLe(wav, rate, 4);
  // Bytes per second: 44100 * 2 * 16 / 8 = 176400 for CD audio. The next field is the size of one
  // frame, 4 bytes there.
  PutLe(wav, rate * channels * bits / 8, 4);
  PutLe(wav, channels * bits / 8, 2);
  PutLe(wav, bits, 2);
  for (char c : std::string("data")) wav.push_back(static_cast<std::uint8_t>(c));
  PutLe(wav, static_cast<std::uint32_t>(samples.size()), 4);
  wav.insert(wav.end(), samples.begin(), samples.end());
  return wav;
}

// 16-bit stereo frames of a slow sine (left) and cosine (right).
inline Bytes SineFrames(std::uint32_t rate, std::uint32_t frames) {
  Bytes out;
  for (std::uint32_t i = 0; i < frames; ++i) {
    // 441 Hz gives a period of exactly 100 frames at a rate of 44100. Frame 0 is 0 on the left and
    // 12000 on the right, so exchanged channels show up at once.
    const double phase = 2.0 * M_PI * 441.0 * i / rate;
    PutLe(out,
          static_cast<std::uint16_t>(
              static_cast<std::int16_t>(std::lround(12000.0 * std::sin(phase)))),
          2);
    PutLe(out,
          static_cast<std::uint16_t>(
              static_cast<std::int16_t>(std::lround(12000.0 * std::cos(phase)))),
          2);
  }
  return out;
}

// Both conversions go by length, so zero bytes inside the audio survive.
inline std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }
inline Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct TraceLine {
  std::string address, cdb;
  int status = 0;
};

// Splits each line into the address before the first space, the command bytes between "cdb=" and "
// flags=", and the number after "status=". A missing field keeps its default, and a file that
// cannot be opened gives no lines.
inline std::vector<TraceLine> ReadTrace(const std::string& path) {
  std::vector<TraceLine> lines;
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    TraceLine line;
    line.address = text.substr(0, text.find(' '));
    const auto c = text.find("cdb=");
    const auto f = text.find(" flags=");
    if (c != std::string::npos && f != std::string::npos) line.cdb = text.substr(c + 4, f - c - 4);
    const auto s = text.find("status=");
    if (s != std::string::npos) line.status = std::atoi(text.c_str() + s + 7);
    lines.push_back(line);
  }
  return lines;
}

// Each byte takes three characters, two hex digits and a separator, so byte 7 starts at character
// 21. The index must lie within the command: substr throws when the start is past the end.
inline int CdbByte(const std::string& cdb, int index) {
  return static_cast<int>(
      std::strtol(cdb.substr(static_cast<std::size_t>(index) * 3, 2).c_str(), nullptr, 16));
}

// A bus in a temporary folder. Recorders hold a fresh blank 74-minute disc in <drive>/disc.
class AudioBus : public ::testing::Test {
 protected:
  // A derived fixture calls this before it builds a bus or uses the clock, the C: disk or the
  // trace path. The trace lies in the test's own folder, so counts start from nothing in each
  // test.
  void SetUp() override {
    scoped_ = std::make_unique<dwhost::ScopedClock>(clock_);
    disk_ = dir_.MakeDir("disk");
    dwhost::DriveLetter c;
    c.letter = 'C';
    c.kind = dwhost::DriveType::Fixed;
    c.root = disk_;
    dwhost::AssignDriveLetter(c);
    trace_ = dir_.Path("trace.txt");
    setenv("DWRIGHT_SCSI_TRACE", trace_.c_str(), 1);
  }
  void TearDown() override {
    dwbridge::Reconfigure();
    unsetenv("DWRIGHT_SCSI_TRACE");
    // SetUp does not set this one; clearing it keeps a value set by a test from reaching the next.
    unsetenv("DWRIGHT_MOUNT_TABLE");
    scoped_.reset();
  }

  // Devices as "kind@target[=letter]" entries on one adapter.
  struct Spec {
    const char* kind;
    int target;
    // 0 leaves the device without a drive letter, and an empty fault string adds no fault line.
    char letter = 0;
    std::string faults = {};
  };
  // {"cdrom", 3, 'E'} becomes the section [device 3:0] with kind cdrom, the folder drive3 as its
  // medium and letter E. The trace then shows that device as 0:3:0.
  void Bus(const std::vector<Spec>& devices) {
    std::ostringstream text;
    text << "real-devices = off\n[adapter]\n";
    for (const Spec& d : devices) {
      text << "[device " << d.target << ":0]\nkind = " << d.kind
           << "\nmedium = " << DriveDir(d.target) << "\n";
      if (d.letter) text << "letter = " << d.letter << "\n";
      if (!d.faults.empty()) text << "fault = " << d.faults << "\n";
    }
    dwbridge::Reconfigure();
    dwbridge::UseConfiguration(text.str());
  }
  std::string DriveDir(int target) const { return dir_.Path("drive" + std::to_string(target)); }
  std::string DiscDir(int target) const { return DriveDir(target) + "/disc"; }
  std::shared_ptr<dwemu::Device> Device(int target) const {
    return dwbridge::DeviceAt(0, target, 0);
  }

  // Puts a medium into a drive and lets the drive report the change.
  void Insert(int target, const std::string& mediumDir) {
    auto device = Device(target);
    ASSERT_TRUE(device);
    std::string error;
    ASSERT_TRUE(dwemu::InsertMedium(*device, mediumDir, &error)) << error;
    Settle(target);
  }
  void Settle(int target) {
    auto device = Device(target);
    // Six zero bytes are TEST UNIT READY. A SCSI drive answers the first command after a medium
    // change with a unit attention, so a few tries use that up before the test's own commands;
    // status 0 ends them early.
    const std::uint8_t tur[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      dwemu::ScsiCommand command;
      command.cdb = tur;
      command.cdbLength = 6;
      if (device->Execute(command).targetStatus == 0) return;
    }
  }
  void Fault(int target, const std::string& fault) {
    std::string error;
    ASSERT_TRUE(dwemu::InjectFault(*Device(target), fault, &error)) << error;
  }
  std::vector<TraceLine> Trace() const { return ReadTrace(trace_); }
  // Blocks the WRITE(10) commands to a target moved successfully.
  std::uint64_t WrittenBlocks(int target) const {
    std::uint64_t blocks = 0;
    const std::string address = "0:" + std::to_string(target) + ":0";
    for (const TraceLine& line : Trace()) {
      if (line.address != address || line.cdb.rfind("2A", 0) != 0 || line.status != 1) continue;
      // Bytes 7 and 8 of WRITE(10) hold the block count, high byte first: 00 1B is 27 blocks.
      blocks += static_cast<std::uint64_t>(CdbByte(line.cdb, 7) * 256 + CdbByte(line.cdb, 8));
    }
    return blocks;
  }
  // Counts failed commands too, unlike WrittenBlocks. The opcode is compared as text with the
  // start of the command, so it must be spelled as in the trace, such as "2A".
  int CountCommands(int target, const std::string& opcode) const {
    int n = 0;
    const std::string address = "0:" + std::to_string(target) + ":0";
    for (const TraceLine& line : Trace()) {
      if (line.address == address && line.cdb.rfind(opcode, 0) == 0) ++n;
    }
    return n;
  }
  std::string WriteBytes(const std::string& rel, const Bytes& bytes) {
    return dir_.WriteFile(rel, AsString(bytes));
  }

  // Members are destroyed in reverse order: the folder outlives the others, and the clock outlives
  // the scope that refers to it.
  dwtesting::TempDir dir_;
  dwhost::ManualClock clock_;
  std::unique_ptr<dwhost::ScopedClock> scoped_;
  std::string disk_;
  std::string trace_;
};

}  // namespace audio_test
