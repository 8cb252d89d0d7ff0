// The toc file parser: a track-at-a-time description in free form (statements need not keep
// to lines), strings in double quotes with backslash escapes, comments from "//" to the line's
// end. Each track takes its blocks from one file range, optionally behind a pre-gap of
// silence; a track put together from several pieces is refused.
#include <algorithm>
#include <cctype>
#include <optional>

#include "dwformats/sheet.h"
#include "sheet_text.h"

namespace dwformats {
namespace {

using detail::Upper;

// The kind tells a quoted "{" (Text) from a brace in the file's structure (Symbol), though both
// have the same value. line is where the token begins.
struct Token {
  enum Kind { Word, Text, Symbol, End } kind = End;
  std::string value;
  int line = 0;
};

// Cuts the text into tokens in one forward pass, without looking back. It keeps only a reference
// to the text, which must outlive it.
class Tokens {
 public:
  explicit Tokens(const std::string& text) : text_(text) {}

  // Reads the next token; false with *error set for an unterminated string or comment.
  bool Next(Token* token, std::string* error) {
    SkipBlanks();
    // Set after the blanks are skipped, so it is the token's own line and not that of the gap
    // before it.
    token->line = line_;
    token->value.clear();
    if (at_ >= text_.size()) {
      token->kind = Token::End;
      // SkipBlanks cannot report a fault itself; it leaves a flag and moves to the end of the
      // text, so an unclosed comment surfaces here.
      return !unterminatedComment_ ||
             detail::LineFault(error, "toc file", line_, "a comment is not closed");
    }
    const char c = text_[at_];
    if (c == '"') return String(token, error);
    // A colon is a symbol only where a token begins. Within a word it is kept, so "00:02:00"
    // arrives as one word for ParseMsf.
    if (c == '{' || c == '}' || c == ':' || c == ',') {
      token->kind = Token::Symbol;
      token->value = std::string(1, c);
      ++at_;
      return true;
    }
    token->kind = Token::Word;
    // SkipBlanks has stopped at a character that is neither blank nor the start of a comment, so
    // the word takes at least one character and the reading always moves on.
    while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) &&
           text_[at_] != '"' && text_[at_] != '{' && text_[at_] != '}' && text_[at_] != ',' &&
           !(text_[at_] == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/'))
      token->value += text_[at_++];
    return true;
  }

 private:
  void SkipBlanks() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      // Newlines that end a "//" comment are counted here too, because that branch stops in front
      // of them.
      if (c == '\n') {
        ++line_;
        ++at_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++at_;
      } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/') {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '*') {
        const std::size_t close = text_.find("*/", at_ + 2);
        const std::size_t end = close == std::string::npos ? text_.size() : close + 2;
        // Newlines inside the comment are counted in one go, which keeps later line numbers right.
        line_ += static_cast<int>(std::count(text_.begin() + static_cast<long>(at_),
                                             text_.begin() + static_cast<long>(end), '\n'));
        unterminatedComment_ = close == std::string::npos;
        at_ = end;
      } else {
        return;
      }
    }
  }

  bool String(Token* token, std::string* error) {
    token->kind = Token::Text;
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      // line_ has not moved yet, so the message names the line the string is on.
      if (c == '\n') return detail::LineFault(error, "toc file", line_, "a string is not closed");
      if (c == '\\' && at_ < text_.size()) {
        c = text_[at_++];
        // Octal escapes (\ooo) give any byte; any other escaped character stands for itself.
        if (c >= '0' && c <= '7') {
          // At most two more digits follow: \101 gives 65, "A". Three digits can reach 511, so the
          // mask keeps the low byte.
          int value = c - '0';
          for (int i = 0; i < 2 && at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '7';
               ++i)
            value = value * 8 + (text_[at_++] - '0');
          c = static_cast<char>(value & 0xFF);
        }
      }
      token->value += c;
    }
    if (at_ >= text_.size())
      return detail::LineFault(error, "toc file", line_, "a string is not closed");
    ++at_;
    return true;
  }

  const std::string& text_;
  std::size_t at_ = 0;
  int line_ = 1;
  bool unterminatedComment_ = false;
};

struct TocMode {
  const char* toc;
  const char* cue;  // "" for a mode no layout of ours holds
};
// Modes with an empty cue name are listed so that Track can call them unsupported, where a word
// missing from the table is a bad mode.
constexpr TocMode kTocModes[] = {
    {"AUDIO", "AUDIO"},
    {"MODE1", "MODE1/2048"},
    {"MODE1_RAW", "MODE1/2352"},
    {"MODE2", "MODE2/2336"},
    {"MODE2_FORM_MIX", "MODE2/2336"},
    {"MODE2_RAW", "MODE2/2352"},
    {"MODE0", ""},
    {"MODE2_FORM1", ""},
    {"MODE2_FORM2", ""},
};

