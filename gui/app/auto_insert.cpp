// Auto Insert Notification check (see auto_insert.h).
#include "auto_insert.h"

#include <cstring>
#include <string>

#include <dwdrive.h>
#include <dwhost/registry.h>
#include <dwhost/ui.h>

#include "app/modal_host.h"
#include "res/string_table.h"

namespace dwgui {
namespace {

const char kScsiKey[] = "Enum\\SCSI";
const char kValueName[] = "AutoInsertNotification";

// The option's value: the old store kept it as bytes, of which the first one tells. Our store
// holds strings or 32-bit numbers; the first byte of either is what counts, and a write keeps
// the type and length that were read.
bool OptionIsOn(const std::string& key) {
  if (auto number = dwhost::RegGetDword(key, kValueName)) return (*number & 0xFFu) == 1;
  if (auto text = dwhost::RegGetString(key, kValueName)) {
    return !text->empty() && static_cast<unsigned char>((*text)[0]) == 1;
  }
  return false;
}

void SwitchOptionOff(const std::string& key) {
  if (auto number = dwhost::RegGetDword(key, kValueName)) {
    dwhost::RegSetDword(key, kValueName, *number & ~0xFFu);
  } else if (auto text = dwhost::RegGetString(key, kValueName)) {
    std::string value = *text;
    if (!value.empty()) value[0] = '\0';
    dwhost::RegSetString(key, kValueName, value);
  }
}

}  // namespace

int CheckAutoInsertNotification(int checkOnly) {
  _cdrUnitInfo_t info{};
  if (cdrGetUnitInfo(&info) != CDR_OK) return 0;
  // Vendor identification and the first seven bytes of the product identification.
  const std::string prefix = std::string(info.strVendorId, 8) + std::string(info.strProductId, 7);
  if (!dwhost::RegKeyExists(kScsiKey)) return 0;

  int result = 0;
  bool asked = false;
  for (const std::string& device : dwhost::RegSubKeys(kScsiKey)) {
    if (device.compare(0, prefix.size(), prefix) != 0) continue;  // case-sensitive prefix
    const std::string deviceKey = std::string(kScsiKey) + "\\" + device;
    for (const std::string& instance : dwhost::RegSubKeys(deviceKey)) {
      const std::string instanceKey = deviceKey + "\\" + instance;
      if (!OptionIsOn(instanceKey)) continue;
      if (checkOnly) return 1;
      if (!asked) {
        asked = true;
        const int answer = ShowMessage(RawText(IDS_AUTO_INSERT_QUESTION), Text(IDS_APP_NAME),
                                       MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES) return 0;
      }
      SwitchOptionOff(instanceKey);
      result = 1;
    }
  }
  return result;
}

}  // namespace dwgui
