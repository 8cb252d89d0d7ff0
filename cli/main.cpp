// dwcli: the command-line front end of Discwright. It composes layouts, writes images, records
// and reads discs through the same engine and drive layer as the GUI.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "app/command.h"
#include "app/drive_session.h"
#include "app/layout_file.h"
#include "commands/cdda.h"
#include "output/json_documents.h"
#include "terminal/console.h"
#include "terminal/interrupt.h"
#include "terminal/ui_host.h"

namespace {

using namespace dwcli;

void PrintUsage(std::FILE* to) {
  std::fputs(
      "usage: dwcli [--virtual DIR] [--drive HOST:TARGET:LUN] [--yes|--no] [--quiet] COMMAND ...\n"
      "       dwcli COMMAND --help | --help | --version\n\n"
      "Global options:\n"
      "  --virtual DIR    use one emulated recorder whose drive folder is DIR\n"
      "  --drive H:T:L    choose among several recorders (default: the first found)\n"
      "  --yes, --no      answer the system's questions\n"
      "  --force          replace an existing output; save a layout that lost entries on opening\n"
      "  --strict         an entry left out (skipped, declined, renamed unseen) is a failure:\n"
      "                   nothing is saved\n"
      "  --quiet          no progress output (off a terminal: a line every 5 % and few seconds)\n\n"
      "Commands:\n",
      to);
  // The names are padded to 16 columns; a longer name would push its summary to the right but not
  // be cut.
  for (const CommandInfo& command : AllCommands())
    std::fprintf(to, "  %-16s %s\n", command.name.c_str(), command.summary.c_str());
  // Listed by hand because cdda is not in AllCommands: Run branches to it before the command
  // lookup.
  std::fprintf(to, "  %-16s %s\n", "cdda",
               "read or record audio tracks through the audio libraries");
  std::fputs(
      "\nWithout a terminal, questions take --yes/--no or else the default button; both the\n"
      "question and the answer are printed. A question whose default would lose or hide data\n"
      "(the last-session warning, Confirm File/Folder Replace) is never left to its default:\n"
      "the command stops before it changes anything. A retry question is answered Yes at most\n"
      "3 times.\n\n"
      "Exit status:\n"
      "  0    success\n"
      "  1    failure (the system's message and code are printed), also when the results\n"
      "       could not be written (a closed pipe, a full disk)\n"
      "  2    usage error\n"
      "  3    a question needs an answer: run again with --yes or --no\n"
      "  4    done, with entries left out or renamed unseen (listed after \"skipped N:\")\n"
      "  129  ended by SIGHUP\n"
      "  130  ended by SIGINT (Ctrl-C)\n"
      "  143  ended by SIGTERM (a recording first ends as it would)\n",
      to);
}

void PrintCommandHelp(const CommandInfo& command) {
  std::printf("usage: dwcli %s %s\n%s\n", command.name.c_str(), command.synopsis.c_str(),
              command.summary.c_str());
  if (!command.options.empty()) {
    std::printf("\nOptions:\n");
    for (const OptionSpec& option : command.options) {
      // Name and value are joined first so that the padding applies to the pair and the help texts
      // line up.
      std::string left = option.name + (option.value.empty() ? "" : " " + option.value);
      std::printf("  %-22s %s\n", left.c_str(), option.help.c_str());
    }
  }
  if (!command.details.empty()) std::printf("\n%s\n", command.details.c_str());
}

// Removes the words of the command from args, leaving its options and operands for ParseArgs. If
// nothing matches, it returns null and args is unchanged. The pointer refers to the list kept by
// AllCommands.
const CommandInfo* FindCommand(std::vector<std::string>& args) {
  if (args.empty()) return nullptr;
  // Two-word commands ("virtual create") first.
  if (args.size() >= 2) {
    const std::string two = args[0] + " " + args[1];
    for (const CommandInfo& command : AllCommands())
      if (command.name == two) {
        // The loop is left right after the erase, and the name was copied into two beforehand, so
        // nothing reads the moved elements. The one-word case below also returns at once.
        args.erase(args.begin(), args.begin() + 2);
        return &command;
      }
  }
  for (const CommandInfo& command : AllCommands())
    if (command.name == args[0]) {
      args.erase(args.begin());
      return &command;
    }
  return nullptr;
}

// `cdda` drives the audio libraries, which bring their own progress box and argument forms.
int RunCddaCommand(Context& context, std::vector<std::string>& args) {
  if (context.global.help) {
    std::printf(
        "usage: dwcli cdda read --from LETTER|HOST:TARGET:LUN --track N -o OUT.wav\n"
        "       dwcli cdda record --to HOST:TARGET:LUN [--test 0|1|2]\n"
        "             (--wav FILE | --from LETTER|HOST:TARGET:LUN --track N [--mode 0|1|2] [--temp "
        "DIR])\n"
        "Audio tracks copied through the hard disk with the audio libraries.\n");
    return kExitOk;
  }
  // Must come before RunCdda so that the audio code meets the emulated recorder if --virtual was
  // given.
  UseVirtualRecorderIfAsked(context.global);
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which must not change or go away until RunCdda
  // returns. The word "cdda" is still in front and takes the place of the program name.
  for (std::string& arg : args) argv.push_back(arg.data());
  const int status = RunCdda(static_cast<int>(argv.size()), argv.data());
  // A signal outweighs the status by the shell's convention of 128 plus its number: SIGTERM is 15
  // and gives 143, SIGHUP is 1 and gives 129.
  if (const int signal = TerminatingSignal()) return 128 + signal;
  return status;
}

// The exit status of a command that ran: a SIGTERM or SIGHUP, a question left unanswered and
// entries lost on opening a layout outweigh what the command itself reported.
int Outcome(int status, TerminalUiHost& ui) {
  // The tests run from the strongest reason to the weakest, and the first that applies decides the
  // status. A signal therefore hides an unanswered question, and a question hides skipped entries.
  if (const int signal = TerminatingSignal()) return 128 + signal;
  if (!ui.unansweredQuestion().empty()) {
    std::fprintf(stderr, "dwcli: needs an answer: run again with --yes or --no\n  %s\n",
                 ui.unansweredQuestion().c_str());
    return kExitNeedsAnswer;
  }
  // Entries an answer left out that the command did not list itself (a name skipped or renamed
  // by mkdir or rename).
  if (const std::vector<std::string> skips = ui.TakeSkipped();
      !skips.empty() && status == kExitOk) {
    std::fprintf(stderr, "skipped %zu:\n", skips.size());
    for (const std::string& line : skips) std::fprintf(stderr, "  %s\n", line.c_str());
    return kExitSkipped;
  }
  // With --force the user has accepted the loss, so the command's own status stands.
  if (status == kExitOk && EntriesLostOnOpen() > 0 && !ForceGiven()) {
    std::fprintf(stderr, "dwcli: %d entries of the layout were left out when it was opened\n",
                 EntriesLostOnOpen());
    return kExitSkipped;
  }
  return status;
}

// args is taken by value because it is shortened on the way, until only the command's own
// arguments are left.
int Run(std::vector<std::string> args) {
  Context context;
  try {
    context.global = TakeGlobalOptions(args);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "dwcli: %s\n", e.what());
    return kExitUsage;
  }
  if (context.global.version) {
    std::printf("dwcli (Discwright) %s\n", DWCLI_VERSION);
    return kExitOk;
  }
  if (args.empty()) {
    // Help that was asked for goes to standard output with success; a missing command prints the
    // same text to standard error as a usage error.
    PrintUsage(context.global.help ? stdout : stderr);
    return context.global.help ? kExitOk : kExitUsage;
  }
  // Set before any command runs, since layout code and Outcome ask for these flags later without
  // access to the context.
  SetForceGiven(context.global.force);
  SetStrictGiven(context.global.strict);
  // Opening a folder that holds no drive would make one there, with a blank disc.
  if (!context.global.help && !context.global.virtualDir.empty()) {
    const std::string problem = EmulatedDriveProblem(context.global.virtualDir);
    if (!problem.empty()) return Failure(problem);
  }
  // The first word picks the cdda branch and later names the group or the unknown command in
  // messages.
  const std::string first = args[0];
  if (first == "cdda") {
    // cdda leaves before the UI host and the interrupt handling are installed below, so it needs
    // its own Configure call.
    Console::Get().Configure(context.global.answer, context.global.quiet);
    return RunCddaCommand(context, args);
  }
  const CommandInfo* command = FindCommand(args);
  if (!command) {
    if (first == "help") {
      PrintUsage(stdout);
      return kExitOk;
    }
    // A group of two-word commands ("virtual") lists its members.
    std::string members;
    // The prefix includes the space, so "virtual" finds "virtual create" but not a name that
    // merely begins with the same letters.
    for (const CommandInfo& member : AllCommands())
      if (member.name.rfind(first + " ", 0) == 0)
        members += "  dwcli " + member.name + " " + member.synopsis + "\n";
    if (!members.empty()) {
      std::fputs(("usage:\n" + members).c_str(), context.global.help ? stdout : stderr);
      return context.global.help ? kExitOk : kExitUsage;
    }
    std::fprintf(stderr, "dwcli: unknown command %s (dwcli --help lists them)\n", first.c_str());
    return kExitUsage;
  }
  // Help is answered before the console, the UI host and the signal handling are set up, and
  // before the arguments are parsed, so missing operands do not matter.
  if (context.global.help) {
    PrintCommandHelp(*command);
    return kExitOk;
  }

