// The SCSI trace: with DWRIGHT_SCSI_TRACE=FILE every execute request adds one line to FILE
// (format in docs/scsi-trace.md).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "srb.h"

namespace dwbridge {

class Trace {
 public:
  // Opens the file for appending; nullptr when path is empty or cannot be opened (a message
  // goes to standard error then).
  static std::shared_ptr<Trace> Open(const std::string& path);
  ~Trace();

  // Formats the line of a finished request. dataOut holds the first bytes sent to the target
  // (empty when none went out).
  static std::string FormatLine(int adapter, const SRB_ExecSCSICmd& srb,
                                const std::uint8_t* dataOut, std::size_t dataOutLength,
                                std::uint8_t status);

  void Write(const std::string& line);

 private:
  explicit Trace(std::FILE* file) : file_(file) {}
  std::mutex mutex_;
  std::FILE* file_;
};

// How many leading bytes of data out a trace line shows.
inline constexpr std::size_t kTraceDataOutBytes = 32;

}  // namespace dwbridge
