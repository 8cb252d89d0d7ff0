// Drive letters of the audio libraries over the host drive-letter table, and the pairing of
// CD-ROM letters with the CD-ROM devices the SCSI manager reports.
#include "letter_map.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "dwbridge.h"
#include "dwhost/drive_letters.h"
#include "srb.h"

namespace dwaudio_common {
namespace {

constexpr std::uint8_t kCdromDeviceType = 5;

std::optional<dwhost::DriveLetter> Lookup(int index) {
  if (index < 0 || index > 25) return std::nullopt;
  // The bridge fills the table with its CD devices when it configures itself.
  GetASPI32SupportInfo();
  return dwhost::LookupDriveLetter(static_cast<char>('A' + index));
}

// Addresses of the CD-ROM devices, adapters 0-7 x targets 0-7 at LUN 0, in that order.
bool CdromDevices(std::vector<std::uint32_t>* devices) {
  alignas(8) SRB_GDEVBlock block;
  for (int adapter = 0; adapter < 8; ++adapter) {
    for (int target = 0; target < 8; ++target) {
      std::memset(&block, 0, sizeof block);
      block.SRB_Cmd = SC_GET_DEV_TYPE;
      block.SRB_HaId = static_cast<std::uint8_t>(adapter);
      block.SRB_Target = static_cast<std::uint8_t>(target);
      block.SRB_Lun = 0;
      SendASPI32Command(&block);
      if (dwWaitForSrb(&block) == SS_COMP && block.SRB_DeviceType == kCdromDeviceType) {
        devices->push_back((static_cast<std::uint32_t>(adapter) << 24) |
                           (static_cast<std::uint32_t>(target) << 16) | 0xFFu);
      }
    }
  }
  return true;
}

}  // namespace

dwhost::DriveType LetterKind(int index) {
  auto entry = Lookup(index);
  return entry ? entry->kind : dwhost::DriveType::NoRootDir;
}

std::string LetterRoot(int index) {
  auto entry = Lookup(index);
  return entry ? entry->root : std::string();
}

std::string FileOnLetter(int index, const std::string& name) {
  return dwhost::JoinPath(LetterRoot(index), name);
}

std::vector<int> CdromLetters() {
  std::vector<int> letters;
  for (int i = 0; i < 26; ++i) {
    if (LetterKind(i) == dwhost::DriveType::CdRom) letters.push_back(i);
  }
  return letters;
}

std::uint64_t LetterFreeBytes(int index) {
  const std::string root = LetterRoot(index);
  if (root.empty()) return 0;
  return dwhost::FreeSpace(root).value_or(0);
}

dwhost::DriveType PathDriveType(const std::string& path) { return dwhost::GetDriveType(path); }

bool ScsiManagerReady() { return ((GetASPI32SupportInfo() >> 8) & 0xFF) == SS_COMP; }

// The SCSI address the drive-letter table keeps for a letter, in drive identifier form.
std::optional<std::uint32_t> KnownAddress(int letterIndex) {
  auto entry = Lookup(letterIndex);
  if (!entry || entry->adapter < 0 || entry->target < 0 || entry->lun < 0) return std::nullopt;
  return (static_cast<std::uint32_t>(entry->adapter) << 24) |
         (static_cast<std::uint32_t>(entry->target) << 16) |
         (static_cast<std::uint32_t>(entry->lun) << 8) | 0xFFu;
}

int CdromAddressOfLetter(int letterIndex, std::uint32_t* address) {
  if (LetterKind(letterIndex) == dwhost::DriveType::CdRom) {
    // The table knows which device stands behind a letter when the bridge assigned it; pairing
    // by order only holds while letters follow the bus order.
    if (auto known = KnownAddress(letterIndex)) {
      *address = *known;
      return 0;
    }
  }
  const std::vector<int> letters = CdromLetters();
  std::size_t position = 0;
  while (position < letters.size() && letters[position] != letterIndex) ++position;
  if (position == letters.size()) return 228;
  std::vector<std::uint32_t> devices;
  try {
    CdromDevices(&devices);
  } catch (const std::bad_alloc&) {
    return 242;
  }
  if (position >= devices.size()) return 228;
  *address = devices[position];
  return 0;
}

void AllCdromAddresses(std::int32_t* out) {
  for (int i = 0; i < 26; ++i) out[i] = 0;
  const std::vector<int> letters = CdromLetters();
  std::vector<std::uint32_t> devices;
  CdromDevices(&devices);
  for (std::size_t i = 0; i < letters.size() && i < devices.size(); ++i) {
    const std::uint32_t device = KnownAddress(letters[i]).value_or(devices[i]);
    out[i] =
        static_cast<std::int32_t>((device & 0xFFFFFF00u) | static_cast<std::uint32_t>(letters[i]));
  }
}

}  // namespace dwaudio_common
