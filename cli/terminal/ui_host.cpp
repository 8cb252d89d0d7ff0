// Message boxes and engine dialogs on a terminal.
#include "terminal/ui_host.h"

#include <cctype>
#include <vector>

#include "dwjobs/questions.h"
#include "terminal/console.h"

namespace dwcli {
namespace {

// Puts message boxes and engine dialogs on the terminal as lines of text and turns the reply into
// the answer code the caller expects. A question builds a list of choices that serves for the
// prompt, for matching what is typed and for the label echoed afterwards. The answer then comes
// from --yes or --no, else from a person at the terminal, else from the default or a safe refusal.
// Along the way the host collects kept files, skipped entries and the first unanswered question,
// which a command reads once its work is done.
struct Choice {
  char key;           // what the user types
  const char* label;  // how it is shown
  int answer;
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Buttons of a message box style, in their order, so the default button can be named.
std::vector<Choice> ButtonsOf(unsigned style) {
  // The style word also carries the icon and default button bits, so it is masked first: MB_YESNO
  // | MB_DEFBUTTON2 still selects Yes and No.
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{'o', "OK", IDOK}, {'c', "Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{'a', "Abort", IDABORT}, {'r', "Retry", IDRETRY}, {'i', "Ignore", IDIGNORE}};
    case MB_YESNOCANCEL:
      return {{'y', "Yes", IDYES}, {'n', "No", IDNO}, {'c', "Cancel", IDCANCEL}};
    case MB_YESNO:
      return {{'y', "Yes", IDYES}, {'n', "No", IDNO}};
    case MB_RETRYCANCEL:
      return {{'r', "Retry", IDRETRY}, {'c', "Cancel", IDCANCEL}};
    // Plain MB_OK and unlisted types end here, so the list has at least one entry. MessageBox and
    // CommandLineAnswer call front() on it and rely on that.
    default:
      return {{'o', "OK", IDOK}};
  }
}

const char* LabelOf(const std::vector<Choice>& choices, int answer) {
  for (const Choice& c : choices)
    if (c.answer == answer) return c.label;
  // An answer that is not among the choices still gets a printable label.
  return "?";
}

// The answer that --yes or --no stands for among a set of buttons.
int CommandLineAnswer(const std::vector<Choice>& choices, Answer answer) {
  // Any value but Yes walks the No order, which is how callers also obtain the safe answer of a
  // box.
  const bool yes = answer == Answer::Yes;
  static const int kYesOrder[] = {IDYES, IDOK, IDRETRY};
  static const int kNoOrder[] = {IDNO, IDCANCEL, IDABORT, IDIGNORE};
  // The order of preference decides, not the order of the buttons. For Abort, Retry, Ignore, yes
  // gives IDRETRY, and no gives IDABORT because it stands before IDIGNORE.
  for (int want : yes ? std::vector<int>(std::begin(kYesOrder), std::end(kYesOrder))
                      : std::vector<int>(std::begin(kNoOrder), std::end(kNoOrder))) {
    for (const Choice& c : choices)
      if (c.answer == want) return want;
  }
  // Reached when none of the wanted ids is present, such as a lone OK when the answer is No.
  return choices.front().answer;
}

// Shows the choices and reads one; returns fallback at the end of input.
int AskChoice(const std::vector<Choice>& choices, int fallback) {
  std::string prompt = "  ";
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i) prompt += ", ";
    prompt += std::string("[") + choices[i].key + "] " + choices[i].label;
  }
  prompt += "? ";
  Console& console = Console::Get();
  for (;;) {
    bool ok = false;
    std::string line = Lower(console.Prompt(prompt, &ok));
    // End of input has to be tested before the empty line. In the other order, an empty string
    // returned at end of input would keep the loop running forever.
    if (!ok) return fallback;
    // A bare Enter asks again; it does not pick the fallback.
    if (line.empty()) continue;
    for (const Choice& c : choices) {
      // Key or whole label matches in any case: "y", "YES" and "yes" all pick Yes, while "ye"
      // brings the prompt back.
      if (line == std::string(1, c.key) || line == Lower(c.label)) return c.answer;
    }
  }
}

// A line of a dialog, indented under its caption; a line break inside it ("0 KB\rmodified on")
// keeps the indent.
std::string Indented(const std::string& line) {
  std::string out = "\n  ";
  for (char c : PlainText(line)) out += c == '\n' ? std::string("\n  ") : std::string(1, c);
  return out;
}

void ShowBox(const std::string& caption, const std::string& text) {
  Console::Get().Line(caption + ": " + PlainText(text));
}

}  // namespace

