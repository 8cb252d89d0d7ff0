// The one state of dwaudio per process: the client window and its box, the running job's
// parameters, the source and temporary file paths, the abort flag, the pumping switches, the
// last progress position, the last sense values and the last result.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "dwaudio.h"

namespace dwaudio {

inline constexpr std::size_t kAudioBlock = 2352;
inline constexpr const char* kTempFileName = "TEMPWAV._$_";

struct JobParameters {
  std::uint8_t testMode = 1;
  std::uint8_t source = 0;
  std::uint8_t track = 0;
  std::uint8_t pos[3] = {};   // recorder address, or the track length m:s:f
  std::uint8_t dest[3] = {};  // recording recorder's address
  std::uint8_t command = 0;
  std::uint16_t mode = 0;
};

struct State {
  HWND client = nullptr;
  int left = 0, top = 0, right = 0, bottom = 0;
  JobParameters job;
  std::string sourcePath;
  std::string tempPath;  // the last temporary file made; kept between calls
  std::atomic<int> abortFlag{0};
  std::atomic<int> pumpSwitch{1};
  bool callPumping = false;
  int lastPercent = 0;
  std::uint8_t lastSenseKey = 0;
  std::uint8_t lastAsc = 0;
  int lastResult = 0;
};

State& Lib();

// A recorder's drive identifier from three address bytes.
inline std::uint32_t DriveId(const std::uint8_t* address) {
  return (std::uint32_t{address[0]} << 24) | (std::uint32_t{address[1]} << 16) |
         (std::uint32_t{address[2]} << 8) | 0xFFu;
}

// The text of a code (nullptr when it has none); 246 formatted with the last sense values.
std::string ResultMessage(int code);

}  // namespace dwaudio

namespace dwaudio {
// The texts without a code of their own.
extern const char* const kReadSuccessText;    // "WAV File Recording OK"
extern const char* const kMasterSuccessText;  // "CDR Track Recording OK"
extern const char* const kInsertTargetText;   // "Please insert target CD-R disc"
}  // namespace dwaudio
