// Parser of the devices file.
#include "devices_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "dwbridge/hosting.h"

namespace dwbridge {

// Turns the text of a devices file into a DevicesConfig in one pass over its lines. A fresh Parser
// sends each header to Section and each other content line to Setting, with inDevice_ and
// inAdapter_ telling whom a setting belongs to. A device is gathered in device_ and joins the last
// adapter when Close runs, at the next valid header or at the end of the text. The first error
// throws, so no partial configuration gets out.
DevicesFileError::~DevicesFileError() = default;

namespace {

// A carriage return counts as a blank, so lines ending in CR LF parse like plain ones. Text of
// blanks alone gives an empty string.
std::string Trim(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

[[noreturn]] void Fail(int line, const std::string& what) {
  throw DevicesFileError("devices file line " + std::to_string(line) + ": " + what);
}

// Accepts the text only if the whole of it is a number within low to high. The empty check is
// needed because strtol would stop at the terminator at once and yield 0.
bool ParseInt(const std::string& text, long low, long high, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // Base 0 takes prefixes: "0x1F" is 31 and "010" is 8. An overflowing number is clamped to the
  // end of long's range and then fails the range test.
  value = std::strtol(text.c_str(), &end, 0);
  return *end == '\0' && value >= low && value <= high;
}

// Absolute paths pass through, as do all paths when baseDir is empty; "disc" with baseDir "/srv"
// becomes "/srv/disc".
std::string Resolve(const std::string& path, const std::string& baseDir) {
  if (path.empty() || path[0] == '/' || baseDir.empty()) return path;
  return baseDir + "/" + path;
}

class Parser {
 public:
  explicit Parser(std::string baseDir) : baseDir_(std::move(baseDir)) {}

  DevicesConfig Run(const std::string& text) {
    std::istringstream input(text);
    std::string raw;
    while (std::getline(input, raw)) {
      ++line_;
      const std::string content = Trim(raw);
      if (content.empty() || content[0] == '#' || content[0] == ';') continue;
      if (content.front() == '[') {
        Section(content);
      } else {
        Setting(content);
      }
    }
    Close();
    return std::move(config_);
  }

 private:
  void Section(const std::string& content) {
    if (content.back() != ']') Fail(line_, "a section header ends with ']'");
    // The open device must be stored before a new adapter is pushed, or it would land on the wrong
    // one; this also lets the duplicate test below see it.
    Close();
    const std::string inner = Trim(content.substr(1, content.size() - 2));
    const std::string word = Lower(inner.substr(0, inner.find_first_of(" \t")));
    const std::string rest = Trim(inner.substr(word.size()));
    if (word == "adapter") {
      if (!rest.empty()) Fail(line_, "[adapter] takes no argument");
      config_.adapters.push_back({kVirtualAdapterName, {}});
      inAdapter_ = true;
    } else if (word == "device") {
      const auto colon = rest.find(':');
      long target = 0, lun = 0;
      if (colon == std::string::npos || !ParseInt(Trim(rest.substr(0, colon)), 0, 7, target) ||
          !ParseInt(Trim(rest.substr(colon + 1)), 0, 7, lun)) {
        Fail(line_, "a device section is [device TARGET:LUN] with target and LUN 0 to 7");
      }
      // A device section without an [adapter] before it gets a first adapter with the default
      // name.
      if (config_.adapters.empty()) config_.adapters.push_back({kVirtualAdapterName, {}});
      for (const auto& other : config_.adapters.back().devices) {
        if (other.target == target && other.lun == lun) {
          Fail(line_, "two devices at " + rest + " on one adapter");
        }
      }
      // Starts from defaults, so nothing carries over from the previous device, which Close moved
      // from.
      device_ = VirtualDeviceConfig{};
      device_.target = static_cast<int>(target);
      device_.lun = static_cast<int>(lun);
      inDevice_ = true;
      inAdapter_ = false;
    } else {
      Fail(line_, "unknown section [" + inner + "]");
    }
  }

  void Setting(const std::string& content) {
    // The first '=' splits the line, so a value may contain further ones.
    const auto equals = content.find('=');
    if (equals == std::string::npos) Fail(line_, "expected KEY = VALUE");
    const std::string key = Lower(Trim(content.substr(0, equals)));
    const std::string value = Trim(content.substr(equals + 1));
    if (inDevice_) {
      DeviceSetting(key, value);
    } else if (inAdapter_) {
      if (key != "name") Fail(line_, "unknown adapter setting '" + key + "'");
      if (value.empty() || value.size() > 16) Fail(line_, "an adapter name has 1 to 16 characters");
      config_.adapters.back().name = value;
    } else {
      // Reached only before the first section, since from then on one of the two flags is set.
      if (key != "real-devices") Fail(line_, "unknown setting '" + key + "'");
      const std::string v = Lower(value);
      if (v != "on" && v != "off") Fail(line_, "real-devices is on or off");
      config_.realDevices = v == "on";
    }
  }

  void DeviceSetting(const std::string& key, const std::string& value) {
    dwemu::DeviceSpec& spec = device_.spec;
    long number = 0;
    if (key == "kind") {
      const std::string v = Lower(value);
      if (v == "recorder") {
        spec.kind = dwemu::DeviceKind::Recorder;
      } else if (v == "cdrom") {
        spec.kind = dwemu::DeviceKind::CdromReader;
      } else if (v == "mmc") {
        spec.kind = dwemu::DeviceKind::MmcWriter;
      } else {
        Fail(line_, "kind is recorder, mmc or cdrom");
      }
    } else if (key == "medium") {
      if (value.empty()) Fail(line_, "medium names a folder");
      spec.mediumDir = Resolve(value, baseDir_);
    } else if (key == "type") {
      if (!ParseInt(value, 0, 31, number)) Fail(line_, "type is a peripheral device type 0 to 31");
      spec.deviceType = static_cast<std::uint8_t>(number);
    } else if (key == "speed") {
      const std::string v = Lower(value);
      if (v == "instant") {
        spec.speed = dwemu::SpeedModel::Instant;
      } else if (v == "real") {
        spec.speed = dwemu::SpeedModel::Real;
      } else {
        char* end = nullptr;
        const double factor = std::strtod(value.c_str(), &end);
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // factors.
        if (value.empty() || *end != '\0' || !(factor > 0.0)) {
          Fail(line_, "speed is instant, real or a positive factor");
        }
        spec.speed = dwemu::SpeedModel::Factor;
        spec.speedFactor = factor;
      }
    } else if (key == "buffer") {
      if (!ParseInt(value, 1, 1L << 20, number)) Fail(line_, "buffer is a number of blocks");
      spec.bufferBlocks = static_cast<std::uint32_t>(number);
    } else if (key == "letter") {
      // "e", "E" and "E:" all give 'E'; "E:\" is refused because its colon is not the last
      // character.
      const std::string v = Trim(value.substr(0, value.find(':')));
      if (v.size() != 1 || !std::isalpha(static_cast<unsigned char>(v[0])) ||
          (value.find(':') != std::string::npos && value.find(':') != value.size() - 1)) {
        Fail(line_, "letter is a drive letter such as E or E:");
      }
      device_.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
    } else if (key == "fault") {
      if (value.empty()) Fail(line_, "fault needs a description");
      spec.faults.push_back(value);
    } else {
      Fail(line_, "unknown device setting '" + key + "'");
    }
  }

  // Does nothing when no device is open, so it can be called at each header and once more at the
  // end.
  void Close() {
    if (!inDevice_) return;
    auto& adapter = config_.adapters.back();
    if (device_.spec.mediumDir.empty()) {
      // The first adapter has index 0, so a device at 4:0 on it gets "device-0-4-0" under baseDir,
      // or "./device-0-4-0" when baseDir is empty.
      device_.spec.mediumDir =
          Resolve("device-" + std::to_string(config_.adapters.size() - 1) + "-" +
                      std::to_string(device_.target) + "-" + std::to_string(device_.lun),
                  baseDir_.empty() ? "." : baseDir_);
    }
    adapter.devices.push_back(std::move(device_));
    inDevice_ = false;
  }

  std::string baseDir_;
  DevicesConfig config_;
  VirtualDeviceConfig device_;
  bool inDevice_ = false;
  bool inAdapter_ = false;
  int line_ = 0;
};

}  // namespace

DevicesConfig ParseDevicesFile(const std::string& text, const std::string& baseDir) {
  return Parser(baseDir).Run(text);
}

// The medium folder is taken as given, without Resolve, and realDevices keeps its default of true.
DevicesConfig SingleRecorderConfig(const std::string& mediumDir) {
  DevicesConfig config;
  VirtualDeviceConfig recorder;
  recorder.target = 4;
  recorder.lun = 0;
  recorder.spec.kind = dwemu::DeviceKind::Recorder;
  recorder.spec.mediumDir = mediumDir;
  config.adapters.push_back({kVirtualAdapterName, {recorder}});
  return config;
}

}  // namespace dwbridge