// The track being read, until its last statement.
struct TrackDraft {
  // Positions stay apart from the track until FinishTrack, because START may come before or after
  // the file and the final index positions depend on both.
  SheetTrack track;
  bool haveFile = false;
  std::int64_t silence = 0;           // blocks of SILENCE, ZERO or PREGAP before the file
  std::int64_t start = -1;            // START: blocks from the track's beginning, -1 when absent
  std::vector<std::int64_t> indexes;  // INDEX: blocks from START
};

// A recursive descent parser with one token of lookahead. Methods that read a construct expect its
// first token in token_ and leave the token after it there. On false the message has been set and
// parsing stops. The text, baseDir and sheet are held by reference and must outlive the parser.
class TocParser {
 public:
  TocParser(const std::string& text, const std::string& baseDir, Sheet* sheet, std::string* error)
      : tokens_(text), baseDir_(baseDir), sheet_(*sheet), error_(error) {}

  bool Parse() {
    // Loads the first token, which everything below relies on.
    if (!Advance()) return false;
    while (token_.kind != Token::End) {
      const std::string word = Upper(token_.value);
      if (token_.kind != Token::Word) return Fault("unexpected " + Shown());
      if (word == "TRACK") {
        if (!Track()) return false;
      } else if (!sheet_.tracks.empty() || draft_) {
        // Statements about the disc must precede all tracks. The draft is tested as well, since
        // the first track joins sheet_.tracks only once it is finished.
        return Fault("unexpected " + Shown());
      } else if (word == "CD_DA" || word == "CD_ROM" || word == "CD_ROM_XA" || word == "CD_I") {
        // The disc type is read past and not stored.
        if (!Advance()) return false;
      } else if (word == "CATALOG") {
        std::string catalog;
        if (!Advance() || !TextValue(&catalog)) return false;
        if (!detail::ValidCatalog(catalog)) return Fault("CATALOG needs 13 digits");
        sheet_.catalog = catalog;
      } else if (word == "CD_TEXT") {
        if (!CdText(&sheet_.text)) return false;
      } else {
        return Fault("unknown statement " + token_.value);
      }
    }
    // A track is otherwise finished by the TRACK after it; the last one has none.
    if (!FinishTrack()) return false;
    if (sheet_.tracks.empty()) {
      if (error_) *error_ = "the toc file describes no track";
      return false;
    }
    return true;
  }

 private:
  bool Advance() { return tokens_.Next(&token_, error_); }
  // Names the line of the current token, so code that has already read on keeps the earlier line
  // and calls LineFault directly.
  bool Fault(const std::string& reason) {
    return detail::LineFault(error_, "toc file", token_.line, reason);
  }
  std::string Shown() const {
    return token_.kind == Token::End ? std::string("end of file") : "\"" + token_.value + "\"";
  }
  // Only unquoted words match, so a string "TRACK" is never taken for the keyword; word must be
  // given in upper case.
  bool Is(const char* word) const {
    return token_.kind == Token::Word && Upper(token_.value) == word;
  }

  bool TextValue(std::string* value) {
    if (token_.kind != Token::Text) return Fault("expected a string in double quotes");
    *value = token_.value;
    return Advance();
  }

