// The devices file and where the configuration comes from: the file named by DWRIGHT_DEVICES,
// the user's devices.conf, the embedded default; empty files and adapters without a recorder.
#include <gtest/gtest.h>

#include <mutex>

#include "bridge_test_util.h"
#include "device_factory.h"
#include "devices_file.h"
#include "dwtesting/scoped_env.h"
#include "dwtesting/temp_dir.h"

namespace bridge_test {
namespace {

using dwbridge::DevicesFileError;
using dwbridge::ParseDevicesFile;

// Records what the bridge asks the emulator for, and answers with scripted devices.
class FactoryTest : public BridgeTest {
 protected:
  // The recording factory goes in before the base class applies its empty configuration, and the
  // list is cleared last, so each test sees only the specs its own configuration asks for.
  void SetUp() override {
    dwbridge::UseDeviceFactory([this](const dwemu::DeviceSpec& spec) {
      std::lock_guard lock(mutex_);
      specs_.push_back(spec);
      // Only a recorder takes its type from the spec; other kinds answer as type 5 with a
      // different identity, so a test can tell from the INQUIRY data which branch built the
      // device.
      const std::uint8_t type = spec.kind == dwemu::DeviceKind::Recorder ? spec.deviceType : 5;
      return std::make_shared<ScriptedDevice>(type,
                                              spec.kind == dwemu::DeviceKind::Recorder
                                                  ? IdentityHandler(type, "KESTROVA", "KXR7100")
                                                  : IdentityHandler(5, "OTHERCO", "CD-ROM 4X"));
    });
    BridgeTest::SetUp();
    specs_.clear();
  }
  // Reverse order of SetUp: the base class reconfigures while the recording factory is still in
  // place, then the lambda is replaced because it captures this fixture, which is about to be
  // destroyed.
  void TearDown() override {
    BridgeTest::TearDown();
    dwbridge::UseDeviceFactory({});
  }
  std::mutex mutex_;
  std::vector<dwemu::DeviceSpec> specs_;
};

// Runs most keys through one text. The second argument is the folder against which relative medium
// paths are resolved.
TEST(DevicesFileParse, FullExample) {
  const auto config = ParseDevicesFile(
      "# two adapters\n"
      "real-devices = off\n"
      "[adapter]\n"
      "name = Test bus\n"
      "[device 4:0]\n"
      "kind = recorder\n"
      "medium = media/recorder\n"
      "type = 4\n"
      "speed = 2.5\n"
      "buffer = 512\n"
      "letter = r:\n"
      "fault = opcode=0x2A nth=3 sense=3/0x0C\n"
      "fault = busy-once\n"
      "[device 3:0]\n"
      "kind = cdrom\n"
      "medium = /abs/reader\n"
      "speed = real\n"
      "[adapter]\n"
      "; an empty bus\n",
      "/base");
  EXPECT_FALSE(config.realDevices);
  ASSERT_EQ(config.adapters.size(), 2u);
  EXPECT_EQ(config.adapters[0].name, "Test bus");
  ASSERT_EQ(config.adapters[0].devices.size(), 2u);
  const auto& recorder = config.adapters[0].devices[0];
  EXPECT_EQ(recorder.target, 4);
  EXPECT_EQ(recorder.lun, 0);
  EXPECT_EQ(recorder.spec.kind, dwemu::DeviceKind::Recorder);
  // The relative path is joined to /base, whereas the reader's absolute path further down is kept
  // as written.
  EXPECT_EQ(recorder.spec.mediumDir, "/base/media/recorder");
  EXPECT_EQ(recorder.spec.deviceType, 4);
  // A number selects the Factor model and is stored beside it; the word "real" selects a model of
  // its own for the reader.
  EXPECT_EQ(recorder.spec.speed, dwemu::SpeedModel::Factor);
  EXPECT_DOUBLE_EQ(recorder.spec.speedFactor, 2.5);
  EXPECT_EQ(recorder.spec.bufferBlocks, 512u);
  // The letter is accepted in lower case with a colon and stored as a bare capital.
  EXPECT_EQ(recorder.letter, 'R');
  // Repeated fault keys add up in file order instead of replacing each other, and the equals signs
  // inside a value survive the split into key and value.
  EXPECT_EQ(recorder.spec.faults,
            (std::vector<std::string>{"opcode=0x2A nth=3 sense=3/0x0C", "busy-once"}));
  const auto& reader = config.adapters[0].devices[1];
  EXPECT_EQ(reader.spec.kind, dwemu::DeviceKind::CdromReader);
  EXPECT_EQ(reader.spec.mediumDir, "/abs/reader");
  EXPECT_EQ(reader.spec.speed, dwemu::SpeedModel::Real);
  // The second adapter has no name key, so it gets the default name. Its only line is a semicolon
  // comment, which adds no device.
  EXPECT_EQ(config.adapters[1].name, "Virtual SCSI");
  EXPECT_TRUE(config.adapters[1].devices.empty());
}

// There is no [adapter] line, so the device goes into an adapter created for it.
TEST(DevicesFileParse, MmcWriterKind) {
  const auto config = ParseDevicesFile("[device 5:0]\nkind = mmc\nmedium = writer\n", "/base");
  const auto& device = config.adapters.at(0).devices.at(0);
  EXPECT_EQ(device.spec.kind, dwemu::DeviceKind::MmcWriter);
  EXPECT_EQ(device.spec.mediumDir, "/base/writer");
}

TEST(DevicesFileParse, DefaultsAndImplicitAdapter) {
  const auto empty = ParseDevicesFile("", "/base");
  // An empty text still leaves real devices switched on; it takes "real-devices = off" to drop
  // them.
  EXPECT_TRUE(empty.realDevices);
  EXPECT_TRUE(empty.adapters.empty());

  const auto config = ParseDevicesFile("[device 2:1]\n", "/base");
  ASSERT_EQ(config.adapters.size(), 1u);
  const auto& device = config.adapters[0].devices.at(0);
  EXPECT_EQ(device.spec.kind, dwemu::DeviceKind::Recorder);
  // Without a medium key the folder is made up under the base folder from the device's position,
  // here ending in 2-1 for target 2, LUN 1.
  EXPECT_EQ(device.spec.mediumDir, "/base/device-0-2-1");
  EXPECT_EQ(device.spec.speed, dwemu::SpeedModel::Instant);
  EXPECT_EQ(device.letter, 0);
}

TEST(DevicesFileParse, ErrorsNameTheLine) {
  // The cases cover addresses out of range, incomplete or repeated, bad values, unknown keys and
  // sections, a key outside its section, an overlong name and an unclosed bracket.
  const std::pair<const char*, const char*> cases[] = {
      {"[device 8:0]\n", "line 1"},
      {"[device 4]\n", "line 1"},
      {"\n[device 4:0]\n[device 4:0]\n", "line 3"},
      {"[device 4:0]\nkind = printer\n", "line 2"},
      {"[device 4:0]\nspeed = fast\n", "line 2"},
      {"[device 4:0]\nletter = EF\n", "line 2"},
      {"[device 4:0]\ncolour = red\n", "line 2"},
      {"[bus]\n", "line 1"},
      {"medium = x\n", "line 1"},
      {"real-devices = maybe\n", "line 1"},
      {"[adapter]\nname = a name far longer than sixteen\n", "line 2"},
      {"[adapter\n", "line 1"},
  };
  for (const auto& [text, where] : cases) {
    try {
      ParseDevicesFile(text, "/base");
      // Reached only when the parser did not throw. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const DevicesFileError& error) {
      EXPECT_NE(std::string(error.what()).find(where), std::string::npos) << error.what();
    }
  }
}

TEST_F(FactoryTest, EmptyFileMeansNoAdapters) {
  dwtesting::TempDir dir;
  // The variable has to be set before Reconfigure, which looks up the devices file again.
  dwtesting::ScopedEnv devices("DWRIGHT_DEVICES", dir.WriteFile("devices.conf", ""));
  dwbridge::Reconfigure();
  // The shift binds tighter than the mask, so this is the second-lowest byte, the status; the
  // lowest byte checked next is the adapter count.
  EXPECT_EQ(GetASPI32SupportInfo() >> 8 & 0xFF, SS_NO_ADAPTERS);
  EXPECT_EQ(GetASPI32SupportInfo() & 0xFF, 0u);
  EXPECT_TRUE(specs_.empty());
}

TEST_F(FactoryTest, UnreadableOrBrokenFileOffersNothing) {
  dwtesting::TempDir dir;
  // One path was never created; the other file exists but holds an address beyond 7:7. Both must
  // end the same way.
  for (const std::string& path :
       {dir.Path("missing.conf"), dir.WriteFile("bad.conf", "[device 9:9]\n")}) {
    dwtesting::ScopedEnv devices("DWRIGHT_DEVICES", path);
    dwbridge::Reconfigure();
    // Status 0xE8 in the upper byte and a count of 0 in the lower one.
    EXPECT_EQ(GetASPI32SupportInfo(), 0xE800u) << path;
  }
}

TEST_F(FactoryTest, AdapterWithoutRecorder) {
  dwtesting::TempDir dir;
  dwtesting::ScopedEnv devices(
      "DWRIGHT_DEVICES",
      dir.WriteFile("devices.conf", "[adapter]\n[device 3:0]\nkind = cdrom\nmedium = reader\n"));
  dwbridge::Reconfigure();
  // Status 0x01 with one adapter: the adapter counts even though no recorder sits on it.
  EXPECT_EQ(GetASPI32SupportInfo(), 0x0101u);
  ASSERT_EQ(specs_.size(), 1u);
  EXPECT_EQ(specs_[0].kind, dwemu::DeviceKind::CdromReader);
  EXPECT_EQ(specs_[0].mediumDir, dir.Path("reader"));  // beside the devices file
  for (std::uint8_t target = 0; target < 7; ++target) {
    alignas(8) SRB_GDEVBlock srb = MakeDevTypeQuery(0, target, 0);
    // The return value is compared directly, without waiting, because a device type query is
    // answered within the call. Only target 3 is occupied.
    EXPECT_EQ(SendASPI32Command(&srb), target == 3 ? SS_COMP : SS_NO_DEVICE);
  }
  EXPECT_NE(dwbridge::DeviceAt(0, 3, 0), nullptr);
  EXPECT_EQ(dwbridge::DeviceAt(0, 4, 0), nullptr);
}

TEST_F(FactoryTest, EmbeddedDefaultIsOneRecorderAtTargetFour) {
  // With the variable unset and an empty configuration folder, neither a named file nor a user's
  // devices.conf is found, which leaves the embedded default. The data home points to a temporary
  // folder because the default recorder's medium path lies below it.
  dwtesting::ScopedEnv devices("DWRIGHT_DEVICES", std::nullopt);
  dwtesting::TempDir config, dataHomeDir;
  dwtesting::ScopedEnv configDir("DWRIGHT_CONFIG_DIR", config.path());
  dwtesting::ScopedEnv dataHome("XDG_DATA_HOME", dataHomeDir.path());
  dwbridge::Reconfigure();
  EXPECT_EQ(GetASPI32SupportInfo(), 0x0101u);
  ASSERT_EQ(specs_.size(), 1u);
  EXPECT_EQ(specs_[0].kind, dwemu::DeviceKind::Recorder);
  EXPECT_EQ(specs_[0].mediumDir, dataHomeDir.path() + "/discwright/recorder");
  auto device = dwbridge::DeviceAt(0, 4, 0);
  ASSERT_NE(device, nullptr);
  std::uint8_t data[50] = {};
  // A six-byte INQUIRY whose allocation length, 50, matches the buffer.
  alignas(8) SRB_ExecSCSICmd srb = MakeExec(0, 4, 0, 0, {0x12, 0, 0, 0, 50, 0}, data, 50);
  ASSERT_EQ(SendAndWait(&srb), SS_COMP);
  // Standard INQUIRY data holds the vendor in bytes 8 to 15 and the product from byte 16, so this
  // is the product name given by the factory's recorder branch.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data + 16), 7), "KXR7100");
}

TEST_F(FactoryTest, UsersDevicesFileWinsOverTheDefault) {
  dwtesting::ScopedEnv devices("DWRIGHT_DEVICES", std::nullopt);
  dwtesting::TempDir config;
  dwtesting::ScopedEnv configDir("DWRIGHT_CONFIG_DIR", config.path());
  // The file uses target 1 and an absolute medium, neither of which the embedded default has, so
  // the checks below can only pass if this file was read.
  config.WriteFile("devices.conf", "[device 1:0]\nmedium = /elsewhere\n");
  dwbridge::Reconfigure();
  EXPECT_EQ(GetASPI32SupportInfo(), 0x0101u);
  ASSERT_EQ(specs_.size(), 1u);
  EXPECT_EQ(specs_[0].mediumDir, "/elsewhere");
  EXPECT_NE(dwbridge::DeviceAt(0, 1, 0), nullptr);
}

TEST_F(FactoryTest, SingleVirtualRecorderReplacesTheConfiguration) {
  dwtesting::TempDir dir;
  dwtesting::ScopedEnv devices("DWRIGHT_DEVICES",
                               dir.WriteFile("devices.conf", "[adapter]\n[adapter]\n"));
  // The devices file lists two adapters and would give a count of 2; the 0x0101 below shows that
  // the single recorder took its place rather than joining it.
  dwbridge::UseSingleVirtualRecorder(dir.Path("disc"));
  EXPECT_EQ(GetASPI32SupportInfo(), 0x0101u);
  ASSERT_EQ(specs_.size(), 1u);
  EXPECT_EQ(specs_[0].mediumDir, dir.Path("disc"));
  EXPECT_NE(dwbridge::DeviceAt(0, 4, 0), nullptr);
}

TEST_F(FactoryTest, UnusableMediumLeavesThatPositionEmpty) {
  // Replaces the fixture's recording factory, so specs_ stays empty in this test. The throw stands
  // for a medium that cannot be opened.
  dwbridge::UseDeviceFactory([](const dwemu::DeviceSpec& spec) -> std::shared_ptr<dwemu::Device> {
    if (spec.mediumDir == "/locked") throw std::runtime_error("medium folder in use");
    return std::make_shared<ScriptedDevice>(5);
  });
  dwbridge::UseConfiguration("[device 4:0]\nmedium = /locked\n[device 5:0]\nmedium = /free\n");
  // The exception costs only its own position: 4:0 stays empty, while 5:0, listed after it, is
  // still created.
  EXPECT_EQ(dwbridge::DeviceAt(0, 4, 0), nullptr);
  EXPECT_NE(dwbridge::DeviceAt(0, 5, 0), nullptr);
}

}  // namespace
}  // namespace bridge_test
