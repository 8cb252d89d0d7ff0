// Boot record, boot catalog and boot information table of a bootable image.
#include "isofs/el_torito.h"

#include <algorithm>
#include <cstring>

#include "isofs/vfs_volume.h"
#include "layout/disc_layout.h"

namespace isofs {
namespace {

// The low byte goes first whatever the host's byte order: 0x1234 is stored as 34 12.
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Get32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

constexpr std::uint8_t kBootable = 0x88;
constexpr std::uint8_t kPlatformBios = 0x00;
constexpr std::uint8_t kPlatformEfi = 0xEF;

// A no-emulation entry loading sectors 512-byte sectors from the image's first block.
void PutEntry(std::uint8_t* p, const CVfsNode* image, std::uint16_t sectors) {
  p[0] = kBootable;
  p[1] = 0;  // no emulation
  Put16(p + 6, sectors);
  Put32(p + 8, image->dwExtent);
}

// Sectors of a whole image, as far as the field holds.
std::uint16_t WholeImage(const CVfsNode* image) {
  // Rounds up, so 1025 bytes give (1025 + 511) / 512 = 3 sectors. The cap comes before the cast,
  // which would otherwise wrap a large image to a small count.
  return static_cast<std::uint16_t>(std::min<std::uint32_t>((image->dwSize + 511) / 512, 0xFFFF));
}

// Null stands for an empty path, one that leads to no entry, a directory, or an entry with a
// non-empty strLink. The catalog builder then leaves that image out.
const CVfsNode* Resolve(CVfsVolume& volume, const std::string& path) {
  if (path.empty()) return nullptr;
  CVfsDirNode* dir = nullptr;
  CVfsNode* entry = nullptr;
  std::string name;
  volume.ResolveEntry(path, dir, entry, name);
  if (entry == nullptr || entry->IsDirectory() || !entry->strLink.empty()) return nullptr;
  return entry;
}

}  // namespace

const BootSettings& BootNow() {
  // Gives the returned reference something to bind to when there is no session.
  static const BootSettings none;
  const CLayoutSession* session = CDiscLayout::Instance().Session();
  return session != nullptr ? session->m_boot : none;
}

BootImages ResolveBootImages(CVfsVolume& volume) {
  const BootSettings& s = BootNow();
  // The nodes still belong to the volume. PutEntry reads dwExtent from them, so extents must be
  // assigned before the catalog is built.
  return {Resolve(volume, s.biosImage), Resolve(volume, s.efiImage)};
}

void BuildBootRecord(std::uint8_t* block, std::uint32_t catalog) {
  std::memset(block, 0, 2048);
  block[0] = 0;
  std::memcpy(block + 1, "CD001", 5);
  block[6] = 1;
  // The boot system identifier readers compare, byte for byte (23 ASCII bytes, zero-padded).
  static constexpr std::uint8_t kSystem[] = {0x45, 0x4C, 0x20, 0x54, 0x4F, 0x52, 0x49, 0x54,
                                             0x4F, 0x20, 0x53, 0x50, 0x45, 0x43, 0x49, 0x46,
                                             0x49, 0x43, 0x41, 0x54, 0x49, 0x4F, 0x4E};
  std::memcpy(block + 7, kSystem, sizeof kSystem);
  // Offset 0x47 is not a multiple of four, which the bytewise Put32 handles.
  Put32(block + 0x47, catalog);
}

void BuildBootCatalog(std::uint8_t* block, const BootImages& images, const BootSettings& s) {
  std::memset(block, 0, 2048);
  // Validation entry: its 16-bit words sum to zero.
  block[0] = 1;
  // With no BIOS image the EFI image takes the first entry, so the platform here must follow it.
  block[1] = images.bios != nullptr ? kPlatformBios : kPlatformEfi;
  block[30] = 0x55;
  block[31] = 0xAA;
  // Bytes 28 and 29 are still zero here, and the other fields must already be set. With a BIOS
  // image the sum is 0x0001 + 0xAA55 = 0xAA56, so 0x55AA is stored and the total wraps to zero.
  std::uint16_t sum = 0;
  for (int i = 0; i < 32; i += 2)
    sum = static_cast<std::uint16_t>(sum + (block[i] | block[i + 1] << 8));
  Put16(block + 28, static_cast<std::uint16_t>(-sum));
  if (images.bios != nullptr) {
    PutEntry(block + 32, images.bios, s.loadSize);
    if (images.efi != nullptr) {
      block[64] = 0x91;  // the last section header
      block[65] = kPlatformEfi;
      // One entry follows this header, in the next 32-byte slot.
      Put16(block + 66, 1);
      PutEntry(block + 96, images.efi, WholeImage(images.efi));
    }
  } else if (images.efi != nullptr) {
    PutEntry(block + 32, images.efi, WholeImage(images.efi));
  }
}

void PatchBootInfoTable(std::vector<std::uint8_t>& image, std::uint32_t pvd, std::uint32_t extent) {
  // The table fills bytes 8 to 63, so a shorter image is left unchanged.
  if (image.size() < 64) return;
  std::uint32_t sum = 0;
  // Summing starts behind the table, so patching an image again gives the same checksum. A short
  // last word is padded with zeros.
  for (std::size_t at = 64; at < image.size(); at += 4) {
    std::uint8_t word[4] = {};
    std::memcpy(word, image.data() + at, std::min<std::size_t>(4, image.size() - at));
    sum += Get32(word);
  }
  std::memset(image.data() + 8, 0, 56);
  Put32(image.data() + 8, pvd);
  Put32(image.data() + 12, extent);
  Put32(image.data() + 16, static_cast<std::uint32_t>(image.size()));
  Put32(image.data() + 20, sum);
}

// Payload: flags (bit 0 info table), load size (2), BIOS path length (2) and bytes, EFI path
// length (2) and bytes; little-endian.
std::vector<std::uint8_t> EncodeBootSettings(const BootSettings& s) {
  std::vector<std::uint8_t> p(3);
  p[0] = s.infoTable ? 1 : 0;
  Put16(p.data() + 1, s.loadSize);
  // The decoder relies on this order, BIOS first. Default settings encode to 7 bytes: 0, 4 0, 0 0,
  // 0 0.
  for (const std::string* path : {&s.biosImage, &s.efiImage}) {
    const std::size_t at = p.size();
    p.resize(at + 2);
    Put16(p.data() + at, static_cast<std::uint16_t>(path->size()));
    p.insert(p.end(), path->begin(), path->end());
  }
  return p;
}

bool DecodeBootSettings(const std::vector<std::uint8_t>& p, BootSettings& s) {
  if (p.size() < 3) return false;
  // Filled separately so that s keeps its old value when the payload is damaged.
  BootSettings read;
  read.infoTable = (p[0] & 1) != 0;
  read.loadSize = static_cast<std::uint16_t>(p[1] | p[2] << 8);
  std::size_t at = 3;
  for (std::string* path : {&read.biosImage, &read.efiImage}) {
    if (at + 2 > p.size()) return false;
    const std::size_t n = p[at] | p[at + 1] << 8;
    at += 2;
    // Checked before the copy, so a length running past the payload is rejected. Bytes after the
    // second path are ignored.
    if (at + n > p.size()) return false;
    path->assign(p.begin() + static_cast<std::ptrdiff_t>(at),
                 p.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  }
  s = read;
  return true;
}

}  // namespace isofs