  Console::Get().Configure(context.global.answer, context.global.quiet);
  context.ui = &InstallTerminalUiHost();
  InstallInterruptHandling();
  try {
    ParsedArgs parsed = ParseArgs(args, command->options);
    // With --json the ordinary result lines move away from standard output, leaving it to the
    // document. This has to be set before the command prints its first line.
    Console::Get().SetResultsOnStandardError(parsed.Has("--json"));
    int status = Outcome(command->run(context, parsed), *context.ui);
    // Results that never reached their reader: not a success.
    if (status == kExitOk && Console::Get().outputFailed()) {
      std::fprintf(stderr, "dwcli: standard output: %s\n",
                   std::strerror(Console::Get().outputError()));
      // Only a success is changed here: a more specific status such as 3 or 4 is kept even if the
      // output failed.
      status = kExitFailure;
    }
    // A script that asked for JSON gets a document on every outcome.
    if (parsed.Has("--json") && status != kExitOk && !JsonPrinted()) {
      Json document = JsonDocument(command->name);
      document.Set("error", JsonError(LastFailure().message, LastFailure().code));
      PrintJson(document);
    }
    return status;
  } catch (const UsageError& e) {
    // Caught ahead of the general handler so that wrong usage gets the synopsis and its own exit
    // status. Operand and option checks inside the commands end here too.
    std::fprintf(stderr, "dwcli %s: %s\nusage: dwcli %s %s\n", command->name.c_str(), e.what(),
                 command->name.c_str(), command->synopsis.c_str());
    return kExitUsage;
  } catch (const std::exception& e) {
    return Failure(e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Starts at argv + 1 to leave out the program name, so args[0] is the first word the user typed.
  std::vector<std::string> args(argv + 1, argv + argc);
  return Run(std::move(args));
}
