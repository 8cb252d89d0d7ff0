// Drive letters and "Enum\SCSI" registry entries for the CD devices found at enumeration.
#include "registration.h"

#include <algorithm>
#include <cstring>

#include "dwhost/drive_letters.h"
#include "dwhost/registry.h"

namespace dwbridge {
namespace {

// Gives each CD device a drive letter and, if it answers INQUIRY, a registry entry named after its
// identity and bus address. Register first settles all letters in a local list, then assigns them
// and writes the entries. It records what it made in letters_ and instanceKeys_, which Clear uses
// to take the same things away again.
struct Identity {
  std::string vendor;   // 8 bytes as answered
  std::string product;  // 16 bytes as answered
};

// INQUIRY (36 bytes: vendor at 8, product at 16), sent straight to the adapter on the
// configuring thread before any request of the suite.
bool Inquire(Adapter& adapter, int target, int lun, Identity& identity) {
  alignas(8) SRB_ExecSCSICmd srb{};
  std::uint8_t data[36] = {};
  srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
  srb.SRB_Flags = SRB_DIR_IN;
  srb.SRB_Target = static_cast<std::uint8_t>(target);
  srb.SRB_Lun = static_cast<std::uint8_t>(lun);
  srb.SRB_BufLen = sizeof data;
  SrbSetBuffer(&srb, data);
  srb.SRB_SenseLen = 14;
  srb.SRB_CDBLen = 6;
  const std::uint8_t cdb[6] = {0x12, 0x00, 0x00, 0x00, sizeof data, 0x00};
  std::memcpy(srb.CDBByte, cdb, sizeof cdb);
  PreparedRequest request{6, dwemu::Direction::FromTarget};
  // Bytes 0 to 31 must have arrived, since the product field ends at 16 + 16 = 32; SRB_BufLen
  // holds the count moved after Execute.
  if (adapter.Execute(srb, request) != SS_COMP || srb.SRB_BufLen < 32) return false;
  identity.vendor.assign(reinterpret_cast<const char*>(data + 8), 8);
  identity.product.assign(reinterpret_cast<const char*>(data + 16), 16);
  return true;
}

std::string TrimRight(std::string text) {
  // The explicit length 2 makes the NUL part of the set; as a plain C string the set would end at
  // the blank.
  const auto end = text.find_last_not_of(" \0", std::string::npos, 2);
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

}  // namespace

// Maps byte for byte, so the length is kept and "AB" padded to 8 gives "AB______". The backslash
// is replaced because it separates key levels.
std::string DeviceKeyName(const std::string& vendor8, const std::string& product16) {
  std::string name = vendor8 + product16;
  for (char& c : name) {
    if (c <= ' ' || c > '~' || c == '\\') c = '_';
  }
  return name;
}

void Registrations::Register(const std::vector<CdDevice>& devices) {
  std::vector<char> letters(devices.size(), 0);
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (devices[i].wantedLetter != 0) letters[i] = devices[i].wantedLetter;
  }
  std::vector<char> taken;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (letters[i] != 0) continue;
    // NextFreeLetter sees only letters already assigned; wanted letters are assigned below,
    // so skip them here too.
    char from = 'D';
    // If one device wants D and E is free, D is skipped as reserved and the search goes on from E.
    // When no letter is left, the entry stays 0 and the device is passed over below.
    for (;;) {
      const char candidate = dwhost::NextFreeLetter(from);
      if (candidate == 0) break;
      const bool reserved = std::find(letters.begin(), letters.end(), candidate) != letters.end();
      if (!reserved) {
        letters[i] = candidate;
        break;
      }
      from = static_cast<char>(candidate + 1);
    }
  }
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const CdDevice& device = devices[i];
    if (letters[i] == 0) continue;  // all letters in use
    dwhost::DriveLetter entry;
    entry.letter = letters[i];
    entry.kind = dwhost::DriveType::CdRom;
    entry.adapter = device.adapter;
    entry.target = device.target;
    entry.lun = device.lun;
    dwhost::AssignDriveLetter(entry);
    letters_.push_back(letters[i]);

    Identity identity;
    if (device.host == nullptr || !Inquire(*device.host, device.target, device.lun, identity)) {
      continue;
    }
    // The bus address makes the last level differ between identical drives, for example
    // "ADAPTER0&TARGET4&LUN0" and "ADAPTER0&TARGET5&LUN0" under one device key.
    const std::string key = std::string(kScsiEnumKey) + "\\" +
                            DeviceKeyName(identity.vendor, identity.product) + "\\" + "ADAPTER" +
                            std::to_string(device.adapter) + "&TARGET" +
                            std::to_string(device.target) + "&LUN" + std::to_string(device.lun);
    dwhost::RegSetString(key, "Manufacturer", TrimRight(identity.vendor));
    dwhost::RegSetString(key, "ProductId", TrimRight(identity.product));
    dwhost::RegSetString(key, "CurrentDriveLetterAssignment", std::string(1, letters[i]));
    instanceKeys_.push_back(key);
  }
}

void Registrations::Clear() {
  for (char letter : letters_) dwhost::RemoveDriveLetter(letter);
  letters_.clear();
  for (const auto& key : instanceKeys_) {
    dwhost::RegDeleteTree(key);
    const std::string deviceKey = key.substr(0, key.rfind('\\'));
    // Identical drives share the device key, so it goes only once its last instance is gone.
    if (dwhost::RegSubKeys(deviceKey).empty()) dwhost::RegDeleteTree(deviceKey);
  }
  instanceKeys_.clear();
}

}  // namespace dwbridge
