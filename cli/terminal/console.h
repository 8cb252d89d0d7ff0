// The terminal the program talks to: whether questions can be asked, the answers given on the
// command line, and one place that writes lines to standard error around a live progress line.
#pragma once

#include "dwjobs/texts.h"

#include <cerrno>
#include <string>

namespace dwcli {

// How questions are answered: asked on a terminal, or answered by --yes / --no.
enum class Answer { Ask, Yes, No };

class Console {
 public:
  static Console& Get();

  void Configure(Answer answer, bool quiet);
  Answer answer() const { return answer_; }
  bool quiet() const { return quiet_; }
  // Questions are asked only when both standard input and standard error are terminals.
  bool interactive() const { return interactive_; }
  // A progress bar is drawn in place only on a terminal.
  bool drawsInPlace() const { return errTty_; }
  // The width of the terminal, 0 when unknown; a live line is kept within it.
  int columns() const;

  // A line on standard error; a live progress line is cleared first and drawn again after.
  void Line(const std::string& text);
  // A line on standard output (results of a command); with --json on standard error, so that
  // standard output holds the document alone.
  void Out(const std::string& text);
  void SetResultsOnStandardError(bool on) { resultsOnStderr_ = on; }
  // The --json document, on standard output.
  void Document(const std::string& text);
  // Standard output refused a line (a closed pipe, a full disk): the results did not arrive,
  // so the command has not succeeded.
  bool outputFailed() const { return outputError_ != 0; }
  int outputError() const { return outputError_; }
  void NoteOutputFailed(int error) {
    if (outputError_ == 0) outputError_ = error != 0 ? error : EIO;
  }
  // Sets (or with an empty text clears) the live line drawn in place on a terminal.
  void SetLiveLine(const std::string& text);
  // Ends the live line: it stays on screen and later lines go below it.
  void FinishLiveLine();
  // Asks on the terminal; returns the answer typed (without the line end), or nullopt-like
  // empty with ok=false at the end of input.
  std::string Prompt(const std::string& question, bool* ok);

 private:
  Console();
  void ClearLive();
  void DrawLive();

  Answer answer_ = Answer::Ask;
  bool quiet_ = false;
  bool interactive_ = false;
  bool errTty_ = false;
  std::string live_;
  bool liveShown_ = false;
  int outputError_ = 0;  // errno of the first refused write
  bool resultsOnStderr_ = false;
};

// The system's texts use "\r\n" and "\r" for line breaks and may end in blanks or tabs; on a
// terminal they become plain lines.
std::string PlainText(const std::string& text);
using dwjobs::Substitute;

}  // namespace dwcli