int TerminalUiHost::MessageBox(const std::string& text, const std::string& caption,
                               unsigned style) {
  const std::vector<Choice> buttons = ButtonsOf(style);
  // Counted before the answer is settled, so boxes with a single button are included.
  ++boxesShown_;
  ShowBox(caption, text);
  // With one button there is nothing to decide: no preset lookup, no prompt and no echoed answer.
  if (buttons.size() == 1) return buttons.front().answer;

  Console& console = Console::Get();
  // A preset is found by the exact caption and comes before --yes, --no and the person at the
  // terminal.
  auto preset = presets_.find(caption);
  int answer;
  std::string why;
  if (preset != presets_.end()) {
    answer = preset->second;
    why = "given on the command line";
  } else if (console.answer() != Answer::Ask) {
    answer = CommandLineAnswer(buttons, console.answer());
    why = console.answer() == Answer::Yes ? "--yes" : "--no";
  } else if (console.interactive()) {
    // Returns at once because the prompt and the typed reply are already on screen. The retry
    // limit below therefore does not apply to a person.
    return AskChoice(buttons, dwhost::DefaultButtonAnswer(style));
  } else if (dwjobs::DefaultLosesData(text)) {
    // The safe choice depends on the buttons: IDNO for Yes/No, IDCANCEL for OK/Cancel. Unanswered
    // prints its own line, so the echo below is skipped.
    return Unanswered(caption + ": " + PlainText(text), CommandLineAnswer(buttons, Answer::No));
  } else {
    answer = dwhost::DefaultButtonAnswer(style);
    why = "default button";
  }
  // The test on the answer comes first, so a No does not raise the count. Without the limit, a
  // caller that repeats its question after each Retry could go on forever when nobody is there to
  // stop it. At the limit Retry/Cancel turns into IDCANCEL.
  if ((answer == IDYES || answer == IDRETRY) && RetriedTooOften(text)) {
    answer = CommandLineAnswer(buttons, Answer::No);
    why = "asked " + std::to_string(dwjobs::kMostUnattendedRetries) + " times, giving up";
  }
  console.Line(std::string("  -> ") + LabelOf(buttons, answer) + " (" + why + ")");
  return answer;
}

int TerminalUiHost::ShowEngineDialog(dwhost::EngineDialog& dialog) {
  switch (dialog.kind) {
    case dwhost::EngineDialog::Kind::InvalidName:
      return InvalidName(dialog);
    case dwhost::EngineDialog::Kind::ConfirmFileReplace:
    case dwhost::EngineDialog::Kind::ConfirmFolderReplace:
      return Replace(dialog);
    default:
      break;
  }
  // Any other dialog of the engine: its lines, then Yes / No / Cancel.
  Console& console = Console::Get();
  std::string text;
  // The joined text is also the key under which repeated questions are counted below.
  for (const std::string& line : dialog.lines) text += (text.empty() ? "" : "\n") + line;
  ShowBox(dialog.caption, text);
  const std::vector<Choice> choices = {{'y', "Yes", dwhost::kDialogYes},
                                       {'n', "No", dwhost::kDialogNo},
                                       {'c', "Cancel", dwhost::kDialogCancel}};
  const int fallback = dwhost::DefaultDialogAnswer(dialog.kind);
  int answer;
  if (console.answer() == Answer::Yes)
    answer = dwhost::kDialogYes;
  else if (console.answer() == Answer::No)
    answer = dwhost::kDialogNo;
  else if (console.interactive())
    return AskChoice(choices, fallback);
  else
    answer = fallback;
  // A person's answer has already been returned, so this limits unattended Yes answers: --yes or a
  // default of Yes.
  if (answer == dwhost::kDialogYes && RetriedTooOften(text)) answer = dwhost::kDialogNo;
  console.Line(std::string("  -> ") + LabelOf(choices, answer));
  return answer;
}

