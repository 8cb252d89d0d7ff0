// Helpers of the data-track tests: a fresh CD-ROM layout with one tree track, images written
// through vfsWriteIso, and the outside readers that judge them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dwhost/ui.h"
#include "dwlayout.h"
#include "dwtesting/iso_order.h"
#include "dwtesting/run_command.h"
#include "dwtesting/scripted_ui_host.h"
#include "dwtesting/temp_dir.h"

namespace isofstest {

inline void NewTreeLayout(eNamingStd naming) {
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  zezSetNamingStd(naming);
  ResetAutoConvert();
}

// Records and path tables of an image in the order the standards give them.
inline void ExpectInOrder(const std::string& path, std::uint32_t start = 0) {
  for (const std::string& problem : dwtesting::IsoOrderProblems(path, start))
    ADD_FAILURE() << path << ": " << problem;
}

// Writes the image of track 0, answering the blank-medium question with Yes; every image
// written passes the order judge.
inline int WriteImage(const std::string& path) {
  dwtesting::ScopedUiHost ui;
  ui->Answer(IDYES);
  const int rc = vfsWriteIso(0, path.c_str(), nullptr, nullptr);
  if (rc == 0) ExpectInOrder(path);
  return rc;
}

inline std::string Run(const std::vector<std::string>& argv) {
  dwtesting::CommandResult r = dwtesting::RunCommand(argv);
  return r.out + r.err;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

inline std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}
inline std::uint32_t Be32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

}  // namespace isofstest
