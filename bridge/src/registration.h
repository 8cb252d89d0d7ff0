// Registering the bridge's CD devices in the host: a drive letter each in the drive-letter
// table and, as the old system kept them, an entry under "Enum\SCSI" in the registry store
// with "Manufacturer", "ProductId" and "CurrentDriveLetterAssignment".
#pragma once

#include <string>
#include <vector>

#include "adapter.h"

namespace dwbridge {

struct CdDevice {
  int adapter = 0;
  int target = 0;
  int lun = 0;
  char wantedLetter = 0;  // from the devices file; 0 for the next free one
  Adapter* host = nullptr;
};

class Registrations {
 public:
  // Gives every device a letter (wanted letters first, then the next free ones from D: in bus
  // order) and writes its registry entry. Devices that do not answer INQUIRY get a letter only.
  void Register(const std::vector<CdDevice>& devices);
  // Removes every letter and registry entry made by Register.
  void Clear();

 private:
  std::vector<char> letters_;
  std::vector<std::string> instanceKeys_;
};

inline constexpr const char* kScsiEnumKey = "Enum\\SCSI";

// The device key name: the 8 vendor and 16 product bytes of INQUIRY with blanks as '_'.
std::string DeviceKeyName(const std::string& vendor8, const std::string& product16);

}  // namespace dwbridge