int TerminalUiHost::InvalidName(dwhost::EngineDialog& dialog) {
  Console& console = Console::Get();
  // The presence of the field counts, whatever its value. Such a dialog offers no new name, so it
  // is recorded as skipped and cancelled without a question, even on a terminal.
  const bool depthOnly = dialog.fields.count("disabled") != 0;
  std::string text;
  for (const std::string& line : dialog.lines)
    if (!line.empty()) text += "\n  " + line;
  console.Line(dialog.caption + ": " + dialog.fields["Name:"] + text);
  if (depthOnly) {
    console.Line("  -> OK");
    skipped_.push_back(dialog.fields["Name:"] + ": skipped - more than 8 levels of folders");
    return dwhost::kDialogCancel;
  }
  console.Line("  Suggested Name: " + dialog.name);
  const std::vector<Choice> choices = {{'r', "Rename", dwhost::kDialogRename},
                                       {'a', "Rename All", dwhost::kDialogRenameAll},
                                       {'s', "Skip", dwhost::kDialogSkip},
                                       {'c', "Cancel", dwhost::kDialogCancel}};
  int answer;
  std::string why;
  if (console.answer() == Answer::Yes) {
    answer = dwhost::kDialogRename;
    why = " (--yes)";
  } else if (console.answer() == Answer::No) {
    answer = dwhost::kDialogSkip;
    why = " (--no)";
  } else if (console.interactive()) {
    // End of input cancels here, where the other dialogs fall back to the default answer of their
    // kind.
    answer = AskChoice(choices, dwhost::kDialogCancel);
    if (answer == dwhost::kDialogRename) {
      bool ok = false;
      std::string typed = console.Prompt("  Suggested Name [" + dialog.name + "]: ", &ok);
      // The typed name goes back to the caller through the dialog. An empty line or end of input
      // keeps the suggestion.
      if (ok && !typed.empty()) dialog.name = typed;
    }
  } else {
    answer = dwhost::DefaultDialogAnswer(dialog.kind);
    why = " (default)";
  }
  // True in the cases where AskChoice did not run; after a typed reply an echo would show the
  // answer twice.
  if (!console.interactive() || console.answer() != Answer::Ask)
    console.Line(std::string("  -> ") + LabelOf(choices, answer) + why);
  if (answer == dwhost::kDialogSkip)
    skipped_.push_back(dialog.fields["Name:"] + ": name not acceptable (skipped)");
  // --yes renames with the suggestion nobody saw: the entry is not under the name it was given.
  if ((answer == dwhost::kDialogRename || answer == dwhost::kDialogRenameAll) &&
      console.answer() == Answer::Yes)
    skipped_.push_back(dialog.fields["Name:"] + ": renamed to " + dialog.name +
                       " without asking (--yes)");
  return answer;
}

int TerminalUiHost::Replace(dwhost::EngineDialog& dialog) {
  // AskReplace has several exits, so the bookkeeping sits here, where a typed No and a --no are
  // counted alike. A Cancel adds nothing.
  const int answer = AskReplace(dialog);
  // No to a folder goes on into it and asks for each file; No to a file keeps the old entry.
  if (answer == dwhost::kDialogNo &&
      dialog.kind == dwhost::EngineDialog::Kind::ConfirmFileReplace) {
    ++keptFiles_;
    skipped_.push_back(
        dialog.name +
        ": an entry of that name already exists (replace declined, the earlier one kept)");
  }
  return answer;
}

int TerminalUiHost::Unanswered(const std::string& question, int safeAnswer) {
  // Later questions keep the first one in place, but they still print the line below and get their
  // safe answer.
  if (unanswered_.empty()) unanswered_ = question;
  Console::Get().Line("  -> not answered: no terminal, and neither --yes nor --no given");
  return safeAnswer;
}

bool TerminalUiHost::RetriedTooOften(const std::string& text) {
  // The count starts at 0 and rises before the comparison: with a limit of 3, three calls return
  // false and the fourth returns true. Counts are kept per text for the life of the host, and
  // message boxes and engine dialogs share them.
  return ++askedUnattended_[text] > dwjobs::kMostUnattendedRetries;
}

int TerminalUiHost::AskReplace(dwhost::EngineDialog& dialog) {
  Console& console = Console::Get();
  std::string text;
  for (const std::string& line : dialog.lines) text += Indented(line);
  console.Line(dialog.caption + ":" + text);
  const std::vector<Choice> choices = {{'y', "Yes", dwhost::kDialogYes},
                                       {'a', "Yes to All", dwhost::kDialogYesToAll},
                                       {'n', "No", dwhost::kDialogNo},
                                       {'c', "Cancel", dwhost::kDialogCancel}};
  int answer;
  std::string why;
  if (console.answer() == Answer::Yes) {
    answer = dwhost::kDialogYes;
    why = " (--yes)";
  } else if (console.answer() == Answer::No) {
    answer = dwhost::kDialogNo;
    why = " (--no)";
  } else if (console.interactive()) {
    return AskChoice(choices, dwhost::DefaultDialogAnswer(dialog.kind));
  } else if (dwjobs::DefaultLosesData(dialog.kind)) {
    // Cancel rather than No, because No to a folder still goes on into it.
    return Unanswered(dialog.caption + ":" + text, dwhost::kDialogCancel);
  } else {
    answer = dwhost::DefaultDialogAnswer(dialog.kind);
    why = " (default)";
  }
  console.Line(std::string("  -> ") + LabelOf(choices, answer) + why);
  return answer;
}

namespace {
// Kept apart from the static host below, so that asking for the installed host does not create
// one.
TerminalUiHost* g_installed = nullptr;
}  // namespace

TerminalUiHost& InstallTerminalUiHost() {
  // Built on the first call and reused afterwards, so a second installation keeps presets, counts
  // and skipped entries.
  static TerminalUiHost host;
  dwhost::InstallUiHost(&host);
  g_installed = &host;
  return host;
}

TerminalUiHost* InstalledTerminalUiHost() { return g_installed; }

}  // namespace dwcli
