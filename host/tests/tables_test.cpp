// The registry store and the drive-letter table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "dwhost/drive_letters.h"
#include "dwhost/registry.h"

namespace {

// Checks two tables that are reached through free functions and so outlive a single test: the key
// and value store, and the drive letters. Each test therefore begins by clearing its table,
// because entries left by an earlier one would change the lists and counts it expects. The tests
// fill a table through its setters and read it back through lookups, listings and the search for a
// free letter. The last one does so from two threads at once.
dwhost::DriveLetter Letter(char letter, dwhost::DriveType kind) {
  dwhost::DriveLetter entry;
  entry.letter = letter;
  entry.kind = kind;
  return entry;
}

TEST(Registry, EmptyUntilFilled) {
  dwhost::RegClear();
  EXPECT_TRUE(dwhost::RegSubKeys("Enum\\SCSI").empty());
  EXPECT_FALSE(dwhost::RegGetString("Enum\\SCSI\\X", "Manufacturer"));
}

TEST(Registry, SubKeysValuesAndCase) {
  dwhost::RegClear();
  const std::string dev = "Enum\\SCSI\\KESTROVAKXR7100\\ROOT&0";
  dwhost::RegSetString(dev, "Manufacturer", "KESTROVA");
  dwhost::RegSetDword(dev, "AutoInsertNotification", 1);
  dwhost::RegSetString("Enum\\SCSI\\Other\\1", "CurrentDriveLetterAssignment", "E");
  // Same key path as `dev` up to the last part, in other case: it must join the existing key,
  // which keeps the spelling it was first created with.
  dwhost::RegSetString("enum\\scsi\\kestrovakxr7100\\SECOND", "ProductId", "KXR7100");

  EXPECT_EQ(dwhost::RegSubKeys("ENUM\\scsi"),
            (std::vector<std::string>{"KESTROVAKXR7100", "Other"}));
  EXPECT_EQ(dwhost::RegSubKeys("Enum\\SCSI\\KestrovaKXR7100\\"),
            (std::vector<std::string>{"ROOT&0", "SECOND"}));
  EXPECT_EQ(dwhost::RegSubKeys(""), std::vector<std::string>{"Enum"});
  EXPECT_EQ(dwhost::RegGetString("ENUM\\SCSI\\KESTROVAKXR7100\\root&0", "manufacturer"),
            "KESTROVA");
  EXPECT_EQ(dwhost::RegGetDword(dev, "autoinsertnotification"), 1u);
  EXPECT_FALSE(dwhost::RegGetString(dev, "AutoInsertNotification")) << "wrong type";
  dwhost::RegSetDword(dev, "AUTOINSERTNOTIFICATION", 0);
  EXPECT_EQ(dwhost::RegGetDword(dev, "AutoInsertNotification"), 0u);
  // Names come back in the order they were first set, not sorted, and the overwrite in capitals
  // above neither added a second name nor changed the spelling.
  EXPECT_EQ(dwhost::RegValueNames(dev),
            (std::vector<std::string>{"Manufacturer", "AutoInsertNotification"}));

  dwhost::RegDeleteTree("Enum\\SCSI\\KESTROVAKXR7100");
  EXPECT_EQ(dwhost::RegSubKeys("Enum\\SCSI"), std::vector<std::string>{"Other"});
  EXPECT_FALSE(dwhost::RegKeyExists(dev));
  EXPECT_TRUE(dwhost::RegKeyExists("Enum\\SCSI\\Other\\1"));
  dwhost::RegClear();
}

TEST(DriveLetters, DefaultsAndAssignments) {
  dwhost::ClearDriveLetters();
  auto c = dwhost::LookupDriveLetter('c');
  ASSERT_TRUE(c);
  EXPECT_EQ(c->kind, dwhost::DriveType::Fixed);
  // Without HOME in the environment the expected value is the root itself, so the test does not
  // depend on that variable being set.
  EXPECT_EQ(c->root, std::getenv("HOME") ? std::getenv("HOME") : c->root);
  EXPECT_FALSE(dwhost::LookupDriveLetter('D'));
  // The default search passes over A and B, which are free here; they are found when the search is
  // told to start at 'A'.
  EXPECT_EQ(dwhost::NextFreeLetter(), 'D');
  EXPECT_EQ(dwhost::NextFreeLetter('A'), 'A');

  dwhost::DriveLetter d;
  d.letter = 'd';
  d.kind = dwhost::DriveType::CdRom;
  d.device = "/dev/sg1";
  d.adapter = 1, d.target = 3, d.lun = 0;
  dwhost::AssignDriveLetter(d);
  EXPECT_EQ(dwhost::NextFreeLetter(), 'E');
  auto found = dwhost::LookupDriveLetter('D');
  ASSERT_TRUE(found);
  EXPECT_EQ(found->letter, 'D');
  EXPECT_EQ(found->target, 3);

  // An explicit C takes the place of the built-in one, so the table holds two entries, C and D,
  // listed by letter.
  dwhost::DriveLetter otherC{'C', dwhost::DriveType::Fixed, "/srv/data", "", -1, -1, -1};
  dwhost::AssignDriveLetter(otherC);
  auto all = dwhost::AllDriveLetters();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].root, "/srv/data");
  EXPECT_EQ(all[1].letter, 'D');

  // With C and D taken, E to Z fills the rest of the default range, and 0 then means that no
  // letter is left.
  for (char l = 'E'; l <= 'Z'; ++l) dwhost::AssignDriveLetter(Letter(l, dwhost::DriveType::Fixed));
  EXPECT_EQ(dwhost::NextFreeLetter(), 0);
  dwhost::ClearDriveLetters();
  EXPECT_EQ(dwhost::AllDriveLetters().size(), 1u);
}

TEST(DriveLetters, ConcurrentUse) {
  dwhost::ClearDriveLetters();
  std::thread writer([] {
    for (int i = 0; i < 2000; ++i) {
      // `i % 20` cycles through D to W, so the same 20 letters are assigned again and again while
      // the main thread reads.
      dwhost::AssignDriveLetter(Letter(static_cast<char>('D' + i % 20), dwhost::DriveType::CdRom));
    }
  });
  for (int i = 0; i < 2000; ++i) {
    (void)dwhost::AllDriveLetters();
    (void)dwhost::NextFreeLetter();
  }
  // The join must come before the count: only then are all 20 letters certain to be in, which with
  // the default C makes 21.
  writer.join();
  EXPECT_EQ(dwhost::AllDriveLetters().size(), 21u);
  dwhost::ClearDriveLetters();
}

}  // namespace
