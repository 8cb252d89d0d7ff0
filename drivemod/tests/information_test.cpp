// Disc and track information from scripted drive answers: the records as decoded, and answers
// that claim more than they hold (which must never make the module write outside a record).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "module_fixture.h"

namespace drive_test {
namespace {

// Runs the module's information calls against a scripted recorder and checks the records they
// fill, the codes they return and the command bytes they send. Builder functions lay out vendor
// track and disc answers and TOCs byte by byte, with counts and lengths that can disagree with the
// data behind them. The Information fixture registers those answers on the recorder by opcode, so
// a test scripts first, then calls an entry through CALL, then inspects the record and the sent
// commands. Registering an answer again replaces the earlier one, which lets one test step through
// several discs.
#define CALL(fixture, name) ((fixture).template Entry<decltype(&::name)>(#name))

// One track entry before packing. TrackInfo spreads these fields over 20 bytes: control and
// modeCode go into high nibbles, start to offset 4 and second to offset 12, and the remaining
// bytes stay zero.
struct Entry20 {
  uint8_t control;
  uint8_t modeCode;
  uint8_t stateL;
  uint8_t stateS;
  uint32_t start;
  uint32_t second;
};

void PutBe32(Bytes& data, std::size_t at, uint32_t value) {
  // Most significant byte first: i = 0 shifts by 24 and i = 3 by 0, so 0x1234 is stored as 00 00
  // 12 34.
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The count in the header is independent of the number of entries, so a test can claim 50 tracks
// and supply one.
Bytes TrackInfo(uint8_t discFormat, uint8_t count, const std::vector<Entry20>& entries) {
  Bytes data(4 + 20 * entries.size(), 0);
  data[2] = discFormat;
  data[3] = count;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = 4 + 20 * i;
    data[at + 1] = static_cast<uint8_t>(entries[i].control << 4);
    // Mode code 2 with stateL 1 packs to 0x21. stateL has to stay below 16 or it would change the
    // mode code.
    data[at + 2] = static_cast<uint8_t>((entries[i].modeCode << 4) | entries[i].stateL);
    data[at + 3] = entries[i].stateS;
    PutBe32(data, at + 4, entries[i].start);
    PutBe32(data, at + 12, entries[i].second);
  }
  return data;
}

// Twelve bytes: the next track number at 3, the next writable address at 4 and the remaining
// blocks at 8, both big-endian.
Bytes DiscInfo(uint8_t nextTrack, uint32_t nextWritable, uint32_t remaining) {
  Bytes data(12, 0);
  data[3] = nextTrack;
  PutBe32(data, 4, nextWritable);
  PutBe32(data, 8, remaining);
  return data;
}

// A TOC with descriptors for the given tracks (control, start) and a lead-out.
Bytes Toc(uint8_t first, uint8_t last, const std::vector<std::pair<uint8_t, uint32_t>>& tracks,
          uint16_t declaredLength = 0) {
  // One descriptor more than there are tracks, for the lead-out. Twelve tracks give 4 + 8 * 13 =
  // 108 bytes.
  Bytes data(4 + 8 * (tracks.size() + 1), 0);
  // The length field does not count its own two bytes, so a 108-byte TOC declares 106.
  const uint16_t length = declaredLength ? declaredLength : static_cast<uint16_t>(data.size() - 2);
  data[0] = static_cast<uint8_t>(length >> 8);
  data[1] = static_cast<uint8_t>(length);
  data[2] = first;
  data[3] = last;
  // The bound is inclusive: the extra pass writes the lead-out, and the leadOut tests below keep
  // it from reading past the end of tracks.
  for (std::size_t i = 0; i <= tracks.size(); ++i) {
    const std::size_t at = 4 + 8 * i;
    const bool leadOut = i == tracks.size();
    // The high nibble is ADR 1, the low one the control bits; control 4 marks a data track and 0
    // an audio track.
    data[at + 1] = static_cast<uint8_t>(0x10 | (leadOut ? 0 : tracks[i].first));
    // Numbers run on from first and ignore last, so a header can contradict its descriptors.
    data[at + 2] = leadOut ? 0xAA : static_cast<uint8_t>(first + i);
    PutBe32(data, at + 4, leadOut ? 200000 : tracks[i].second);
  }
  return data;
}

// Scripts the three information sources the module draws on here: the vendor command 0xE9, READ
// TOC (0x43) and mode page 0x25.
class Information : public ModuleFixture {
 public:
  using ModuleFixture::Entry;

