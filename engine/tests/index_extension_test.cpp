// The index file's extension area: files of earlier versions (no area) open unchanged and are
// saved again with the same bytes before the area, a reader skips tags it does not know and
// keeps those that ask to be kept, emphasis is what the user chose, and a damaged area is
// refused.
#include <gtest/gtest.h>

#include <string>

#include "dwlayout.h"
#include "dwtesting/temp_dir.h"
#include "test_files.h"

namespace {

std::uint32_t Le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
void SetLe32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
std::string Record(std::uint16_t tag, std::uint8_t scope, std::uint8_t flags,
                   const std::string& payload) {
  std::string r;
  enginetest::PutLe16(r, tag);
  r.push_back(static_cast<char>(scope));
  r.push_back(static_cast<char>(flags));
  enginetest::PutLe32(r, static_cast<std::uint32_t>(payload.size()));
  return r + payload;
}

class IndexExtension : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
    wav_ = dir_.WriteFile("a.wav", enginetest::WavBytes(2352 * 300));
    for (std::uint32_t emphasis : {1u, 0u}) {
      _zezTrackProp_t t{};
      t.bMode = TM_CDDA;
      t.eBlkSize = BS_2352;
      t.dwEmphasis = emphasis;
      t.eSource = TS_WAV;
      t.lpszSource = const_cast<char*>(wav_.c_str());
      ASSERT_EQ(zezAddTrack(&t), 0);
    }
    ASSERT_EQ(zezSave(dir_.Path("new.cdx").c_str()), 0);
    saved_ = dwtesting::ReadFile(dir_.Path("new.cdx"));
    area_ = Le32(saved_, 66);
  }

  // The saved file with its area replaced by the given bytes.
  std::string WithArea(const std::string& area) const {
    std::string bytes = saved_.substr(0, area_) + area;
    SetLe32(bytes, 70, static_cast<std::uint32_t>(area.size()));
    return bytes;
  }
  // The file as a version before the area wrote it, with its emphasis byte always 1.
  std::string Earlier() const {
    std::string bytes = saved_.substr(0, area_);
    bytes.replace(66, 8, 8, '\0');
    bytes[2048 + 7] = 1;
    bytes[2048 + 12 + wav_.size() + 7] = 1;
    return bytes;
  }
  int Open(const std::string& bytes) {
    dir_.WriteFile("open.cdx", bytes);
    return zezOpen(dir_.Path("open.cdx").c_str(), nullptr);
  }
  std::uint32_t Emphasis(int track) {
    _zezTrackProp_t t{};
    EXPECT_EQ(zezGetTrackProp(track, &t, 0), 0);
    return t.dwEmphasis;
  }

  dwtesting::TempDir dir_;
  std::string wav_, saved_;
  std::uint32_t area_ = 0;
};

TEST_F(IndexExtension, AreaFollowsTheEntriesAndKeepsTheEmphasisChosen) {
  ASSERT_NE(area_, 0u);
  EXPECT_EQ(area_ % 2048, 0u);
  EXPECT_EQ(area_, 2 * 2048u);  // header, entry block, area
  EXPECT_EQ(saved_.substr(area_, 8), std::string("DWXA\x01\0\0\0", 8));
  ASSERT_EQ(Open(saved_), 0);
  EXPECT_EQ(Emphasis(0), 1u);
  EXPECT_EQ(Emphasis(1), 0u);
}

TEST_F(IndexExtension, TheTracksCopyPermissionIsKept) {
  ASSERT_EQ(zezSetTrackCopy(1, 1), 0);
  EXPECT_EQ(zezSetTrackCopy(5, 1), ZEZ_NO_SUCH_ITEM);
  ASSERT_EQ(zezSave(dir_.Path("copy.cdx").c_str()), 0);
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  ASSERT_EQ(zezOpen(dir_.Path("copy.cdx").c_str(), nullptr), 0);
  EXPECT_EQ(zezGetTrackCopy(0), 0);
  EXPECT_EQ(zezGetTrackCopy(1), 1);
  EXPECT_EQ(zezGetTrackCopy(2), -1);
  // A file without the record (every earlier one) has no track copy permitted.
  ASSERT_EQ(Open(Earlier()), 0);
  EXPECT_EQ(zezGetTrackCopy(1), 0);
}

TEST_F(IndexExtension, EarlierFilesOpenUnchangedWithoutEmphasis) {
  const std::string earlier = Earlier();
  ASSERT_EQ(Open(earlier), 0);
  EXPECT_EQ(Emphasis(0), 0u);
  EXPECT_EQ(Emphasis(1), 0u);
  _zezTrackProp_t t{};
  ASSERT_EQ(zezGetTrackProp(1, &t, 0), 0);
  const std::uint32_t length = t.dwLength;  // a copy: the record is packed
  EXPECT_EQ(length, 300u);
  // Saved again, everything an earlier reader reads is as it was.
  ASSERT_EQ(zezSave(dir_.Path("again.cdx").c_str()), 0);
  std::string again = dwtesting::ReadFile(dir_.Path("again.cdx"));
  again.replace(66, 8, 8, '\0');
  std::string expected = earlier;
  expected[2048 + 7] = 0;
  expected[2048 + 12 + wav_.size() + 7] = 0;
  EXPECT_TRUE(again.substr(0, earlier.size()) == expected);
}

TEST_F(IndexExtension, UnknownTagsAreSkippedAndKeptWhenTheyAsk) {
  const std::string area = saved_.substr(area_, Le32(saved_, 70)) + Record(0x7777, 0, 0, "skip") +
                           Record(0x7778, 2, 1, "keep me");
  ASSERT_EQ(Open(WithArea(area)), 0);
  EXPECT_EQ(Emphasis(0), 1u);
  ASSERT_EQ(zezSave(dir_.Path("again.cdx").c_str()), 0);
  const std::string again = dwtesting::ReadFile(dir_.Path("again.cdx"));
  const std::string written = again.substr(Le32(again, 66), Le32(again, 70));
  EXPECT_EQ(written.find("skip"), std::string::npos);
  EXPECT_NE(written.find(Record(0x7778, 2, 1, "keep me")), std::string::npos);
}

TEST_F(IndexExtension, DamagedAreasAreRefused) {
  const std::string head("DWXA\x01\0\0\0", 8);
  struct Case {
    const char* name;
    std::string bytes;
    int result;
  };
  std::string misplaced = saved_;
  SetLe32(misplaced, 66, area_ + 1);
  std::string pastTheEnd = saved_;
  SetLe32(pastTheEnd, 66, area_ + 2048);
  // A length near 4 GiB is refused before any room is made for it.
  std::string hugeLength = saved_;
  SetLe32(hugeLength, 70, 0xFFFF00FFu);
  const Case cases[] = {
      {"wrong magic", WithArea("DWXB" + head.substr(4)), 103},
      {"record past the end", WithArea(head + Record(1, 1, 0, "x").substr(0, 8)), 103},
      {"record head cut", WithArea(head + "\x01\x00\x01"), 103},
      {"area not on a block", misplaced, 103},
      {"area past the end of the file", pastTheEnd, 199},
      {"area longer than the file", hugeLength, 199},
  };
  for (const Case& c : cases) EXPECT_EQ(Open(c.bytes), c.result) << c.name;
}

}  // namespace