  // A position or length: "MM:SS:FF", or a bare number of units (samples, bytes).
  bool Amount(std::int64_t* blocks, std::uint32_t unitsPerBlock, const char* what) {
    // Bare numbers must fill whole blocks. Audio has 44100 / 75 = 588 samples a block, so 1176 is
    // 2 blocks and 1000 is refused.
    if (token_.kind != Token::Word) return Fault("expected " + std::string(what));
    const std::string& v = token_.value;
    if (v.find(':') != std::string::npos) {
      if (!ParseMsf(v, blocks)) return Fault("bad " + std::string(what) + " " + v);
    } else {
      // Twelve digits at most keep std::stoll in range.
      if (v.empty() || v.size() > 12 ||
          !std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); }))
        return Fault("bad " + std::string(what) + " " + v);
      const std::int64_t units = std::stoll(v);
      if (units % unitsPerBlock != 0)
        return Fault(std::string(what) + " " + v + " does not end on a block");
      *blocks = units / unitsPerBlock;
    }
    return Advance();
  }
  // Looks without reading on, which lets callers tell an optional amount from the next keyword.
  bool IsAmount() const {
    return token_.kind == Token::Word && !token_.value.empty() &&
           (std::isdigit(static_cast<unsigned char>(token_.value[0])) != 0);
  }

  // CD_TEXT { LANGUAGE_MAP { ... } LANGUAGE 0 { TITLE "..." ... } ... }: block 0 is kept.
  bool CdText(SheetText* text) {
    if (!Advance()) return false;
    if (token_.value != "{") return Fault("CD_TEXT needs { }");
    if (!Advance()) return false;
    // The kind is tested too, so a quoted "}" does not end the group.
    while (token_.value != "}" || token_.kind != Token::Symbol) {
      if (token_.kind == Token::End) return Fault("CD_TEXT is not closed");
      if (Is("LANGUAGE_MAP")) {
        if (!Advance() || !SkipBlock()) return false;
      } else if (Is("LANGUAGE")) {
        if (!Advance()) return false;
        // Noted before the next Advance replaces the token. Other languages go through the same
        // syntax checks, but their fields are dropped.
        const bool blockZero = token_.value == "0";
        if (!Advance()) return false;
        if (token_.value != "{") return Fault("LANGUAGE needs { }");
        if (!Advance()) return false;
        while (!(token_.kind == Token::Symbol && token_.value == "}")) {
          if (token_.kind != Token::Word) return Fault("unexpected " + Shown());
          // Copied because the Advance below overwrites token_.
          const std::string field = Upper(token_.value);
          if (!Advance()) return false;
          std::string value;
          if (token_.kind == Token::Text) {
            value = token_.value;
            if (!Advance()) return false;
          } else if (token_.value == "{") {
            if (!SkipBlock()) return false;  // binary fields such as SIZE_INFO
          } else {
            return Fault("CD-TEXT field " + field + " needs a string");
          }
          // Fields of block 0 that match none of the names below are passed over without a fault.
          if (!blockZero) continue;
          if (field == "TITLE") text->title = value;
          if (field == "PERFORMER") text->performer = value;
          if (field == "SONGWRITER") text->songwriter = value;
          if (field == "COMPOSER") text->composer = value;
          if (field == "ARRANGER") text->arranger = value;
          if (field == "MESSAGE") text->message = value;
        }
        if (!Advance()) return false;
      } else {
        return Fault("unexpected " + Shown() + " in CD_TEXT");
      }
    }
    return Advance();
  }

  // Skips a { ... } group with nested groups; the token after it is current afterwards.
  bool SkipBlock() {
    // Expects the opening brace as the current token. For { 0 { 1 } } the depth runs 1, 2, 1, 0,
    // and the Advance after the last brace ends on the token behind the group.
    if (token_.value != "{") return Fault("expected {");
    int depth = 0;
    do {
      // Without this test an unclosed group would loop forever, as Next keeps returning End.
      if (token_.kind == Token::End) return Fault("a { } group is not closed");
      if (token_.kind == Token::Symbol && token_.value == "{") ++depth;
      if (token_.kind == Token::Symbol && token_.value == "}") --depth;
      if (!Advance()) return false;
    } while (depth > 0);
    return true;
  }

  // Tracks cut from the same file share one entry, which keeps the line that named it first. The
  // same path read as another type gets an entry of its own, since its bytes are taken
  // differently.
  std::size_t FileEntry(const std::string& name, SheetFileType type, int line) {
    const std::string path = ResolveSheetPath(name, baseDir_);
    for (std::size_t i = 0; i < sheet_.files.size(); ++i)
      if (sheet_.files[i].path == path && sheet_.files[i].type == type) return i;
    sheet_.files.push_back(SheetFile{path, type, line});
    return sheet_.files.size() - 1;
  }

  static bool IsWavName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && Upper(name.substr(dot)) == ".WAV";
  }
  // A name without any extension counts as raw too.
  static bool IsRawName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : Upper(name.substr(dot));
    return ext.empty() || ext == ".BIN" || ext == ".RAW" || ext == ".CDR" || ext == ".CDDA" ||
           ext == ".IMG";
  }

  bool Track() {
    // The previous track has to be stored first, because the new number is derived from the count
    // of stored tracks.
    if (!FinishTrack()) return false;
    const int line = token_.line;
    if (!Advance()) return false;
    const std::string modeWord = Upper(token_.value);
    const auto mode = std::find_if(std::begin(kTocModes), std::end(kTocModes),
                                   [&](const TocMode& m) { return modeWord == m.toc; });
    if (token_.kind != Token::Word || mode == std::end(kTocModes))
      return Fault("bad track mode " + token_.value);
    if (mode->cue[0] == '\0') return Fault("track mode " + token_.value + " is not supported");
    draft_.emplace();
    // Refers into draft_, so it holds only until FinishTrack resets the draft.
    SheetTrack& t = draft_->track;
    t.line = line;
    t.number = static_cast<int>(sheet_.tracks.size()) + 1;
    if (t.number > 99) return Fault("more than 99 tracks");
    t.mode = mode->cue;
    t.fileBlock = detail::FileBlockOfMode(t.mode);
    if (!Advance()) return false;
    if (Is("RW") || Is("RW_RAW")) return Fault("sub-channel data is not supported");

    // Statements may come in any order apart from the checks below. The next TRACK stays current,
    // for Parse to handle.
    while (token_.kind == Token::Word && !Is("TRACK")) {
      const std::string word = Upper(token_.value);
      if (word == "NO") {
        if (!Advance()) return false;
        // Both flags start out false, so NO only has to be read past.
        if (!Is("COPY") && !Is("PRE_EMPHASIS")) return Fault("NO takes COPY or PRE_EMPHASIS");
        if (!Advance()) return false;
      } else if (word == "COPY") {
        t.copyPermitted = true;
        if (!Advance()) return false;
      } else if (word == "PRE_EMPHASIS") {
        t.preEmphasis = true;
        if (!Advance()) return false;
      } else if (word == "TWO_CHANNEL_AUDIO" || word == "FOUR_CHANNEL_AUDIO") {
        t.fourChannel = word == "FOUR_CHANNEL_AUDIO";
        if (!Advance()) return false;
      } else if (word == "ISRC") {
        std::string isrc;
        if (!Advance() || !TextValue(&isrc)) return false;
        if (!detail::ValidIsrc(isrc)) return Fault("bad ISRC " + isrc);
        t.isrc = isrc;
      } else if (word == "CD_TEXT") {
        if (!CdText(&t.text)) return false;
      } else if (word == "PREGAP" || word == "SILENCE" || word == "ZERO") {
        if (draft_->haveFile) return Fault(word + " after the track's file is not supported");
        if (!Advance()) return false;
        if (word == "ZERO" && token_.kind == Token::Word && !IsAmount() && !Advance())
          return false;  // ZERO may name a data mode first
        std::int64_t blocks = 0;
        if (!Amount(&blocks, 588, "length")) return false;
        // Several silent pieces before the file add up to one length.
        draft_->silence += blocks;
        if (word == "PREGAP") {
          if (draft_->start >= 0) return Fault("PREGAP after START");
          // PREGAP acts as silence plus START: the track begins after all the silence so far.
          // SILENCE added later would then lie behind START, which FinishTrack refuses.
          draft_->start = draft_->silence;
        }
      } else if (word == "FILE" || word == "AUDIOFILE" || word == "DATAFILE") {
        if (!SourceFile(word)) return false;
      } else if (word == "START") {
        if (draft_->start >= 0) return Fault("a second START or START after PREGAP");
        if (!Advance()) return false;
        // "START" alone marks the track's length so far: the silence before its file.
        std::int64_t at = draft_->silence;
        if (IsAmount()) {
          if (!Amount(&at, 588, "START")) return false;
        } else if (draft_->haveFile) {
          // How far the file reaches may be unknown here, as its length is optional, so the
          // position has to be given.
          return Fault("START needs a position after the track's file");
        }
        draft_->start = at;
      } else if (word == "INDEX") {
        std::int64_t at = 0;
        // Kept because Amount reads on to the next token, which may be on a later line.
        const int line = token_.line;
        if (!Advance() || !Amount(&at, 588, "INDEX")) return false;
        // Positions count from START, where INDEX 01 lies, so the first must be above 0 and each
        // later one above the one before.
        if (at <= (draft_->indexes.empty() ? 0 : draft_->indexes.back()))
          return detail::LineFault(error_, "toc file", line, "INDEX out of order");
        draft_->indexes.push_back(at);
      } else {
        return Fault("unknown statement " + token_.value);
      }
    }
    if (token_.kind != Token::End && !Is("TRACK")) return Fault("unexpected " + Shown());
    return true;
  }

  // FILE|AUDIOFILE "name" [SWAP] [#offset] start [length], DATAFILE "name" [#offset] [length].
  bool SourceFile(const std::string& word) {
    SheetTrack& t = draft_->track;
    const int line = token_.line;
    if (draft_->haveFile) return Fault("a track from more than one file is not supported");
    const bool data = word == "DATAFILE";
    // True in both wrong pairings: DATAFILE in an audio track, and FILE or AUDIOFILE in a data
    // track.
    if (data == t.Audio()) return Fault(word + " does not fit a " + t.mode + " track");
    std::string name;
    if (!Advance() || !TextValue(&name)) return false;
    if (name.empty()) return Fault(word + " names no file");
    bool swap = false;
    if (Is("SWAP")) {
      swap = true;
      if (!Advance()) return false;
    }
    std::int64_t offset = 0;
    if (token_.kind == Token::Word && !token_.value.empty() && token_.value[0] == '#') {
      const std::string digits = token_.value.substr(1);
      // Fifteen digits at most keep std::stoll in range.
      if (digits.empty() || digits.size() > 15 ||
          !std::all_of(digits.begin(), digits.end(),
                       [](unsigned char c) { return std::isdigit(c); }))
        return Fault("bad byte offset " + token_.value);
      offset = std::stoll(digits);
      if (!Advance()) return false;
    }
    std::int64_t start = 0;
    // Audio files must give a start; DATAFILE has none and begins at block 0 behind the offset.
    if (!data && !Amount(&start, 588, "start")) return false;
    // A bare number counts samples for audio and bytes for data: 4096 in a MODE1/2048 track is 2
    // blocks. When it is absent, length stays -1.
    if (IsAmount() && !Amount(&t.length, data ? t.fileBlock : 588, "length")) return false;
    // Data is always Binary. For audio a .wav name wins over SWAP; otherwise SWAP means
    // little-endian samples, a raw name without it big-endian ones, and the rest goes to the
    // decoder.
    SheetFileType type = SheetFileType::Binary;
    if (!data)
      type = IsWavName(name)   ? SheetFileType::Wave
             : swap            ? SheetFileType::Binary
             : IsRawName(name) ? SheetFileType::Motorola
                               : SheetFileType::Wave;
    t.file = FileEntry(name, type, line);
    // Set even without "#", so a toc track's positions always count from this byte and not from
    // the block sizes of earlier tracks.
    t.byteOffset = offset;
    t.index1 = start;  // moved by START when the track ends
    draft_->haveFile = true;
    return true;
  }

  // Turns the draft's positions into file blocks and stores the track. With 150 blocks of silence,
  // a file start of 0 and START at 225, 75 blocks of pre-gap come from the file: pregap is 150,
  // index0 is 0, index1 is 75, and an INDEX of 750 becomes 825.
  bool FinishTrack() {
    // The first TRACK of a file has nothing before it to finish.
    if (!draft_) return true;
    TrackDraft& d = *draft_;
    SheetTrack& t = d.track;
    if (!d.haveFile)
      return detail::LineFault(error_, "toc file", t.line,
                               "track " + std::to_string(t.number) + " names no file");
    const std::int64_t start = d.start < 0 ? 0 : d.start;
    if (start < d.silence)
      return detail::LineFault(
          error_, "toc file", t.line,
          "track " + std::to_string(t.number) + ": silence after START is not supported");
    const std::int64_t filePregap = start - d.silence;
    // INDEX 01 must lie inside the track; with a length of -1 there is no end to compare with
    // here.
    if (t.length >= 0 && filePregap >= t.length)
      return detail::LineFault(error_, "toc file", t.line,
                               "track " + std::to_string(t.number) + ": START lies past its end");
    t.pregap = d.silence;
    // Saved first, as index1 is overwritten two lines below.
    const std::int64_t fileStart = t.index1;
    // Without a pre-gap in the file index0 stays -1, and FirstFrame falls back to index1.
    if (filePregap > 0) t.index0 = fileStart;
    t.index1 = fileStart + filePregap;
    for (std::int64_t index : d.indexes) t.indexes.push_back(t.index1 + index);
    sheet_.tracks.push_back(t);
    // An empty draft means no track is open; d and t must not be used after this.
    draft_.reset();
    return true;
  }

  Tokens tokens_;
  Token token_;
  const std::string& baseDir_;
  Sheet& sheet_;
  std::string* error_;
  std::optional<TrackDraft> draft_;
};

}  // namespace

bool ParseTocFile(const std::string& text, const std::string& baseDir, Sheet* sheet,
                  std::string* error) {
  *sheet = Sheet();
  // The sheet has to be empty by now, since the parser appends to it and numbers tracks by its
  // size. After a failure it keeps the tracks finished before the fault.
  TocParser parser(text, baseDir, sheet, error);
  return parser.Parse();
}

}  // namespace dwformats