  // The vendor information command answers by its kind byte.
  void OnVendorInfo(std::function<dwemu::ScsiResult(const dwemu::ScsiCommand&)> trackInfo,
                    Bytes disc = DiscInfo(0xFF, 0, 0), Bytes pma = {}) {
    // The lambda captures by value, because the handler runs long after these parameters are gone.
    recorder->On(0xE9, [=](const dwemu::ScsiCommand& c) {
      // Byte 9 of the CDB picks the answer: 0xC0 tracks, 0x40 disc, and anything else, such as
      // 0x80, the PMA. With no PMA given, that last case fails with sense 05/24.
      switch (c.cdb[9]) {
        case 0xC0:
          return trackInfo(c);
        case 0x40:
          return Answer(c, disc);
        default:
          return pma.empty() ? Check(0x05, 0x24) : Answer(c, pma);
      }
    });
  }
  void OnToc(Bytes toc) {
    recorder->On(0x43, [=](const dwemu::ScsiCommand& c) { return Answer(c, toc); });
  }
  void MediumStatus(uint8_t p2, uint8_t p3) {
    // The keys are offsets from the start of the page. With 12 bytes of header and descriptor in
    // front, 2 and 3 land on bytes 14 and 15, the last two of the 16.
    recorder->OnModeSense(0x25, ModePage(0x25, 16, {{2, p2}, {3, p3}}));
  }
};

TEST_F(Information, BlankDiscNeedsNoTrackInformation) {
  MediumStatus(0x20, 0xFF);  // 120 mm, empty, appendable
  _cdrMedium_t medium;
  EXPECT_EQ(CALL(*this, _cdrGetMedium)(&medium), 0u);
  // Comparing the raw bytes checks the order of the fields in the record as well as their values.
  EXPECT_EQ(
      Hex(Bytes(reinterpret_cast<uint8_t*>(&medium), reinterpret_cast<uint8_t*>(&medium) + 7)),
      "FF 00 01 01 00 00 00");
  EXPECT_TRUE(recorder->Sent(0xE9).empty());
  // Byte 4 asks for 0x10 = 16 bytes, the size of the page scripted by MediumStatus.
  EXPECT_EQ(Trace()[0].cdb, "1A 00 25 00 10 00");
  EXPECT_EQ(Trace()[0].flags, "0x00");
}

// discType is used twice, in mode page 0x25 and in the track information header; modeCodes holds
// one code per track.
struct KindCase {
  const char* name;
  uint8_t discType;
  std::vector<uint8_t> modeCodes;
  uint8_t dataKind;
  uint8_t audioKind;
};

class MediumKinds : public Information, public ::testing::WithParamInterface<KindCase> {};

TEST_P(MediumKinds, FromTrackInformation) {
  const KindCase& c = GetParam();
  MediumStatus(0x22, c.discType);  // 120 mm, closed session, multi-session
  std::vector<Entry20> entries;
  // Control, states and addresses are the same for every track, so the expected kinds can depend
  // only on the disc type and the mode codes.
  for (uint8_t code : c.modeCodes) entries.push_back({4, code, 1, 1, 0, 0});
  const Bytes answer = TrackInfo(c.discType, static_cast<uint8_t>(entries.size()), entries);
  OnVendorInfo([=](const dwemu::ScsiCommand& cmd) { return Answer(cmd, answer); });
  _cdrMedium_t medium;
  EXPECT_EQ(CALL(*this, _cdrGetMedium)(&medium), 0u);
  EXPECT_EQ(medium.bDataKind, c.dataKind);
  EXPECT_EQ(medium.bAudioKind, c.audioKind);
  EXPECT_EQ(medium.bMultiSession, 1);
  ASSERT_EQ(recorder->Sent(0xE9).size(), 1u);
  // The length 0x07C0 is 1984 = 4 + 20 * 99, a header and 99 entries. Exactly one vendor command
  // goes out, so the disc information is not asked for.
  EXPECT_EQ(Hex(recorder->Sent(0xE9)[0].cdb), "E9 00 00 00 00 00 00 07 C0 C0");
}

// The codes 2, 0, 0, 0, 0 give kinds 1 and 1 under disc type 0x00 but 4 and 2 under 0x20, so
// neither the type nor the codes alone decide the result.
INSTANTIATE_TEST_SUITE_P(Module, MediumKinds,
                         ::testing::Values(KindCase{"Mode1AndAudio", 0x00, {2, 0, 0, 0, 0}, 1, 1},
                                           KindCase{"XaDataAndAudio", 0x20, {2, 0, 0, 0, 0}, 4, 2},
                                           KindCase{"Mode1Only", 0x00, {2}, 1, 0},
                                           KindCase{"XaOnly", 0x20, {4, 4}, 2, 0},
                                           KindCase{"AudioOnly", 0x00, {0, 0, 0}, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Information, PressedDiscKindsFromTheToc) {
  MediumStatus(0x2A, 0x00);
  // The vendor command is refused, which leaves the TOC's control bits as the source of the kinds.
  OnVendorInfo([](const dwemu::ScsiCommand&) { return Check(0x05, 0xCF); });
  std::vector<std::pair<uint8_t, uint32_t>> twelve;
  for (uint32_t t = 0; t < 12; ++t) twelve.push_back({0, t * 1000});
  OnToc(Toc(1, 12, twelve));
  _cdrMedium_t medium;
  EXPECT_EQ(CALL(*this, _cdrGetMedium)(&medium), 0u);
  EXPECT_EQ(medium.bDataKind, 0);
  EXPECT_EQ(medium.bAudioKind, 2);
  // The same record is reused, so the kinds left by the previous disc must be overwritten. A
  // single audio track gives 0 for both kinds, where twelve gave audio kind 2.
  OnToc(Toc(1, 1, {{0, 0}}));
  EXPECT_EQ(CALL(*this, _cdrGetMedium)(&medium), 0u);
  EXPECT_EQ(medium.bDataKind, 0);
  EXPECT_EQ(medium.bAudioKind, 0);
  OnToc(Toc(1, 2, {{4, 0}, {0, 5000}}));
  EXPECT_EQ(CALL(*this, _cdrGetMedium)(&medium), 0u);
  EXPECT_EQ(medium.bDataKind, 1);
  EXPECT_EQ(medium.bAudioKind, 1);
}

TEST_F(Information, TocEntriesByTrackNumber) {
  OnToc(Toc(1, 3, {{4, 0}, {0, 0x1234}, {0, 0x5678}}));
  uint8_t first = 0, last = 0;
  _cdrTocEntry_t toc[99];
  // The 0xEE fill makes entries the module did not write recognisable.
  std::memset(toc, 0xEE, sizeof toc);
  EXPECT_EQ(CALL(*this, _cdrGetTOC)(&first, &last, toc), 0u);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 3);
  EXPECT_EQ(toc[0].bControl, 4);
  EXPECT_EQ(toc[1].bTrack, 2);
  EXPECT_EQ(Hex({toc[2].bStart[0], toc[2].bStart[1], toc[2].bStart[2], toc[2].bStart[3]}),
            "00 00 56 78");
  // Four descriptors arrive, but the fourth is the lead-out and must not become a track entry.
  EXPECT_EQ(toc[3].bTrack, 0xEE);
  // 0x0324 is 804 = 4 + 8 * 100: 99 tracks and the lead-out.
  EXPECT_EQ(Trace()[0].cdb, "43 00 00 00 00 00 00 03 24 00");
}

struct MalformedToc {
  const char* name;
  Bytes answer;
};

class TocSafety : public Information, public ::testing::WithParamInterface<MalformedToc> {};

// The header must be checked against the answer before anything is copied: a refusal found halfway
// would already have changed first or some entries.
TEST_P(TocSafety, MalformedTocGives240AndWritesNothing) {
  OnToc(GetParam().answer);
  uint8_t first = 0xEE, last = 0xEE;
  _cdrTocEntry_t toc[99];
  std::memset(toc, 0xEE, sizeof toc);
  EXPECT_EQ(CALL(*this, _cdrGetTOC)(&first, &last, toc), 240u);
  for (const auto& entry : toc) EXPECT_EQ(entry.bTrack, 0xEE);
  EXPECT_EQ(first, 0xEE);
}

// The claimed range and the number of descriptors are chosen separately: (1, 20, 3) claims twenty
// tracks and carries three plus the lead-out.
Bytes TocClaiming(uint8_t first, uint8_t last, std::size_t descriptors) {
  std::vector<std::pair<uint8_t, uint32_t>> tracks(descriptors, {0, 0});
  return Toc(first, last, tracks);
}

INSTANTIATE_TEST_SUITE_P(
    Module, TocSafety,
    ::testing::Values(MalformedToc{"LastTrackBeyond99", TocClaiming(1, 120, 3)},
                      MalformedToc{"FewerDescriptorsThanTracks", TocClaiming(1, 20, 3)},
                      MalformedToc{"FirstAfterLast", TocClaiming(5, 2, 5)},
                      MalformedToc{"LengthBeyondAnswer",
                                   [] {
                                     // Only 4 + 8 * 2 = 20 bytes arrive, so believing the length
                                     // would mean reading far past them.
                                     Bytes t = Toc(1, 3, {{0, 0}});  // one descriptor + lead-out
                                     t[0] = 0x03;                    // claims 800 bytes
                                     t[1] = 0x20;
                                     return t;
                                   }()},
                      MalformedToc{"HeaderOnly", Bytes{0x00, 0x02, 0x01, 0x63}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Information, PmaEntriesOnlyWithinTheAnswer) {
  // Two length bytes and three 10-byte entries, 32 bytes in all.
  Bytes pma(2 + 3 * 10, 0);
  pma[0] = 0xFF;  // claims far more than arrives
  pma[1] = 0xFF;
  for (int i = 0; i < 3; ++i) {
    // The address bytes are packed decimal: 0x12 0x34 0x56 must come out as 12, 34 and 56.
    const uint8_t raw[10] = {0x41, 0x00, 0x01, 0x12, 0x34, 0x56, 0x00, 0x01, 0x02, 0x03};
    std::memcpy(pma.data() + 2 + 10 * i, raw, 10);
  }
  OnVendorInfo([](const dwemu::ScsiCommand& c) { return Answer(c, {}); }, DiscInfo(0xFF, 0, 0),
               pma);
  uint8_t first[3] = {}, second[3] = {};
  _cdrPmaEntry_t entries[99];
  std::memset(entries, 0xEE, sizeof entries);
  EXPECT_EQ(CALL(*this, _cdrGetPma)(1, first, second, entries), 0u);
  EXPECT_EQ(Hex({first[0], first[1], first[2], second[0]}), "FF FF FF FF");
  EXPECT_EQ(entries[2].bAdrControl, 0x04 + 10 * 0x01);  // (raw >> 4) + 10 * (raw & 0x0F)
  EXPECT_EQ(entries[2].bMin, 12);
  EXPECT_EQ(entries[2].bSec, 34);
  EXPECT_EQ(entries[2].bFrame, 56);
  EXPECT_EQ(entries[2].bUntouched[0], 0xEE);
  // The fourth entry keeps its fill although the length field claims 0xFFFF bytes: the bytes that
  // arrived set the limit.
  EXPECT_EQ(entries[3].bTrack, 0xEE);
  const auto sent = recorder->Sent(0xE9);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Hex(sent[0].cdb), "E9 00 00 00 00 00 01 00 80 80");
  // 992 = 2 + 10 * 99, room for as many entries as the caller's array holds.
  EXPECT_EQ(sent[0].dataLength, 992u);
}

TEST_F(Information, NextWritableTrack) {
  // The header counts four tracks and no entry follows. Track 5 equals the next track number in
  // the disc information, so the record is filled from there.
  const Bytes answer = TrackInfo(0x00, 4, {});
  OnVendorInfo([=](const dwemu::ScsiCommand& c) { return Answer(c, answer); },
               DiscInfo(5, 0x1000, 0x2000));
  _cdrTrackInfo_t info = {};
  info.bTrack = 5;
  EXPECT_EQ(CALL(*this, _cdrGetTrackInformation)(&info), 0u);
  EXPECT_EQ(info.bTrackCount, 4);
  // 0x1000 + 150 = 0x1096: the start gets the 150-block offset, while the remaining count 0x2000
  // below is passed on unchanged.
  EXPECT_EQ(Hex({info.bStart[0], info.bStart[1], info.bStart[2], info.bStart[3]}), "00 00 10 96");
  // The unary plus hands the macro a temporary value instead of a reference to the field, which
  // also works for a field in a packed record.
  EXPECT_EQ(+info.dwLength, 0u);
  EXPECT_EQ(+info.dwSecondAddress, 0x2000u);
  EXPECT_EQ(info.bRecordingState, 4);
  EXPECT_EQ(info.bTrackKind, 0xFF);
  EXPECT_EQ(info.bDataMode, 0xFF);
  EXPECT_EQ(+info.dwReserved, 255u);
  EXPECT_EQ(Hex(recorder->Sent(0xE9)[0].cdb), "E9 00 00 00 00 00 05 07 C0 C0");
}

TEST_F(Information, WrittenTrackWithLengthFromTheNextEntry) {
  // The first entry answers for the requested track 2 and the second for track 3, the last one
  // counted in the header.
  const Bytes answer = TrackInfo(0x00, 3, {{6, 3, 1, 1, 1000, 1200}, {4, 2, 1, 1, 5000, 0}});
  OnVendorInfo([=](const dwemu::ScsiCommand& c) { return Answer(c, answer); });
  _cdrTrackInfo_t info = {};
  info.bTrack = 2;
  EXPECT_EQ(CALL(*this, _cdrGetTrackInformation)(&info), 0u);
  EXPECT_EQ(info.bDataMode, 0);        // Mode 2
  EXPECT_EQ(info.bCopyProhibited, 0);  // copy bit set in 6
  EXPECT_EQ(info.bTrackKind, 2);
  EXPECT_EQ(info.bRecordingState, 0);
  // 1200 - 150 = 1050.
  EXPECT_EQ(+info.dwSecondAddress, 1050u);
  // The next start less this one: 5000 - 1000 = 4000.
  EXPECT_EQ(+info.dwLength, 4000u);
}

// The header claims more tracks than the answer holds: the length rule needs an entry that
// never arrived.
TEST_F(Information, TrackInformationMissingEntriesGives240) {
  // The answer is 24 bytes long and ends after track 2, so the start of track 3 is not there to
  // subtract from.
  const Bytes answer = TrackInfo(0x00, 50, {{4, 2, 1, 1, 1000, 0}});
  OnVendorInfo([=](const dwemu::ScsiCommand& c) { return Answer(c, answer); });
  _cdrTrackInfo_t info = {};
  info.bTrack = 2;
  EXPECT_EQ(CALL(*this, _cdrGetTrackInformation)(&info), 240u);
}

TEST_F(Information, UnknownAudioStatusGives255) {
  recorder->On(0x42, [](const dwemu::ScsiCommand& c) {
    Bytes answer(16, 0);
    answer[1] = 0x16;
    return Answer(c, answer);
  });
  _cdrSubChannel_t sub;
  EXPECT_EQ(CALL(*this, _cdrGetSubChannel)(1, &sub), 255u);
  EXPECT_EQ(Trace()[0].cdb, "42 00 40 01 00 00 00 00 10 00");
  EXPECT_EQ(Trace()[0].flags, "0x08");
}

TEST_F(Information, SessionCountCountsTheOpenSession) {
  recorder->On(0x43, [](const dwemu::ScsiCommand& c) {
    // One 11-byte descriptor after the header; the length 13 is those 11 bytes plus the two
    // session numbers.
    Bytes full(4 + 11, 0);
    full[1] = 13;
    full[2] = 1;
    full[3] = 2;
    const uint8_t q[11] = {2, 0x14, 0x00, 0x05, 0,   0,
                           0, 0,    0x00, 0x00, 0x00};  // point 05: track 5 at 00:00:00
    std::memcpy(full.data() + 4, q, 11);
    return Answer(c, full);
  });
  OnVendorInfo([](const dwemu::ScsiCommand& c) { return Answer(c, {}); },
               DiscInfo(7, 0x10000, 0x1000));
  uint8_t lastSession = 0, count = 0, firstTrack = 0, start[4] = {};
  EXPECT_EQ(CALL(*this, _cdrGetTOCSession)(2, &lastSession, &count, &firstTrack, start), 0u);
  EXPECT_EQ(lastSession, 2);
  // The TOC ends at session 2. The disc information still offers track 7 and free blocks, so one
  // more session is counted.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(firstTrack, 5);
  // 0x0445 is 1093 = 4 + 11 * 99, a header and 99 descriptors; byte 6 carries the requested
  // session.
  EXPECT_EQ(Trace()[0].cdb, "43 00 00 00 00 00 02 04 45 80");
}

}  // namespace
}  // namespace drive_test
