// Cue sheets and toc files read into the one sheet model: every statement of a full sheet of
// each kind, and the faults each kind refuses with its line.
#include <gtest/gtest.h>

#include "dwformats/sheet.h"

namespace {

using dwformats::Sheet;
using dwformats::SheetFileType;

// Order in the text decides where a statement lands: TITLE and PERFORMER before the first TRACK
// belong to the sheet, the same words after a TRACK to that track. The five tracks lie in four
// files of four types, so that one pass covers a file shared by two tracks, an absolute path and a
// data track.
TEST(CueSheet, EveryStatement) {
  // The first line starts with a UTF-8 byte order mark and ends in CR LF, the others end in LF
  // alone; both kinds of line end must count as one line for the line number checked below.
  // Operands come with and without quotes, and "a b.flac" needs its quotes for the space.
  const char* text =
      "\xEF\xBB\xBFREM GENRE Rock\r\n"
      "CATALOG 0123456789012\n"
      "PERFORMER \"The Band\"\n"
      "TITLE \"An Album\"\n"
      "CDTEXTFILE \"disc.cdt\"\n"
      "FILE \"a b.flac\" WAVE\n"
      "  TRACK 01 AUDIO\n"
      "    TITLE \"One\"\n"
      "    SONGWRITER Someone Else\n"
      "    FLAGS DCP PRE\n"
      "    ISRC ABCDE1234567\n"
      "    INDEX 01 00:00:00\n"
      "  TRACK 02 AUDIO\n"
      "    INDEX 00 01:00:00\n"
      "    INDEX 01 01:02:00\n"
      "    INDEX 02 01:30:10\n"
      "    POSTGAP 00:01:00\n"
      "FILE /abs/side.mp3 MP3\n"
      "  TRACK 03 AUDIO\n"
      "    PREGAP 00:02:00\n"
      "    INDEX 01 00:00:00\n"
      "FILE data.raw MOTOROLA\n"
      "  TRACK 04 AUDIO\n"
      "    INDEX 01 00:00:00\n"
      "FILE data.bin BINARY\n"
      "  TRACK 05 MODE1/2352\n"
      "    INDEX 01 00:00:00\n";
  Sheet sheet;
  std::string error;
  // The second argument is the directory that relative names in the sheet are joined to. ASSERT
  // stops here on a failure, as the checks below index into vectors a failed parse may leave
  // empty.
  ASSERT_TRUE(dwformats::ParseCueSheet(text, "/music", &sheet, &error)) << error;
  EXPECT_EQ(sheet.catalog, "0123456789012");
  EXPECT_EQ(sheet.text.title, "An Album");
  EXPECT_EQ(sheet.text.performer, "The Band");
  EXPECT_EQ(sheet.cdTextFile, "/music/disc.cdt");
  ASSERT_EQ(sheet.files.size(), 4u);
  EXPECT_EQ(sheet.files[0].path, "/music/a b.flac");
  EXPECT_EQ(sheet.files[0].type, SheetFileType::Wave);
  // An absolute name is kept as written, not joined to /music.
  EXPECT_EQ(sheet.files[1].path, "/abs/side.mp3");
  EXPECT_EQ(sheet.files[1].type, SheetFileType::Mp3);
  EXPECT_EQ(sheet.files[2].type, SheetFileType::Motorola);
  EXPECT_EQ(sheet.files[3].type, SheetFileType::Binary);
  ASSERT_EQ(sheet.tracks.size(), 5u);
  const auto& one = sheet.tracks[0];
  EXPECT_EQ(one.text.title, "One");
  EXPECT_EQ(one.text.songwriter, "Someone Else");
  // DCP and PRE stand on one FLAGS line and must both be set, while the flag not named stays
  // false.
  EXPECT_TRUE(one.copyPermitted && one.preEmphasis && !one.fourChannel);
  EXPECT_EQ(one.isrc, "ABCDE1234567");
  const auto& two = sheet.tracks[1];
  // A track refers to its file by position in sheet.files. Track 2 has no FILE of its own and so
  // stays with the first one.
  EXPECT_EQ(two.file, 0u);
  // Times are minutes:seconds:blocks with 75 blocks to the second: 01:00:00 is 60 * 75 = 4500 and
  // 01:02:00 is 62 * 75 = 4650, both counted from the start of the file.
  EXPECT_EQ(two.index0, 4500);
  EXPECT_EQ(two.index1, 4650);
  // Only indexes from 02 on are listed here, since 00 and 01 have their own fields; 01:30:10 is 90
  // * 75 + 10 = 6760.
  EXPECT_EQ(two.indexes, std::vector<std::int64_t>{6760});
  EXPECT_EQ(two.postgap, 75);
  // The line of the TRACK statement, counted from 1.
  EXPECT_EQ(two.line, 13);
  EXPECT_EQ(sheet.tracks[2].pregap, 150);
  EXPECT_EQ(sheet.tracks[4].mode, "MODE1/2352");
  EXPECT_EQ(sheet.tracks[4].fileBlock, 2352u);
  // The cue sheet places the track by its index alone, so the byte offset stays at -1, unlike the
  // toc file's tracks with a # offset.
  EXPECT_EQ(sheet.tracks[4].byteOffset, -1);
}

// The same track layout from a toc file: positions and lengths, pre-gaps of silence and in
// the file, CD-TEXT of block 0, one file shared by tracks.
TEST(TocFile, EveryStatement) {
  const char* text =
      "CD_DA\n"
      "CATALOG \"0123456789012\"\n"
      "CD_TEXT { LANGUAGE_MAP { 0 : EN }\n"
      "  LANGUAGE 0 { TITLE \"An \\\"Album\\\"\" PERFORMER \"The Band\" SIZE_INFO { 1, 2 } }\n"
      "  LANGUAGE 1 { TITLE \"Other\" } }\n"
      "/* a comment\n over lines */\n"
      "TRACK AUDIO\n"
      "NO COPY PRE_EMPHASIS TWO_CHANNEL_AUDIO\n"
      "ISRC \"ABCDE1234567\"\n"
      "CD_TEXT { LANGUAGE 0 { TITLE \"One\" } }\n"
      "FILE \"album.wav\" 0 01:00:00 // first minute\n"
      "TRACK AUDIO\n"
      "COPY\n"
      "FILE \"album.wav\" 00:58:00 02:00:00\n"
      "START 00:02:00\n"
      "INDEX 00:30:00\n"
      "TRACK AUDIO\n"
      "PREGAP 00:02:00\n"
      "AUDIOFILE \"raw.bin\" 0\n"
      "TRACK AUDIO\n"
      "SILENCE 00:01:00\n"
      "START\n"
      "FILE \"/abs/swapped.cdda\" SWAP #4704 0 588\n"
      "TRACK MODE1_RAW\n"
      "DATAFILE \"data.bin\" #1000 00:10:00\n";
  Sheet sheet;
  std::string error;
  ASSERT_TRUE(dwformats::ParseTocFile(text, "/music", &sheet, &error)) << error;
  EXPECT_EQ(sheet.catalog, "0123456789012");
  // The escaped quotes lose their backslashes, and the title of LANGUAGE 1, though it comes later,
  // must not replace this one.
  EXPECT_EQ(sheet.text.title, "An \"Album\"");
  EXPECT_EQ(sheet.text.performer, "The Band");
  // Five tracks but four files: album.wav is named twice and gets a single entry.
  ASSERT_EQ(sheet.files.size(), 4u);
  EXPECT_EQ(sheet.files[0].path, "/music/album.wav");
  EXPECT_EQ(sheet.files[0].type, SheetFileType::Wave);
  EXPECT_EQ(sheet.files[1].type, SheetFileType::Motorola);  // raw audio is big-endian
  EXPECT_EQ(sheet.files[2].path, "/abs/swapped.cdda");
  EXPECT_EQ(sheet.files[2].type, SheetFileType::Binary);  // SWAP: little-endian
  ASSERT_EQ(sheet.tracks.size(), 5u);
  const auto& one = sheet.tracks[0];
  EXPECT_TRUE(!one.copyPermitted && one.preEmphasis);
  EXPECT_EQ(one.isrc, "ABCDE1234567");
  EXPECT_EQ(one.text.title, "One");
  // Without START the track has no pre-gap, which -1 marks; 0 would be a position in the file.
  EXPECT_EQ(one.index0, -1);
  EXPECT_EQ(one.index1, 0);
  EXPECT_EQ(one.length, 4500);
  const auto& two = sheet.tracks[1];
  EXPECT_EQ(two.file, 0u);
  EXPECT_TRUE(two.copyPermitted);
  // The track's part of the file starts at 00:58:00, 58 * 75 = 4350, and START 00:02:00 puts index
  // 1 at 4350 + 150 = 4500.
  EXPECT_EQ(two.index0, 4350);
  EXPECT_EQ(two.index1, 4500);
  // The length counts from the start of the part taken from the file, pre-gap included: 02:00:00
  // is 120 * 75 = 9000.
  EXPECT_EQ(two.length, 9000);
  // INDEX counts from START, not from the start of the track: 4500 + 30 * 75 = 6750, where
  // counting from 4350 would give 6600.
  EXPECT_EQ(two.indexes, std::vector<std::int64_t>{6750});
  // PREGAP is silence that is not in the file, so it has its own field and index 1 stays at the
  // file's start.
  EXPECT_EQ(sheet.tracks[2].pregap, 150);
  EXPECT_EQ(sheet.tracks[2].index1, 0);
  // SILENCE before the file, closed by START, comes out as a pre-gap just as PREGAP does: one
  // second, 75 blocks.
  EXPECT_EQ(sheet.tracks[3].pregap, 75);
  EXPECT_EQ(sheet.tracks[3].byteOffset, 4704);
  // Plain numbers count samples: 588 samples of 4 bytes are 2352 bytes, one block.
  EXPECT_EQ(sheet.tracks[3].length, 1);
  const auto& data = sheet.tracks[4];
  EXPECT_EQ(data.mode, "MODE1/2352");
  // The # offset is in bytes and need not be a multiple of the block size.
  EXPECT_EQ(data.byteOffset, 1000);
  EXPECT_EQ(data.length, 750);
}

// One refused text: toc picks the parser, and reason is a part of the message, so a row may leave
// out the wording after it.
struct BadSheet {
  bool toc;
  const char* text;
  const char* reason;
};

class BadSheets : public testing::TestWithParam<BadSheet> {};

// Both parsers must return false and fill in error; the text is printed on a failure to tell the
// rows apart.
TEST_P(BadSheets, AreRefusedWithTheirLine) {
  Sheet sheet;
  std::string error;
  const BadSheet& c = GetParam();
  const bool parsed = c.toc ? dwformats::ParseTocFile(c.text, "/d", &sheet, &error)
                            : dwformats::ParseCueSheet(c.text, "/d", &sheet, &error);
  EXPECT_FALSE(parsed) << c.text;
  EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadSheets,
    testing::Values(
        BadSheet{false, "", "describes no track"},
        BadSheet{false, "FILE a.bin BINARY\nTRACK 01 MODE1/2336\nINDEX 01 00:00:00\n",
                 "line 2: track mode MODE1/2336 is not supported"},
        BadSheet{false, "FILE a.bin BINARY\nTRACK 01 AUDIO\n", "line 2: track 1 has no INDEX 01"},
        BadSheet{false, "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nSPIN 3\n",
                 "line 4: unknown statement SPIN"},
        BadSheet{false, "TRACK 01 AUDIO\n", "line 1: TRACK before any FILE"},
        BadSheet{false, "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:80\n",
                 "line 3: bad INDEX"},
        BadSheet{false, "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:01:00\nINDEX 03 00:02:00\n",
                 "line 4: INDEX 03 out of order"},
        BadSheet{false, "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:01:00\nINDEX 00 00:00:00\n",
                 "line 4: INDEX 00 after INDEX 01"},
        BadSheet{false, "FILE a.bin BINARY\nTRACK 02 AUDIO\nINDEX 01 0:0:0\nTRACK 01 AUDIO\n",
                 "line 4: track number 01 out of order"},
        BadSheet{false, "FILE a.bin BINARY\nTRACK x1 AUDIO\n", "line 2: bad track number x1"},
        BadSheet{false, "FILE a.ogg OGG\n", "line 1: file type OGG is not supported"},
        BadSheet{false, "FILE a.wav WAVE\nTRACK 01 MODE1/2048\n", "line 2: a data track must"},
        BadSheet{false, "CATALOG 123\n", "line 1: CATALOG needs 13 digits"},
        BadSheet{false, "FILE a.bin BINARY\nTRACK 01 AUDIO\nISRC abc\n", "line 3: bad ISRC"},
        BadSheet{false, "FILE a.bin BINARY\nTRACK 01 AUDIO\nFLAGS LOUD\n",
                 "line 3: unknown flag LOUD"},
        BadSheet{false, "PREGAP 00:02:00\n", "line 1: PREGAP outside a track"},
        BadSheet{true, "", "describes no track"},
        BadSheet{true, "TRACK AUDIO\n", "line 1: track 1 names no file"},
        BadSheet{true, "TRACK MODE2_FORM1\n", "line 1: track mode MODE2_FORM1 is not supported"},
        BadSheet{true, "TRACK AUDIO\nFILE \"a.wav\" 0\nFILE \"b.wav\" 0\n",
                 "line 3: a track from more than one file"},
        BadSheet{true, "TRACK AUDIO\nFILE \"a.wav\" 0\nSILENCE 00:01:00\n",
                 "line 3: SILENCE after the track's file"},
        BadSheet{true, "TRACK AUDIO\nFILE \"a.wav\" 100\n",
                 "line 2: start 100 does not end on a block"},
        BadSheet{true, "TRACK AUDIO\nFILE \"a.wav\" 0 00:01:00\nSTART 00:02:00\n",
                 "line 1: track 1: START lies past its end"},
        BadSheet{true, "TRACK AUDIO\nDATAFILE \"a.bin\"\n", "line 2: DATAFILE does not fit"},
        BadSheet{true, "TRACK AUDIO\nFILE \"a.wav 0\n", "line 2: a string is not closed"},
        BadSheet{true, "/* open\nTRACK AUDIO\n", "line 3: a comment is not closed"},
        BadSheet{true, "TRACK AUDIO RW\n", "line 1: sub-channel data is not supported"},
        BadSheet{true, "TRACK AUDIO\nFILE \"a.wav\" 0\nINDEX 00:01:00\nINDEX 00:00:10\n",
                 "line 4: INDEX out of order"},
        BadSheet{true, "CD_TEXT { LANGUAGE 0 { TITLE \"x\" }\n", "line 2: CD_TEXT is not closed"},
        BadSheet{true, "TRACK AUDIO\nFILE \"a.wav\" 0\nCATALOG \"0123456789012\"\n",
                 "line 3: unknown statement CATALOG"}));

}  // namespace
