// Set-up shared by the engine's fuzz targets: a front end that answers every prompt with its
// default without printing, and a scratch file that holds the fuzzer's bytes for readers that
// take a path.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "dwhost/ui.h"

namespace fuzz_support {

// Answers every prompt with its default, silently: a fuzz run must not fill the terminal.
class QuietUi : public dwhost::UiHost {
 public:
  int MessageBox(const std::string&, const std::string&, unsigned style) override {
    return dwhost::DefaultButtonAnswer(style);
  }
  int ShowEngineDialog(dwhost::EngineDialog& dialog) override {
    return dwhost::DefaultDialogAnswer(dialog.kind);
  }
};

// Installs one QuietUi for the whole run.
inline void InstallQuietUi() {
  static QuietUi ui;
  dwhost::InstallUiHost(&ui);
}

// One scratch file per target, made on first use and reused for every input so a long run does
// not litter /tmp; the first call's `pattern` (ending in XXXXXX, as mkstemp wants) names it.
inline const std::string& ScratchPath(const char* pattern) {
  static const std::string path = [pattern] {
    std::string name = pattern;
    int fd = mkstemp(name.data());
    if (fd >= 0) close(fd);
    return name;
  }();
  return path;
}

// Replaces the file's contents with the given bytes.
inline void WriteScratch(const std::string& path, const std::uint8_t* data, std::size_t size) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace fuzz_support
