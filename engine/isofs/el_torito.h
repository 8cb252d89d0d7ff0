// Bootable images: a boot record descriptor after the primary one and a boot catalog (hidden,
// in the block before the root directory) with a no-emulation BIOS entry and an optional EFI
// entry. The boot images are files of the layout, named by their tree paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CVfsVolume;
class CVfsNode;

namespace isofs {

struct BootSettings {
  std::string biosImage;       // tree path of the BIOS boot image; empty: not bootable
  bool infoTable = false;      // patch the boot information table into the BIOS image
  std::uint16_t loadSize = 4;  // 512-byte sectors the BIOS loads
  std::string efiImage;        // tree path of the EFI image (platform 0xEF); may be empty
  bool On() const { return !biosImage.empty() || !efiImage.empty(); }
};

// The layout's settings (empty when the layout has none).
const BootSettings& BootNow();

// The boot images of a volume, resolved from their tree paths (nullptr when not laid out).
struct BootImages {
  const CVfsNode* bios = nullptr;
  const CVfsNode* efi = nullptr;
  bool On() const { return bios != nullptr || efi != nullptr; }
};
BootImages ResolveBootImages(CVfsVolume& volume);

// The boot record descriptor naming the catalog at block catalog.
void BuildBootRecord(std::uint8_t* block, std::uint32_t catalog);
// The catalog block.
void BuildBootCatalog(std::uint8_t* block, const BootImages& images, const BootSettings& s);
// Patches the boot information table into a BIOS image that starts at block extent.
void PatchBootInfoTable(std::vector<std::uint8_t>& image, std::uint32_t pvd, std::uint32_t extent);

// Extension record payload and back; Decode gives false for a damaged payload.
std::vector<std::uint8_t> EncodeBootSettings(const BootSettings& s);
bool DecodeBootSettings(const std::vector<std::uint8_t>& payload, BootSettings& s);

}  // namespace isofs
