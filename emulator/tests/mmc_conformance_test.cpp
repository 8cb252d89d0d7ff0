// Conformance of the MMC writer's command handling: one row per case with the CDB, the data
// phase, the status and sense expected and the bytes moved. Every operation code the writer
// knows has rows; a probe of all 256 codes checks that nothing else is accepted.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "mmc_helpers.h"

namespace dwemu::testing::mmc {
namespace {

// Runs a table of single SCSI commands against freshly prepared devices and compares status, sense
// and byte count with what each row expects. Prepare brings a device to the row's starting disc,
// an optional hook adjusts it further, and then exactly one command is executed and judged. A
// second test takes the operation codes from the same table and probes all 256 values, so the
// table and the set of accepted codes must agree in both directions. The last test follows one
// refused write through fixed sense, REQUEST SENSE and descriptor sense.
enum class Disc { BlankCdR, BlankCdRw, Written, Pressed, None };

// One case of the table. The CDB and the buffer are given separately so that they can disagree:
// Read10ShortBuffer asks for two blocks, 4096 bytes, but offers 2048, and expects 0x0B/0x4B with
// nothing moved.
struct Row {
  // The defaults let a row stop at its last interesting value. A row with only a name, disc and
  // CDB has no data phase and expects GOOD with zero bytes moved.
  Row(const char* name, Disc disc, std::vector<std::uint8_t> cdb, std::size_t in = 0,
      std::vector<std::uint8_t> out = {}, std::uint8_t key = 0, std::uint8_t asc = 0,
      std::uint8_t ascq = 0, std::size_t moved = 0, std::function<void(Device&)> prepare = nullptr,
      bool wrongDirection = false)
      : name(name),
        disc(disc),
        cdb(std::move(cdb)),
        in(in),
        out(std::move(out)),
        key(key),
        asc(asc),
        ascq(ascq),
        moved(moved),
        prepare(std::move(prepare)),
        wrongDirection(wrongDirection) {}
  const char* name;
  Disc disc;
  std::vector<std::uint8_t> cdb;
  // Used for the buffer size only when out is empty; a row has one data phase at most.
  std::size_t in;                 // bytes of buffer from the device
  std::vector<std::uint8_t> out;  // bytes to the device
  // A key of 0 means GOOD status with no sense at all; any other key means CHECK CONDITION with
  // exactly these three values.
  std::uint8_t key, asc, ascq;
  // Compared for refused commands too, where the default of 0 says that nothing was transferred.
  std::size_t moved;
  // Runs after the disc is ready and before the row's command, for states that Disc cannot
  // express, such as a selected write type or a play under way.
  std::function<void(Device&)> prepare;
  bool wrongDirection;  // send the buffer the other way
};

// Builds the 60-byte parameter list of MODE SELECT(10): an 8-byte header left at zero, then the
// write parameters page. The length byte is 50 because it does not count the page's own first two
// bytes, so the page takes 52.
std::vector<std::uint8_t> WritePageList(std::uint8_t type, std::uint8_t control,
                                        std::uint8_t block) {
  std::vector<std::uint8_t> list(8 + 52, 0);
  list[8] = 0x05;
  list[9] = 50;
  list[10] = type;
  list[11] = control;
  list[12] = block;
  // Low byte of the big-endian audio pause length at page bytes 14 and 15: 8 + 15 = 23. The value
  // is 150 blocks, two seconds.
  list[23] = 150;
  return list;
}

// The page alone, for the 4-byte header of MODE SELECT(6).
std::vector<std::uint8_t> WritePage(std::uint8_t type, std::uint8_t control, std::uint8_t block) {
  // Dropping the 8 header bytes leaves 52. Select6WritePage puts 4 zero bytes in front, which
  // gives the 56 bytes named in its CDB.
  std::vector<std::uint8_t> list = WritePageList(type, control, block);
  return std::vector<std::uint8_t>(list.begin() + 8, list.end());
}

std::vector<std::uint8_t> Zeros(std::size_t n) { return std::vector<std::uint8_t>(n, 0); }

// Returns a device in the state the row names. Checks in here use EXPECT, because the ASSERT
// macros return without a value and so cannot be used in a function that returns one.
std::shared_ptr<Device> Prepare(Disc disc, const std::string& dir) {
  if (disc == Disc::Pressed) {
    DeviceSpec spec;
    spec.mediumDir = dir;
    spec.kind = DeviceKind::MmcWriter;
    auto device = OpenDevice(spec);
    // Two audio tracks. With the three entries for first track, last track and lead-out they make
    // the five 11-byte entries that FullTocOfPressedDisc counts.
    EXPECT_TRUE(CreatePressedAudioMedium(dir + "/pressed", {300, 200}));
    EXPECT_TRUE(InsertMedium(*device, dir + "/pressed"));
    // The answer is ignored on purpose: inserting a medium can leave a unit attention pending, and
    // this command takes it so that the row's own command does not meet it.
    Send(*device, cdb::Tur());
    return device;
  }
  // Only BlankCdRw asks for a rewritable disc; Written and None also start from a blank CD-R and
  // are changed below.
  auto device = OpenWriter(dir, 20000, disc == Disc::BlankCdRw);
  if (disc == Disc::Written) {
    EXPECT_TRUE(SelectWrite(*device, 1, 4, 8, 3).good());
    // Twenty data blocks fill addresses 0 to 19, so Read10RunOut finds a run-out block at 20. The
    // write parameters must be selected before the track is written.
    WriteTaoTrack(*device, 20, 2048, 1);
    // Closing the session is what gives the Toc rows a table of contents to read. The
    // TrackBySession row then expects to find a session 2 as well.
    EXPECT_TRUE(Send(*device, cdb::Close(2)).good());
  } else if (disc == Disc::None) {
    // The drive is opened with a disc and then emptied, so these rows test a working writer
    // without a medium.
    EXPECT_TRUE(RemoveMedium(*device));
  }
  return device;
}

// Selects session-at-once with raw 2352-byte blocks, which is why Write10SaoWithoutCueSheet sends
// 2352 bytes. A failed ASSERT leaves only this lambda; the row's command still runs afterwards.
const auto kSao = [](Device& d) { ASSERT_TRUE(SelectWrite(d, 2, 0, 0).good()); };
// Locks the medium in, so that the eject in EjectPrevented is refused with 0x53/0x02 while the
// plain Eject row succeeds.
const auto kPrevent = [](Device& d) { ASSERT_TRUE(Send(d, {0x1E, 0, 0, 0, 1, 0}).good()); };

// The table is built on the first call and then shared, so the parameterized test and the coverage
// test read the same rows. A new operation code needs at least one row here that does not expect
// 0x20, or the probe of all codes fails.
const std::vector<Row>& Rows() {
  // Sums in the moved column show how a reply is made up. SenseAllPages expects 8 + 12 + 52 + 12 +
  // 60 = 144 bytes, a header and four pages, although 1024 were offered. For READ CD, one raw
  // block of 2352 bytes grows to 2368 with 16 bytes of Q, to 2448 with 96 bytes of raw
  // sub-channel, and to 2646 with 294 bytes of C2 flags.
  static const std::vector<Row> rows = {
      // TEST UNIT READY, REQUEST SENSE, INQUIRY
      {"TurReady", Disc::BlankCdR, cdb::Tur()},
      {"TurNoMedium", Disc::None, cdb::Tur(), 0, {}, 2, 0x3A, 0x02},
      {"TurLinkBit", Disc::BlankCdR, {0x00, 0, 0, 0, 0, 0x01}, 0, {}, 5, 0x24},
      {"TurShortCdb", Disc::BlankCdR, {0x00, 0, 0}, 0, {}, 5, 0x20},
      {"RequestSenseFixed", Disc::BlankCdR, {0x03, 0, 0, 0, 18, 0}, 18, {}, 0, 0, 0, 18},
      {"RequestSenseDescriptor", Disc::BlankCdR, {0x03, 1, 0, 0, 252, 0}, 252, {}, 0, 0, 0, 8},
      {"RequestSenseReserved", Disc::BlankCdR, {0x03, 2, 0, 0, 18, 0}, 18, {}, 5, 0x24},
      {"InquiryStandard", Disc::None, {0x12, 0, 0, 0, 36, 0}, 36, {}, 0, 0, 0, 36},
      {"InquiryWhole", Disc::None, {0x12, 0, 0, 0, 255, 0}, 255, {}, 0, 0, 0, 96},
      {"InquiryShortBuffer", Disc::None, {0x12, 0, 0, 0, 255, 0}, 36, {}, 0x0B, 0x4B},
      {"InquirySerial", Disc::None, {0x12, 1, 0x80, 0, 255, 0}, 255, {}, 0, 0, 0, 16},
      {"InquiryPages", Disc::None, {0x12, 1, 0x00, 0, 255, 0}, 255, {}, 0, 0, 0, 7},
      {"InquiryDeviceId", Disc::None, {0x12, 1, 0x83, 0, 255, 0}, 255, {}, 0, 0, 0, 44},
      {"InquiryUnknownPage", Disc::None, {0x12, 1, 0x55, 0, 255, 0}, 255, {}, 5, 0x24},
      {"InquiryPageWithoutEvpd", Disc::None, {0x12, 0, 0x80, 0, 255, 0}, 255, {}, 5, 0x24},
      {"InquiryCmdDt", Disc::None, {0x12, 2, 0, 0, 255, 0}, 255, {}, 5, 0x24},
      {"InquiryWrongDirection",
       Disc::None,
       {0x12, 0, 0, 0, 36, 0},
       36,
       {},
       0x0B,
       0x4B,
       0,
       0,
       nullptr,
       true},
      // GET CONFIGURATION, GET EVENT STATUS NOTIFICATION, MECHANISM STATUS
      {"ConfigurationProfiles",
       Disc::BlankCdR,
       cdb::Alloc10(0x46, 2, 0, 64),
       64,
       {},
       0,
       0,
       0,
       8 + 4 + 12},
      {"ConfigurationHeader", Disc::BlankCdR, cdb::Alloc10(0x46, 0, 0, 8), 8, {}, 0, 0, 0, 8},
      {"ConfigurationTaoFeature",
       Disc::BlankCdR,
       Cat({{0x46, 2, 0, 0x2D, 0, 0, 0}, Be16(64), {0}}),
       64,
       {},
       0,
       0,
       0,
       16},
      {"ConfigurationBadRt", Disc::BlankCdR, cdb::Alloc10(0x46, 3, 0, 64), 64, {}, 5, 0x24},
      {"EventNotPolled",
       Disc::BlankCdR,
       Cat({{0x4A, 0, 0, 0, 0x10, 0, 0}, Be16(8), {0}}),
       8,
       {},
       5,
       0x24},
      {"EventMedia",
       Disc::BlankCdR,
       Cat({{0x4A, 1, 0, 0, 0x10, 0, 0}, Be16(8), {0}}),
       8,
       {},
       0,
       0,
       0,
       8},
      {"EventNoClass",
       Disc::BlankCdR,
       Cat({{0x4A, 1, 0, 0, 0x40, 0, 0}, Be16(8), {0}}),
       8,
       {},
       0,
       0,
       0,
       4},
      {"MechanismStatus",
       Disc::BlankCdR,
       Cat({{0xBD, 0, 0, 0, 0, 0, 0, 0}, Be16(8), {0, 0}}),
       8,
       {},
       0,
       0,
       0,
       8},
      // MODE SENSE / MODE SELECT
      {"SenseWritePage", Disc::BlankCdR, cdb::ModeSense10(0x05, 60), 60, {}, 0, 0, 0, 60},
      {"SenseCapabilities",
       Disc::BlankCdR,
       cdb::ModeSense10(0x2A, 255),
       255,
       {},
       0,
       0,
       0,
       8 + 32 + 28},
      {"SenseAllPages",
       Disc::BlankCdR,
       cdb::ModeSense10(0x3F, 1024),
       1024,
       {},
       0,
       0,
       0,
       8 + 12 + 52 + 12 + 60},
      {"SenseChangeable", Disc::BlankCdR, cdb::ModeSense10(0x45, 60), 60, {}, 0, 0, 0, 60},
      {"SenseUnknownPage", Disc::BlankCdR, cdb::ModeSense10(0x33, 60), 60, {}, 5, 0x24},
      {"SenseSavedValues", Disc::BlankCdR, cdb::ModeSense10(0xC5, 60), 60, {}, 5, 0x39},
      {"Sense6WritePage", Disc::BlankCdR, {0x1A, 0, 0x05, 0, 255, 0}, 255, {}, 0, 0, 0, 56},
      {"SelectWritePage", Disc::BlankCdR, cdb::ModeSelect10(60), 0, WritePageList(2, 0, 0), 0, 0, 0,
       60},
      {"Select6WritePage",
       Disc::BlankCdR,
       {0x15, 0x10, 0, 0, 56, 0},
       0,
       Cat({{0, 0, 0, 0}, WritePage(1, 4, 8)}),
       0,
       0,
       0,
       56},
      {"SelectBadWriteType", Disc::BlankCdR, cdb::ModeSelect10(60), 0, WritePageList(7, 4, 8), 5,
       0x26},
      {"SelectBadBlockType", Disc::BlankCdR, cdb::ModeSelect10(60), 0, WritePageList(1, 4, 5), 5,
       0x26},
      {"SelectCapabilities", Disc::BlankCdR, cdb::ModeSelect10(8 + 60), 0,
       Cat({Zeros(8), {0x2A, 58}, std::vector<std::uint8_t>(58, 0xFF)}), 5, 0x26},
      {"SelectShortList", Disc::BlankCdR, cdb::ModeSelect10(60), 0, Zeros(30), 0x0B, 0x4B},
      {"SelectSavePages",
       Disc::BlankCdR,
       {0x55, 0x11, 0, 0, 0, 0, 0, 0, 60, 0},
       0,
       WritePageList(1, 4, 8),
       5,
       0x24},
      {"SelectPageCutShort", Disc::BlankCdR, cdb::ModeSelect10(40), 0, WritePageList(1, 4, 8), 5,
       0x1A},
      // Disc and track information
      {"DiscInformation", Disc::BlankCdR, cdb::DiscInfo(), 34, {}, 0, 0, 0, 34},
      {"DiscInformationCut", Disc::BlankCdR, cdb::DiscInfo(8), 8, {}, 0, 0, 0, 8},
      {"DiscInformationType", Disc::BlankCdR, cdb::Alloc10(0x51, 1, 0, 34), 34, {}, 5, 0x24},
      {"DiscInformationNoMedium", Disc::None, cdb::DiscInfo(), 34, {}, 2, 0x3A, 0x02},
      {"TrackInvisible", Disc::BlankCdR, cdb::TrackInfo(1, 0xFF), 36, {}, 0, 0, 0, 36},
      {"TrackMissing", Disc::BlankCdR, cdb::TrackInfo(1, 5), 36, {}, 5, 0x24},
      {"TrackBadType", Disc::BlankCdR, cdb::TrackInfo(3, 1), 36, {}, 5, 0x24},
      {"TrackByLba", Disc::Written, cdb::TrackInfo(0, 10), 36, {}, 0, 0, 0, 36},
      {"TrackBySession", Disc::Written, cdb::TrackInfo(2, 2), 36, {}, 0, 0, 0, 36},
      {"TocOfBlankDisc", Disc::BlankCdR, cdb::Toc(0), 2048, {}, 5, 0x24},
      {"Toc", Disc::Written, cdb::Toc(0), 2048, {}, 0, 0, 0, 4 + 16},
      {"TocMsf", Disc::Written, cdb::Toc(0, true), 2048, {}, 0, 0, 0, 4 + 16},
      {"TocPastLastTrack", Disc::Written, cdb::Toc(0, false, 5), 2048, {}, 5, 0x24},
      {"TocLeadOutOnly", Disc::Written, cdb::Toc(0, false, 0xAA), 2048, {}, 0, 0, 0, 4 + 8},
      {"SessionInformation", Disc::Written, cdb::Toc(1), 2048, {}, 0, 0, 0, 12},
      {"FullToc", Disc::Written, cdb::Toc(2), 2048, {}, 0, 0, 0, 4 + 11 * 6},
      {"FullTocOfPressedDisc", Disc::Pressed, cdb::Toc(2), 2048, {}, 0, 0, 0, 4 + 11 * 5},
      {"Pma", Disc::Written, cdb::Toc(3), 2048, {}, 0, 0, 0, 4 + 11},
      {"Atip", Disc::BlankCdR, cdb::Toc(4), 2048, {}, 0, 0, 0, 28},
      {"AtipOfPressedDisc", Disc::Pressed, cdb::Toc(4), 2048, {}, 5, 0x24},
      {"CdTextNone", Disc::BlankCdR, cdb::Toc(5), 2048, {}, 0, 0, 0, 4},
      {"TocBadFormat", Disc::Written, cdb::Toc(6), 2048, {}, 5, 0x24},
      {"Capacity", Disc::Written, cdb::Alloc10(0x25, 0, 0, 0), 8, {}, 0, 0, 0, 8},
      {"CapacityAddressWithoutPmi",
       Disc::Written,
       {0x25, 0, 0, 0, 0, 5, 0, 0, 0, 0},
       8,
       {},
       5,
       0x24},
      {"FormatCapacities", Disc::BlankCdRw, cdb::Alloc10(0x23, 0, 0, 12), 12, {}, 0, 0, 0, 12},
      {"BufferCapacity", Disc::BlankCdR, cdb::Alloc10(0x5C, 0, 0, 12), 12, {}, 0, 0, 0, 12},
      {"BufferCapacityBlocks", Disc::BlankCdR, cdb::Alloc10(0x5C, 1, 0, 12), 12, {}, 0, 0, 0, 12},
      {"SetSpeed", Disc::BlankCdR, {0xBB, 0, 0xFF, 0xFF, 0x05, 0x84, 0, 0, 0, 0, 0, 0}},
      {"SetSpeedBadRotation",
       Disc::BlankCdR,
       {0xBB, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0},
       0,
       {},
       5,
       0x24},
      {"WriteSpeeds",
       Disc::BlankCdR,
       {0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 10, 3, 0},
       8 + 160,
       {},
       0,
       0,
       0,
       8 + 7 * 16},
      {"Performance", Disc::BlankCdR, {0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, 24, {}, 0, 0, 0, 24},
      {"PerformanceBadType",
       Disc::BlankCdR,
       {0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5, 0},
       24,
       {},
       5,
       0x24},
      // Reading
      {"Read10", Disc::Written, cdb::Read10(0, 2), 4096, {}, 0, 0, 0, 4096},
      {"Read10ShortBuffer", Disc::Written, cdb::Read10(0, 2), 2048, {}, 0x0B, 0x4B},
      {"Read10PastTheEnd", Disc::Written, cdb::Read10(30000, 1), 2048, {}, 5, 0x21},
      {"Read10OverMaximum", Disc::Written, cdb::Read10(0, 600), 600 * 2048, {}, 5, 0x24},
      {"Read10RelativeAddress",
       Disc::Written,
       {0x28, 1, 0, 0, 0, 0, 0, 0, 1, 0},
       2048,
       {},
       5,
       0x24},
      {"Read10RunOut", Disc::Written, cdb::Read10(20, 1), 2048, {}, 3, 0x11},
      {"Read10Audio", Disc::Pressed, cdb::Read10(0, 1), 2048, {}, 5, 0x64},
      {"Read12", Disc::Written, {0xA8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, 2048, {}, 0, 0, 0, 2048},
      {"ReadCdUserData", Disc::Written, cdb::ReadCd(0, 1, 2), 2048, {}, 0, 0, 0, 2048},
      {"ReadCdRaw", Disc::Written, cdb::ReadCd(0, 1, 0, 0xF8), 2352, {}, 0, 0, 0, 2352},
      {"ReadCdRawWithQ", Disc::Written, cdb::ReadCd(0, 1, 0, 0xF8, 2), 2368, {}, 0, 0, 0, 2368},
      {"ReadCdHeaderOnly", Disc::Written, cdb::ReadCd(0, 2, 0, 0x20), 8, {}, 0, 0, 0, 8},
      {"ReadCdC2", Disc::Written, cdb::ReadCd(0, 1, 0, 0xFA), 2646, {}, 0, 0, 0, 2646},
      {"ReadCdAudioOfData", Disc::Written, cdb::ReadCd(0, 1, 1), 2352, {}, 5, 0x64},
      {"ReadCdAudio", Disc::Pressed, cdb::ReadCd(0, 2, 1), 4704, {}, 0, 0, 0, 4704},
      {"ReadCdRawSubChannel",
       Disc::Pressed,
       cdb::ReadCd(0, 1, 1, 0x10, 1),
       2448,
       {},
       0,
       0,
       0,
       2448},
      {"ReadCdBadSubChannel", Disc::Written, cdb::ReadCd(0, 1, 0, 0x10, 3), 2448, {}, 5, 0x24},
      {"ReadCdBadC2", Disc::Written, cdb::ReadCd(0, 1, 0, 0x16), 2448, {}, 5, 0x24},
      {"ReadCdBadType", Disc::Written, cdb::ReadCd(0, 1, 6), 2352, {}, 5, 0x24},
      {"ReadCdMsf",
       Disc::Pressed,
       {0xB9, 0, 0, 0, 2, 0, 0, 2, 1, 0x10, 0, 0},
       2352,
       {},
       0,
       0,
       0,
       2352},
      {"ReadCdMsfBackwards",
       Disc::Pressed,
       {0xB9, 0, 0, 0, 2, 5, 0, 2, 1, 0x10, 0, 0},
       2352,
       {},
       5,
       0x24},
      {"SubChannelHeader", Disc::Pressed, cdb::Alloc10(0x42, 0, 0, 16), 16, {}, 0, 0, 0, 4},
      {"SubChannelPosition",
       Disc::Pressed,
       Cat({{0x42, 2, 0x40, 1, 0, 0, 0}, Be16(16), {0}}),
       16,
       {},
       0,
       0,
       0,
       16},
      {"SubChannelBadFormat",
       Disc::Pressed,
       Cat({{0x42, 0, 0x40, 9, 0, 0, 0}, Be16(16), {0}}),
       16,
       {},
       5,
       0x24},
      {"Seek", Disc::Pressed, {0x2B, 0, 0, 0, 0, 10, 0, 0, 0, 0}},
      {"SeekOutOfRange", Disc::Pressed, {0x2B, 0, 0, 0x10, 0, 0, 0, 0, 0, 0}, 0, {}, 5, 0x21},
      {"PlayAudio10", Disc::Pressed, {0x45, 0, 0, 0, 0, 0, 0, 0, 75, 0}},
      {"PlayDataTrack", Disc::Written, {0x45, 0, 0, 0, 0, 0, 0, 0, 75, 0}, 0, {}, 5, 0x64},
      {"PlayAudio12", Disc::Pressed, {0xA5, 0, 0, 0, 0, 0, 0, 0, 0, 75, 0, 0}},
      {"PlayMsfBadTime", Disc::Pressed, {0x47, 0, 0, 0, 2, 80, 0, 3, 0, 0}, 0, {}, 5, 0x24},
      {"PauseWithoutPlay", Disc::Pressed, {0x4B, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {}, 5, 0x2C},
      {"PauseWhilePlaying",
       Disc::Pressed,
       {0x4B, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       0,
       {},
       0,
       0,
       0,
       0,
       [](Device& d) {
         // Pause is accepted only while a play is under way; PauseWithoutPlay expects 0x2C. Time
         // 0:02:00 is block 2 * 75 - 150 = 0 and 0:06:00 is block 300, so the play covers 300
         // blocks from the start of the disc.
         ASSERT_TRUE(Send(d, {0x47, 0, 0, 0, 2, 0, 0, 6, 0, 0}).good());
       }},
      // Writing
      {"Write10", Disc::BlankCdR, cdb::Write10(0, 1), 0, Zeros(2048), 0, 0, 0, 2048},
      {"Write10OffTheNextAddress", Disc::BlankCdR, cdb::Write10(5, 1), 0, Zeros(2048), 5, 0x21,
       0x02},
      {"Write10ShortBuffer", Disc::BlankCdR, cdb::Write10(0, 2), 0, Zeros(2048), 0x0B, 0x4B},
      {"Write10WrongDirection",
       Disc::BlankCdR,
       cdb::Write10(0, 1),
       2048,
       {},
       0x0B,
       0x4B,
       0,
       0,
       nullptr,
       false},
      {"Write10Pressed", Disc::Pressed, cdb::Write10(0, 1), 0, Zeros(2048), 5, 0x30, 0x05},
      {"Write10SaoWithoutCueSheet", Disc::BlankCdR, cdb::Write10(-150, 1), 0, Zeros(2352), 5, 0x2C,
       0, 0, kSao},
      {"Write10RawWithoutSubChannel", Disc::BlankCdR, cdb::Write10(-150, 1), 0, Zeros(2352), 5,
       0x64, 0, 0, [](Device& d) { ASSERT_TRUE(SelectWrite(d, 3, 0, 0).good()); }},
      {"Write10RawIntoTheProgramArea", Disc::BlankCdR, cdb::Write10(5, 1), 0, Zeros(2448), 5, 0x21,
       0x02, 0, [](Device& d) { ASSERT_TRUE(SelectWrite(d, 3, 0, 3).good()); }},
      {"Write10OverMaximum", Disc::BlankCdR, cdb::Write10(0, 600), 0, Zeros(600 * 2048), 5, 0x24},
      {"Write12",
       Disc::BlankCdR,
       {0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
       0,
       Zeros(2048),
       0,
       0,
       0,
       2048},
      {"SynchronizeCache", Disc::BlankCdR, cdb::SyncCache()},
      {"CloseSessionOfBlankDisc", Disc::BlankCdR, cdb::Close(2), 0, {}, 5, 0x2C},
      {"CloseUnknownTrack", Disc::Written, cdb::Close(1, 7), 0, {}, 5, 0x24},
      {"CloseBadFunction", Disc::Written, cdb::Close(4), 0, {}, 5, 0x24},
      {"CloseWrittenTrackAgain", Disc::Written, cdb::Close(1, 1)},
      {"ReserveTrack", Disc::BlankCdR, Cat({{0x53, 0, 0, 0, 0}, Be32(1000), {0}})},
      {"ReserveNothing", Disc::BlankCdR, Cat({{0x53, 0, 0, 0, 0}, Be32(0), {0}}), 0, {}, 5, 0x24},
      {"CueSheetWithoutSao", Disc::BlankCdR, cdb::CueSheet(24), 0, Zeros(24), 5, 0x2C},
      {"CueSheetMalformed", Disc::BlankCdR, cdb::CueSheet(24), 0, Zeros(24), 5, 0x26, 0, 0, kSao},
      {"CueSheetOddLength", Disc::BlankCdR, cdb::CueSheet(20), 0, Zeros(24), 5, 0x1A, 0, 0, kSao},
      {"CueSheetShortBuffer", Disc::BlankCdR, cdb::CueSheet(32), 0, Zeros(24), 0x0B, 0x4B, 0, 0,
       kSao},
      {"CueSheet", Disc::BlankCdR, cdb::CueSheet(24), 0,
       Cat({CueEntry(0x01, 0, 0, 0x01, -150), CueEntry(0x01, 1, 1, 0x00, 0),
            CueEntry(0x01, 0xAA, 1, 0x01, 300)}),
       0, 0, 0, 24, kSao},
      {"BlankCdR", Disc::BlankCdR, cdb::Blank(1), 0, {}, 5, 0x30},
      {"BlankCdRw", Disc::BlankCdRw, cdb::Blank(1)},
      {"BlankTrackOfBlankDisc", Disc::BlankCdRw, cdb::Blank(2), 0, {}, 5, 0x24},
      {"BlankUncloseUnsupported", Disc::BlankCdRw, cdb::Blank(5), 0, {}, 5, 0x24},
      {"SendOpc", Disc::BlankCdR, {0x54, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"SendOpcTable", Disc::BlankCdR, {0x54, 0, 0, 0, 0, 0, 0, 0, 8, 0}, 0, Zeros(8), 0, 0, 0, 8},
      {"SendOpcReserved", Disc::BlankCdR, {0x54, 2, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {}, 5, 0x24},
      {"SendOpcOddList", Disc::BlankCdR, {0x54, 0, 0, 0, 0, 0, 0, 0, 4, 0}, 0, Zeros(4), 5, 0x1A},
      {"SendOpcShortBuffer",
       Disc::BlankCdR,
       {0x54, 0, 0, 0, 0, 0, 0, 0, 16, 0},
       0,
       Zeros(8),
       0x0B,
       0x4B},
      {"SendOpcPressed", Disc::Pressed, {0x54, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {}, 5, 0x30, 0x05},
      // Unit control
      {"Prevent", Disc::BlankCdR, {0x1E, 0, 0, 0, 1, 0}},
      {"PreventReserved", Disc::BlankCdR, {0x1E, 0, 0, 0, 4, 0}, 0, {}, 5, 0x24},
      {"Eject", Disc::BlankCdR, {0x1B, 0, 0, 0, 2, 0}},
      {"EjectPrevented", Disc::BlankCdR, {0x1B, 0, 0, 0, 2, 0}, 0, {}, 5, 0x53, 0x02, 0, kPrevent},
      {"Load", Disc::None, {0x1B, 0, 0, 0, 3, 0}},
      {"StopSpindle", Disc::BlankCdR, {0x1B, 1, 0, 0, 0, 0}},
      // Unknown codes
      {"UnknownOpcode", Disc::BlankCdR, {0xFF, 0, 0, 0, 0, 0}, 0, {}, 5, 0x20},
      {"Read10InASixByteCdb", Disc::Written, {0x28, 0, 0, 0, 1, 0}, 2048, {}, 5, 0x20},
  };
  return rows;
}

// Holds no state of its own: the test body opens a device for its row, so a row cannot depend on
// one that ran earlier.
class Conformance : public ::testing::TestWithParam<Row> {};

// Builds the command from the row by hand and calls Execute directly, because rows may pair a CDB
// with a buffer or direction that does not fit it.
TEST_P(Conformance, StatusSenseAndBytesMoved) {
  const Row& row = GetParam();
  auto device = Prepare(row.disc, TempFolder("drive"));
  if (row.prepare) row.prepare(*device);
  // A copy, since the command takes a writable buffer and the table is const. Bytes to send take
  // precedence over a receive size.
  std::vector<std::uint8_t> data = row.out.empty() ? Zeros(row.in) : row.out;
  ScsiCommand command;
  command.cdb = row.cdb.data();
  command.cdbLength = row.cdb.size();
  // Without data the pointer is null, the length 0 and the direction None, so the three fields
  // agree.
  command.data = data.empty() ? nullptr : data.data();
  command.dataLength = data.size();
  // Normally a row with out bytes sends and the others receive; wrongDirection swaps the two.
  // InquiryWrongDirection has no out bytes and sets the flag, so its 36-byte buffer goes to the
  // target. Write10WrongDirection leaves the flag false, because giving a write a receive buffer
  // already makes the direction wrong.
  command.direction = data.empty()                               ? Direction::None
                      : (!row.out.empty() != row.wrongDirection) ? Direction::ToTarget
                                                                 : Direction::FromTarget;
  const ScsiResult result = device->Execute(command);
  if (row.key == 0) {
    // On failure the message shows the key in decimal and the additional sense code in
    // hexadecimal. Sense too short to index shows -1 for the key and, as hexadecimal is set by
    // then, ffffffff for the code.
    EXPECT_EQ(result.targetStatus, kStatusGood)
        << "sense " << (result.sense.size() > 13 ? int(result.sense[2] & 0x0F) : -1) << "/"
        << std::hex << (result.sense.size() > 13 ? int(result.sense[12]) : -1);
    EXPECT_TRUE(result.sense.empty());
  } else {
    // ASSERT here and on the size below, since the later lines index into the sense bytes.
    ASSERT_EQ(result.targetStatus, kStatusCheckCondition);
    ASSERT_GE(result.sense.size(), 18u);
    // The mask drops the top bit, which says whether the information field is valid and differs
    // between refusals. What remains must be 0x70, a current error in fixed format.
    EXPECT_EQ(result.sense[0] & 0x7F, 0x70);
    // Only the low four bits are the key; the upper bits are separate flags.
    EXPECT_EQ(result.sense[2] & 0x0F, row.key);
    EXPECT_EQ(result.sense[12], row.asc);
    EXPECT_EQ(result.sense[13], row.ascq);
  }
  EXPECT_EQ(result.transferred, row.moved);
}

// The row's name becomes part of the test's name, so names must be unique and use only letters,
// digits and underscores, or registration fails.
INSTANTIATE_TEST_SUITE_P(Mmc, Conformance, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every operation code either has rows above or is refused as unknown.
TEST(MmcConformance, EveryKnownOperationCodeHasRows) {
  // A set, because most codes have several rows: one for success and others for refusals.
  std::set<std::uint8_t> covered;
  for (const Row& row : Rows())
    if (row.cdb.size() >= 6 && row.asc != 0x20) covered.insert(row.cdb[0]);
  // One device serves all the probes, so its state carries over from code to code. Only the
  // difference between unknown and known is judged, and that does not need each command to
  // succeed.
  auto device = Prepare(Disc::BlankCdR, TempFolder("drive"));
  for (int op = 0; op < 256; ++op) {
    // Twelve bytes, as long as commands like READ(12) need. A shorter CDB could make a known code
    // look unknown, as a six-byte READ(10) is refused with 0x20.
    std::vector<std::uint8_t> cdb(12, 0);
    cdb[0] = static_cast<std::uint8_t>(op);
    if (op == 0x1B) continue;  // START STOP UNIT would stop the probe's disc
    Answer a = Send(*device, cdb, 64);
    // Any other refusal, for a bad field or a missing cue sheet for example, still proves that the
    // code is recognized.
    const bool unknown = a.key() == 5 && a.asc() == 0x20;
    // The comparison works both ways: a code that the device accepts but no row covers fails, and
    // so does a code with rows that the device calls unknown.
    EXPECT_EQ(unknown, covered.count(static_cast<std::uint8_t>(op)) == 0)
        << "operation code " << std::hex << op;
  }
}

// Sense in descriptor format when the control page asks for it; REQUEST SENSE reports the last.
TEST(MmcConformance, DescriptorSenseAndRequestSense) {
  auto device = Prepare(Disc::BlankCdR, TempFolder("drive"));
  // A blank disc expects its first write at block 0, so block 7 is refused. The number reappears
  // below in the information field.
  Answer refused = Send(*device, cdb::Write10(7, 1), 0, Zeros(2048));
  ASSERT_EQ(refused.key(), 5);
  // Must come straight after the refused write, as it reports the sense of the last command. Here
  // the sense arrives as ordinary data with GOOD status.
  Answer last = Send(*device, {0x03, 0, 0, 0, 18, 0}, 18);
  ASSERT_TRUE(last.good());
  // 0xF0 is the fixed-format code 0x70 with the valid bit 0x80 set.
  EXPECT_EQ(last.data[0], 0xF0);  // valid information: the refused block
  // The information field is big-endian in bytes 3 to 6, so a small block number shows in byte 6.
  EXPECT_EQ(last.data[6], 7);
  EXPECT_EQ(last.data[12], 0x21);
  EXPECT_EQ(last.data[13], 0x02);
  // An 8-byte header and the 12-byte control page make the 20 bytes named in the CDB. Bit 0x04 in
  // the page's third byte asks for descriptor sense.
  std::vector<std::uint8_t> control =
      Cat({Zeros(8), {0x0A, 0x0A, 0x04, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}});
  ASSERT_TRUE(Send(*device, cdb::ModeSelect10(20), 0, control).good());
  // Repeats the refused write unchanged, so that only the sense format can differ from the first
  // answer.
  Answer descriptor = Send(*device, cdb::Write10(7, 1), 0, Zeros(2048));
  ASSERT_GE(descriptor.result.sense.size(), 8u);
  // Descriptor sense starts with 0x72 and keeps key, code and qualifier in bytes 1 to 3 instead of
  // 2, 12 and 13. Code that reads fixed offsets, like the table test above, would not work after
  // this mode select.
  EXPECT_EQ(descriptor.result.sense[0], 0x72);
  EXPECT_EQ(descriptor.result.sense[1], 5);
  EXPECT_EQ(descriptor.result.sense[2], 0x21);
  EXPECT_EQ(descriptor.result.sense[3], 0x02);
}

}  // namespace
}  // namespace dwemu::testing::mmc
