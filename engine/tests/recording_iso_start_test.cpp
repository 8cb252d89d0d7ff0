// The drive branch of the image file writer (the medium is not blank: the image starts at the
// first writable address) and the Write CD-R road that records that image from the temporary
// image file.
#include <filesystem>

#include "dwhost/profile.h"
#include "recording_support.h"

namespace rectest {
namespace {

class ImageStart : public RecordingTest {
 protected:
  // Each test keeps its temporary image in a folder of its own: the tests of this binary run
  // side by side and would otherwise share one image in the current directory.
  void SetUp() override {
    RecordingTest::SetUp();
    const char* config = std::getenv("DWRIGHT_CONFIG_DIR");
    savedConfig_ = config != nullptr ? config : "";
    setenv("DWRIGHT_CONFIG_DIR", dir_.MakeDir("config").c_str(), 1);
    dwhost::ResetAppProfile();
    workDir_ = dir_.MakeDir("work");
    ASSERT_TRUE(dwhost::AppProfile().WriteString("Options", "WorkingDirectory", workDir_));
  }
  void TearDown() override {
    if (savedConfig_.empty())
      unsetenv("DWRIGHT_CONFIG_DIR");
    else
      setenv("DWRIGHT_CONFIG_DIR", savedConfig_.c_str(), 1);
    dwhost::ResetAppProfile();
    RecordingTest::TearDown();
  }
  void BurnFirstSession() {
    ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
    const std::string wav = Wav("first.wav", 300);
    _zezTrackProp_t t = FileTrack(wav, TS_WAV, TM_CDDA, BS_2352);
    ASSERT_EQ(zezAddTrack(&t), 0);
    SetCloseMode(1);
    ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
    Reload();
  }
  void NewTreeWithFile() {
    ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
    zezSetNamingStd(NS_ISO9660);
    ResetAutoConvert();
    source_ = dir_.MakeFile("src/A.BIN", 9000, 11);
    ASSERT_EQ(vfsAddFile(0, "\\A.BIN", source_.c_str(), 1, 0, 0), 0);
  }
  static std::uint32_t Be32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  }
  static std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  }
  std::string source_;
  std::string savedConfig_;
  std::string workDir_;
};

TEST_F(ImageStart, WrittenMediumPlacesTheImageAtItsFirstWritableAddressAndItIsRecordedThere) {
  BurnFirstSession();
  std::uint8_t address[4] = {};
  ASSERT_EQ(cdrGetFirstWritableAddr(0, 0, 1, address), 0u);
  const std::uint32_t first = vcdrConvertAddress(address);
  ASSERT_GT(first, 0u);

  NewTreeWithFile();
  char temp[512];
  ASSERT_GT(zezGetTempImagePath(temp, sizeof temp), 0);
  ui_->Answer(IDNO);  // not a blank medium
  ASSERT_EQ(vfsWriteIso(0, temp, nullptr, nullptr), 0);
  const std::string image = dwtesting::ReadFile(temp);
  ASSERT_GE(image.size(), 300u * 2048u);
  const std::uint32_t length = static_cast<std::uint32_t>(image.size() / 2048);
  EXPECT_EQ(Le32(image, 0x8000 + 80), length + first);  // volume space size
  EXPECT_EQ(Be32(image, 0x8000 + 148), first + 18);     // type M path table

  // Write CD-R records the temporary image; the last-session question is asked and answered.
  ui_->Answer(IDYES);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY, 0, 1), 0);
  ASSERT_EQ(ui_->boxes().size(), 2u);
  EXPECT_EQ(ui_->boxes()[1].caption, "Write CD-R");
  const dwemu::MediumInfo info = Info();
  ASSERT_EQ(info.tracks.size(), 2u);
  EXPECT_EQ(static_cast<std::uint32_t>(info.tracks[1].start), first);
  Reload();
  EXPECT_TRUE(SameBytes(ReadBack(2, 0, length), image));
  std::filesystem::remove(temp);
}

// The temporary image lies in the working directory setting, or in the current directory when
// that setting names no usable folder; a buffer too small for the path gets nothing.
TEST_F(ImageStart, TemporaryImagePathJoinsTheWorkingDirectory) {
  char temp[512];
  ASSERT_GT(zezGetTempImagePath(temp, sizeof temp), 0);
  EXPECT_EQ(std::string(temp), workDir_ + "/_TEMP$$$.ISO");
  ASSERT_TRUE(
      dwhost::AppProfile().WriteString("Options", "WorkingDirectory", dir_.Path("missing")));
  ASSERT_GT(zezGetTempImagePath(temp, sizeof temp), 0);
  EXPECT_EQ(std::string(temp), std::filesystem::current_path().string() + "/_TEMP$$$.ISO");
  EXPECT_EQ(zezGetTempImagePath(temp, 5), 0);
}

TEST_F(ImageStart, NoMediumShowsDriveNotReadyAndWritesNothing) {
  ASSERT_TRUE(dwemu::RemoveMedium(*device_));
  NewTreeWithFile();
  const std::string out = dir_.Path("none.iso");
  ui_->Answer(IDNO);
  EXPECT_EQ(vfsWriteIso(0, out.c_str(), nullptr, nullptr), 20);
  ASSERT_EQ(ui_->boxes().size(), 2u);
  EXPECT_EQ(ui_->boxes()[1].text, "Drive not ready");
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(ImageStart, ClosedDiscIsNotWritable) {
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  const std::string wav = Wav("only.wav", 300);
  _zezTrackProp_t t = FileTrack(wav, TS_WAV, TM_CDDA, BS_2352);
  ASSERT_EQ(zezAddTrack(&t), 0);
  SetCloseMode(2);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  Reload();
  NewTreeWithFile();
  const std::string out = dir_.Path("closed.iso");
  ui_->Answer(IDNO);
  EXPECT_EQ(vfsWriteIso(0, out.c_str(), nullptr, nullptr), 20);
  ASSERT_EQ(ui_->boxes().size(), 2u);
  EXPECT_EQ(ui_->boxes()[1].text, "Disc inserted is not writable");
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(ImageStart, TemporaryImageBuiltForAnotherMediumIsRefused) {
  BurnFirstSession();
  NewTreeWithFile();
  char temp[512];
  ASSERT_GT(zezGetTempImagePath(temp, sizeof temp), 0);
  ui_->Answer(IDYES);  // said to be blank: the image starts at block 0
  ASSERT_EQ(vfsWriteIso(0, temp, nullptr, nullptr), 0);
  ui_->Clear();
  EXPECT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY, 0, 1), ZEZ_ANSWER_CANCEL);
  ASSERT_EQ(ui_->boxes().size(), 1u);
  EXPECT_EQ(ui_->boxes()[0].text,
            "Warning : Start address not correct. User may wrongly insert another CD-R medium.");
  EXPECT_EQ(Info().tracks.size(), 1u);
  std::filesystem::remove(temp);
}

}  // namespace
}  // namespace rectest
