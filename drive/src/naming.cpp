// Drive names as users know them: the name front ends show, and finding a drive by its device
// name or address.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dwbridge.h"
#include "dwdrive.h"
#include "layer_state.h"

namespace dwdrive {
namespace {

// Turns a drive ID into a name to show, and a user's text back into a drive ID. An ID holds
// adapter, target and LUN in its upper three bytes above a low byte of 0xFF, so 2:1:0 becomes
// 0x020100FF. Both entry points return 244 until aspiReady is set, and both need a successful
// INQUIRY before they report a drive. A successful find also sets scanDone, which ctrlSelDrive
// demands before it selects anything.
constexpr std::uint8_t kTargets = 8;

std::string Trimmed(const std::uint8_t* text, std::size_t length) {
  std::string word(reinterpret_cast<const char*>(text), length);
  while (!word.empty() && (word.back() == ' ' || word.back() == '\0')) word.pop_back();
  return word;
}

std::string DevicePathOf(std::uint8_t adapter, std::uint8_t target, std::uint8_t lun) {
  // Zeroed first, so a call that writes nothing yields an empty string, which both callers take as
  // no device node.
  char path[PATH_MAX] = {};
  dwDevicePath(adapter, target, lun, path, sizeof path);
  return path;
}

// "H:T:L" with numbers that fit, or false.
bool ParseAddress(const char* text, std::uint32_t* driveId) {
  unsigned host = 0, target = 0, lun = 0;
  char end = 0;
  // The trailing %c converts only if text follows the third number, so exactly 3 means a clean
  // end: "2:1" gives 2 and "2:1:0x" gives 4.
  if (std::sscanf(text, "%u:%u:%u%c", &host, &target, &lun, &end) != 3) return false;
  // Each number must fit its byte of the ID; a target of 256 would spill into the adapter byte.
  if (host > 255 || target > 255 || lun > 255) return false;
  *driveId = host << 24 | target << 16 | lun << 8 | 0xFF;
  return true;
}

// The path with links resolved (/dev/cdrom -> /dev/sr0); the path itself when it does not
// resolve.
std::string Resolved(const std::string& path) {
  char real[PATH_MAX];
  return ::realpath(path.c_str(), real) ? std::string(real) : path;
}

}  // namespace
}  // namespace dwdrive

using namespace dwdrive;

extern "C" {

uint32_t ctrlGetDriveName(uint32_t driveId, uint8_t* model, char* name, uint32_t size) {
  if (!Layer().aspiReady) return CDR_NO_DRIVE;
  const auto adapter = static_cast<std::uint8_t>(driveId >> 24);
  const auto target = static_cast<std::uint8_t>(driveId >> 16);
  const auto lun = static_cast<std::uint8_t>(driveId >> 8);
  std::uint8_t data[kInquiryBytes];
  if (Inquire(adapter, target, lun, data) != CDR_OK) return CDR_NO_DRIVE;
  if (model) *model = ModelOfInquiry(data);
  // Vendor is INQUIRY bytes 8-15 and product bytes 16-31, both padded, so they are trimmed before
  // being joined by one space.
  std::string text = Trimmed(data + 8, 8);
  const std::string product = Trimmed(data + 16, 16);
  if (!product.empty()) text += (text.empty() ? "" : " ") + product;
  std::string device = DevicePathOf(adapter, target, lun);
  if (device.empty()) {
    device = std::to_string(adapter) + ":" + std::to_string(target) + ":" + std::to_string(lun);
  }
  text += " (" + device + ")";
  if (name && size > 0) {
    // One byte is kept for the terminator: a size of 12 leaves 11 characters of text.
    const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(name, text.data(), count);
    name[count] = '\0';
  }
  return CDR_OK;
}

uint32_t ctrlFindDrive(const char* device, uint32_t* driveId) {
  LayerState& layer = Layer();
  if (!layer.aspiReady || device == nullptr) return CDR_NO_DRIVE;
  std::uint32_t id = 0;
  bool found = ParseAddress(device, &id);
  if (!found) {
    const std::string wanted = Resolved(device);
    const uint32_t info = GetASPI32SupportInfo();
    // The low byte counts adapters only when the status byte is SS_COMP; otherwise the search
    // below runs zero times.
    const unsigned adapters = ((info >> 8) & 0xFF) == SS_COMP ? (info & 0xFF) : 0;
    for (unsigned a = 0; a < adapters && !found; ++a) {
      for (std::uint8_t t = 0; t < kTargets && !found; ++t) {
        const std::string path = DevicePathOf(static_cast<std::uint8_t>(a), t, 0);
        // Both sides are resolved, so a link such as /dev/cdrom matches its node. Only LUN 0 of
        // each target is compared.
        if (!path.empty() && Resolved(path) == wanted) {
          id = a << 24 | std::uint32_t{t} << 16 | 0xFF;
          found = true;
        }
      }
    }
  }
  if (!found) return CDR_NO_DRIVE;
  // Typed addresses and matched paths both pass this check, and a refusal leaves driveId and
  // scanDone untouched.
  std::uint8_t data[kInquiryBytes];
  if (Inquire(static_cast<std::uint8_t>(id >> 24), static_cast<std::uint8_t>(id >> 16),
              static_cast<std::uint8_t>(id >> 8), data) != CDR_OK ||
      ModelOfInquiry(data) == CDR_MODEL_UNKNOWN) {
    return CDR_NO_DRIVE;
  }
  // A drive named by the user may be selected without a scan that found it.
  layer.scanDone = true;
  *driveId = id;
  return CDR_OK;
}

}  // extern "C"
