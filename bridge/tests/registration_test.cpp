// Drive letters and "Enum\SCSI" registry entries of the CD devices found at enumeration.
#include <gtest/gtest.h>

#include "bridge_test_util.h"
#include "device_factory.h"
#include "dwhost/drive_letters.h"
#include "dwhost/registry.h"

namespace bridge_test {
namespace {

class Registration : public BridgeTest {
 protected:
  // The registries are emptied and the factory is set before the base set-up, so anything
  // enumerated from then on gets scripted devices and starts from a clean set of letters.
  void SetUp() override {
    dwhost::ClearDriveLetters();
    dwhost::RegClear();
    // Recorders take their type from the configuration, which lets a test declare one with type 0.
    // Any other kind becomes a type 5 reader with a different identity, so the two can be told
    // apart in the registry.
    dwbridge::UseDeviceFactory([](const dwemu::DeviceSpec& spec) {
      if (spec.kind == dwemu::DeviceKind::Recorder) {
        return std::make_shared<ScriptedDevice>(
            spec.deviceType, IdentityHandler(spec.deviceType, "KESTROVA", "KXR7100"));
      }
      return std::make_shared<ScriptedDevice>(5, IdentityHandler(5, "OTHERCO", "CD-ROM 4X"));
    });
    BridgeTest::SetUp();
  }
  // The reverse of SetUp: the base tears down first, while the factory is still in place.
  void TearDown() override {
    BridgeTest::TearDown();
    dwbridge::UseDeviceFactory({});
  }
};

TEST_F(Registration, LettersFromDInBusOrderUnlessAssigned) {
  // Target 4 is listed before target 3 on purpose: letters must follow the bus address, not the
  // order of the text. The explicit D on the second adapter has to be honoured before the
  // automatic letters are given out.
  dwbridge::UseConfiguration(
      "[adapter]\n[device 4:0]\n[device 3:0]\nkind = cdrom\n"
      "[adapter]\n[device 2:0]\nletter = D\n[device 5:0]\ntype = 0\n");
  struct Case {
    char letter;
    int adapter, target;
  };
  // 2:0 on adapter 1 wants D:, so adapter 0's reader at 3 and recorder at 4 get E: and F:;
  // the type-0 device at 1:5 is no CD device and gets none.
  const Case cases[] = {{'D', 1, 2}, {'E', 0, 3}, {'F', 0, 4}};
  for (const auto& c : cases) {
    const auto entry = dwhost::LookupDriveLetter(c.letter);
    ASSERT_TRUE(entry.has_value()) << c.letter;
    EXPECT_EQ(entry->kind, dwhost::DriveType::CdRom);
    EXPECT_EQ(entry->adapter, c.adapter);
    EXPECT_EQ(entry->target, c.target);
    EXPECT_EQ(entry->lun, 0);
  }
  EXPECT_FALSE(dwhost::LookupDriveLetter('G').has_value());

  // The key is the vendor padded to 8 characters and the product padded to 16, with spaces turned
  // into underscores: KXR7100 is 7 characters, so 9 underscores follow. Drives of the same model
  // share this key and differ in the instance below it.
  const std::string recorderKey = "Enum\\SCSI\\KESTROVAKXR7100_________";
  const auto instances = dwhost::RegSubKeys(recorderKey);
  ASSERT_EQ(instances.size(), 2u);  // the recorders at 0:4 and 1:2
  // Letters are collected and sorted because the test does not rely on the order of the instances.
  // A missing value adds "?" and so fails the comparison.
  std::string letters;
  for (const auto& instance : instances) {
    const std::string key = recorderKey + "\\" + instance;
    EXPECT_EQ(dwhost::RegGetString(key, "Manufacturer"), "KESTROVA");
    EXPECT_EQ(dwhost::RegGetString(key, "ProductId"), "KXR7100");
    letters += dwhost::RegGetString(key, "CurrentDriveLetterAssignment").value_or("?");
  }
  std::sort(letters.begin(), letters.end());
  EXPECT_EQ(letters, "DF");
  EXPECT_EQ(dwhost::RegGetString("Enum\\SCSI\\OTHERCO_CD-ROM_4X_______\\ADAPTER0&TARGET3&LUN0",
                                 "CurrentDriveLetterAssignment"),
            "E");

  dwbridge::Reconfigure();  // letters and entries go with the devices
  EXPECT_FALSE(dwhost::LookupDriveLetter('D').has_value());
  EXPECT_FALSE(dwhost::RegKeyExists(recorderKey));
}

TEST_F(Registration, LettersTakenByOthersAreSkipped) {
  // D: must be taken before the configuration is applied, since letters are handed out to the
  // devices found then.
  dwhost::DriveLetter other;
  other.letter = 'D';
  other.kind = dwhost::DriveType::Fixed;
  dwhost::AssignDriveLetter(other);
  dwbridge::UseConfiguration("[device 4:0]\n");
  const auto entry = dwhost::LookupDriveLetter('E');
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->target, 4);
  // The existing owner must keep its entry; being skipped also means not being overwritten.
  EXPECT_EQ(dwhost::LookupDriveLetter('D')->kind, dwhost::DriveType::Fixed);
}

}  // namespace
}  // namespace bridge_test
