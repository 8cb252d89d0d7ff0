// SCSI trace lines: one per execute request, written when the request has finished and before
// its status is published, so a caller that has waited for a request finds its line.
#include "trace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dwbridge {
namespace {

// Each byte becomes two uppercase digits with a single space between bytes, so 0x2A 0x00 gives "2A
// 00". A count of zero appends nothing and never reads bytes.
void AppendHex(std::string& out, const std::uint8_t* bytes, std::size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) out += ' ';
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
  }
}

void AppendHexByte(std::string& out, std::uint8_t value) {
  out += "0x";
  AppendHex(out, &value, 1);
}

}  // namespace

std::shared_ptr<Trace> Trace::Open(const std::string& path) {
  if (path.empty()) return nullptr;
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (file == nullptr) {
    std::fprintf(stderr, "dwbridge: cannot open the SCSI trace file %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return nullptr;
  }
  // The constructor is private, which rules out make_shared here. The Trace owns the file from now
  // on and closes it when the last reference goes.
  return std::shared_ptr<Trace>(new Trace(file));
}

Trace::~Trace() { std::fclose(file_); }

std::string Trace::FormatLine(int adapter, const SRB_ExecSCSICmd& srb, const std::uint8_t* dataOut,
                              std::size_t dataOutLength, std::uint8_t status) {
  std::string line;
  line.reserve(160);
  line += std::to_string(adapter) + ':' + std::to_string(srb.SRB_Target) + ':' +
          std::to_string(srb.SRB_Lun);
  line += " cdb=";
  // A length field larger than the CDB array is cut to the array's size, so the dump stays inside
  // the block.
  AppendHex(line, srb.CDBByte, std::min<std::size_t>(srb.SRB_CDBLen, sizeof srb.CDBByte));
  line += " flags=";
  AppendHexByte(line, srb.SRB_Flags);
  line += " out=";
  AppendHex(line, dataOut, std::min(dataOutLength, kTraceDataOutBytes));
  line += " status=" + std::to_string(status);
  line += " hastat=";
  AppendHexByte(line, srb.SRB_HaStat);
  line += " target=" + std::to_string(srb.SRB_TargStat);
  line += " sense=";
  // Without CHECK CONDITION the sense field stays in the line but empty.
  if (srb.SRB_TargStat == STATUS_CHKCOND) {
    AppendHex(line, srb.SenseArea, std::min<std::size_t>(srb.SRB_SenseLen, SRB_SENSE_AREA));
  }
  // VirtualAdapter::Execute overwrites SRB_BufLen with the count moved, so after it this is no
  // longer the requested length.
  line += " len=" + std::to_string(srb.SRB_BufLen);
  return line;
}

void Trace::Write(const std::string& line) {
  // One lock spans text, newline and flush, so lines from different threads cannot mix.
  std::lock_guard lock(mutex_);
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
  // Without the flush the line could sit in the stdio buffer after Write returns.
  std::fflush(file_);
}

}  // namespace dwbridge
