// An output named "-": the image or track goes to standard output, as with the usual image
// tools. The engine writes it into a private folder under $TMPDIR (the engine needs a file it
// can seek in), then it is copied to standard output and removed with its folder, also when
// the program is interrupted. No existing file is checked, replaced or renamed.
#pragma once

#include <optional>
#include <string>

#include "terminal/interrupt.h"

namespace dwcli {

inline bool IsStandardOutput(const std::string& output) { return output == "-"; }

class StandardOutputFile {
 public:
  // name: the file name inside the private folder; its extension chooses the engine's form.
  explicit StandardOutputFile(const std::string& name);
  ~StandardOutputFile();
  StandardOutputFile(const StandardOutputFile&) = delete;
  StandardOutputFile& operator=(const StandardOutputFile&) = delete;

  // Empty when no private folder could be made (then error() says why).
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }
  // The engine has made its file: whatever is in the folder is removed by an interrupt.
  void GuardWhatWasWritten();
  // Copies the finished file to standard output. False on a short write or a closed pipe, with
  // the reason in error().
  bool Send();

 private:
  std::string folder_, path_, error_;
  std::optional<FileRemovedOnInterrupt> guard_;
};

}  // namespace dwcli
