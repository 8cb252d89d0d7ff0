// The engine's name and replace dialogs, shown through the host's UI interface.
#include "isofs/vfs_dialogs.h"

#include <cstdio>
#include <ctime>

#include "dwhost/ui.h"
#include "common/strings.h"

using dwengine::EngineString;
using dwengine::StringId;

namespace isofs {
namespace {

// Replaces only the first %1. A text without the marker comes back unchanged, and a %1 inside
// value stays as it is because the result is not searched again.
std::string Substitute(const std::string& text, const std::string& value) {
  std::string out = text;
  std::size_t at = out.find("%1");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

// Size is shown in whole units of 1024 bytes, rounded down: 1023 gives 0 and 2048 gives 2. The
// time is local time.
std::string Describe(std::uint32_t size, std::int32_t seconds) {
  std::time_t t = seconds;
  char when[64] = "";
  // A failed conversion leaves the buffer's content unspecified, so it is emptied and the
  // description carries no time.
  if (ctime_r(&t, when) == nullptr) when[0] = 0;
  std::string stamp = when;
  // ctime_r ends its text with a line feed, which would break the description across two lines.
  if (!stamp.empty() && stamp.back() == '\n') stamp.pop_back();
  char text[160];
  // The format comes from the string table, so its text must take an int and then a string, in
  // that order. Longer results are cut to 159 bytes.
  std::snprintf(text, sizeof text, EngineString(StringId::FileDescription),
                static_cast<int>(size / 1024), stamp.c_str());
  return text;
}

// Splits at CR LF. For "a\r\nb" pos goes 0, 3, 6 and yields "a" and "b". A break at the end adds
// no empty line, while two in a row inside the text do; an empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& messages) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < messages.size()) {
    std::size_t end = messages.find("\r\n", pos);
    if (end == std::string::npos) end = messages.size();
    lines.push_back(messages.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// Accepts both the engine's own answers and the plain IDYES and IDNO. Anything unknown counts as
// cancel, so an unexpected answer never replaces an entry.
int ReplaceAnswer(int answer) {
  switch (answer) {
    case dwhost::kDialogYes:
    case dwhost::kDialogYesToAll:
    case dwhost::kDialogNo:
    case dwhost::kDialogCancel:
      return answer;
    case IDYES:
      return dwhost::kDialogYes;
    case IDNO:
      return dwhost::kDialogNo;
    default:
      return dwhost::kDialogCancel;
  }
}

}  // namespace

// suggestion goes in as the proposed name and comes back as the dialog left it. It is not
// validated here: CheckNameIn checks it again and reopens the dialog if it still breaks a rule.
int ShowInvalidNameDialog(const std::string& original, std::string& suggestion,
                          const std::string& messages, int level, bool depthProblem) {
  dwhost::EngineDialog dialog;
  dialog.kind = dwhost::EngineDialog::Kind::InvalidName;
  dialog.caption = EngineString(StringId::InvalidNameCaption);
  dialog.lines = SplitLines(messages);
  dialog.name = depthProblem ? std::string() : suggestion;
  dialog.depth = level;
  dialog.fields["Name:"] = original;
  dialog.fields["Suggested Name:"] = dialog.name;
  dialog.fields["message"] = messages;
  dialog.fields["buttons"] = "&Rename|Rename &All|&Skip|&Cancel";
  // A new name cannot cure excessive depth, so the last button becomes OK and the result is cancel
  // whatever was pressed.
  if (depthProblem) {
    dialog.fields["disabled"] = "&Rename|Rename &All|&Skip";
    dialog.fields["buttons"] = "&Rename|Rename &All|&Skip|&OK";
  }
  int answer = dwhost::ShowEngineDialog(dialog);
  // Copied back before the answer is examined, so the caller's string can change even on skip or
  // cancel.
  suggestion = dialog.name;
  if (depthProblem) return dwhost::kDialogCancel;
  switch (answer) {
    case dwhost::kDialogRename:
    case dwhost::kDialogRenameAll:
    case dwhost::kDialogSkip:
      return answer;
    default:
      return dwhost::kDialogCancel;
  }
}

// vfsMakeDir returns this answer to its caller unchanged.
int ShowFolderReplaceDialog(const std::string& existingName) {
  dwhost::EngineDialog dialog;
  dialog.kind = dwhost::EngineDialog::Kind::ConfirmFolderReplace;
  dialog.caption = EngineString(StringId::FolderReplaceCaption);
  dialog.lines = {Substitute(EngineString(StringId::FolderReplaceLine1), existingName),
                  EngineString(StringId::FolderReplaceLine2)};
  dialog.name = existingName;
  dialog.fields["buttons"] = "&Yes|Yes to &All|&No|&Cancel";
  return ReplaceAnswer(dwhost::ShowEngineDialog(dialog));
}

// Yes to All is only reported, not remembered here; a caller that wants it to last must keep it.
int ShowFileReplaceDialog(const std::string& existingName, std::uint32_t existingSize,
                          std::int32_t existingTime, std::uint32_t newSize, std::int32_t newTime) {
  dwhost::EngineDialog dialog;
  dialog.kind = dwhost::EngineDialog::Kind::ConfirmFileReplace;
  dialog.caption = EngineString(StringId::FileReplaceCaption);
  std::string existing = Describe(existingSize, existingTime);
  std::string incoming = Describe(newSize, newTime);
  dialog.lines = {Substitute(EngineString(StringId::FileReplaceLine1), existingName),
                  EngineString(StringId::FileReplaceLine2), existing,
                  EngineString(StringId::FileReplaceLine3), incoming};
  dialog.name = existingName;
  dialog.fields["existing"] = existing;
  dialog.fields["new"] = incoming;
  dialog.fields["buttons"] = "&Yes|Yes to &All|&No|&Cancel";
  return ReplaceAnswer(dwhost::ShowEngineDialog(dialog));
}

}  // namespace isofs
