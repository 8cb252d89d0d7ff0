// boot: the data track's boot images (El Torito): a no-emulation BIOS image, its load size and
// boot information table, and an EFI image, each a file of the layout's tree.
#include <string>

#include "app/layout_file.h"
#include "app/tree_path.h"
#include "commands/commands.h"
#include "dwlayout.h"
#include "terminal/console.h"

namespace dwcli {
namespace {

// The tree path of a boot image, which must be a file of the layout.
std::string BootImagePath(int track, const std::string& option, const std::string& typed) {
  // An empty value means no image: it skips the lookup and reaches zezSetBoot as an empty path.
  if (typed.empty()) return {};
  const std::string path = TreePath(typed);
  // vfsGet fills buffers owned by the caller, so both are attached to data before the call and
  // their sizes are passed along.
  char name[260], source[260];
  _vfsfinddata_t data{};
  data.lpszName = name;
  data.lpszSource = source;
  // A path that is not found and an entry with flag 0x02 set get the same refusal, so a path is
  // only returned for an entry that can serve as an image.
  if (vfsGet(track, path.c_str(), &data, sizeof name, sizeof source) != 0 ||
      (data.bFlags & 0x02) != 0)
    throw UsageError(option + " names no file of the data track: " + typed);
  return path;
}

// The path must not be null, as its first character is read; RunBoot passes its own arrays, which
// start out empty.
std::string Shown(const char* path) { return path[0] ? path : "(none)"; }

int RunBoot(Context&, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "FILE.cdx");
  const std::string file = args.operands[0];
  if (int failed = OpenLayoutFile(file)) return failed;
  const int track = TreeTrackIndex();
  // Boot images are named by their path in the tree, so a layout without a tree track is refused
  // before any option is looked at.
  if (track < 0) return Failure("the layout has no data track built from folders and files", 1);

  char bios[260] = "", efi[260] = "";
  int infoTable = 0, loadSize = 4;
  zezGetBoot(bios, sizeof bios, &infoTable, &loadSize, efi, sizeof efi);
  if (args.Has("--off")) {
    if (args.Has("--bios") || args.Has("--efi")) throw UsageError("--off takes no image");
    // Null paths drop both images, and the load size goes back to 4.
    zezSetBoot(nullptr, 0, 4, nullptr);
    if (int failed = SaveLayoutFile(file)) return failed;
  } else if (args.Has("--bios") || args.Has("--efi")) {
    // Both paths are built from this command line alone, and nothing from the earlier settings is
    // carried over. To change one image and keep the other, both must be given again.
    const std::string biosPath = BootImagePath(track, "--bios", args.Value("--bios"));
    const std::string efiPath = BootImagePath(track, "--efi", args.Value("--efi"));
    // Sectors here are 512 bytes, so the default 4 loads 2048 bytes; 65535 is the most a 16-bit
    // count can hold.
    const int size = static_cast<int>(args.Number("--load-size", 4, 1, 65535));
    if (zezSetBoot(biosPath.c_str(), args.Has("--boot-info-table") ? 1 : 0, size,
                   efiPath.c_str()) != 0)
      throw UsageError("boot image paths are at most 255 characters");
    if (int failed = SaveLayoutFile(file)) return failed;
  } else if (args.Has("--boot-info-table") || args.Has("--load-size")) {
    // These two options only describe a BIOS image given in the same command; they cannot adjust
    // one that the layout already has.
    throw UsageError("name the BIOS image with --bios");
  }
  // The settings are read again so that the lines below show what the layout now holds, whether it
  // was changed or only displayed.
  zezGetBoot(bios, sizeof bios, &infoTable, &loadSize, efi, sizeof efi);
  Console& out = Console::Get();
  out.Out("BIOS image: " + Shown(bios));
  // Load size and information table apply to the BIOS image, so they are left out when there is
  // none, even if an EFI image is set.
  if (bios[0]) {
    out.Out("Load size: " + std::to_string(loadSize) + " sectors");
    out.Out(std::string("Boot information table: ") + (infoTable ? "yes" : "no"));
  }
  out.Out("EFI image: " + Shown(efi));
  return kExitOk;
}

}  // namespace

std::vector<CommandInfo> BootCommands() {
  return {{"boot",
           "FILE.cdx [--bios TREE-PATH [--boot-info-table] [--load-size N]] [--efi TREE-PATH] "
           "[--off]",
           "show or set the data track's boot images (a bootable disc)",
           {{"--bios", "TREE-PATH", "no-emulation BIOS boot image, a file of the data track"},
            {"--boot-info-table", "", "patch the boot information table into the BIOS image"},
            {"--load-size", "N", "512-byte sectors the BIOS loads (default 4)"},
            {"--efi", "TREE-PATH", "EFI boot image (platform 0xEF), a file of the data track"},
            {"--off", "", "the disc is not bootable"}},
           RunBoot,
           "The boot catalog is hidden: it has no entry in the tree. Setting images replaces the "
           "earlier ones."}};
}

}  // namespace dwcli
