// Bootable discs: dwcli boot names a BIOS and an EFI image of the tree; isoinfo and xorriso find
// the catalog and both entries, and a PC emulator boots the image, whose code (assembled here)
// prints a text on the serial port.
#include <string>

#include "cli_fixture.h"

namespace dwcli_test {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// 16-bit code loaded at 0:7C00: prints the text on COM1, then ends the emulator through its
// debug exit port (halting if there is none). Bytes 8-63 are left to the boot information table.
const char* kBootSource = R"(
  .code16
  .globl _start
_start:
  jmp main
  .org 64
main:
  cli
  xor %ax, %ax
  mov %ax, %ds
  mov $message, %si
  mov $0x3f8, %dx
next:
  lodsb
  test %al, %al
  jz done
  out %al, %dx
  jmp next
done:
  mov $0xf4, %dx
  out %al, %dx
halt:
  hlt
  jmp halt
message:
  .asciz "BOOTED FROM THE DISC\r\n"
)";

TEST_F(CliTest, BootImagesMakeADiscThatBoots) {
  dir_.WriteFile("boot.S", kBootSource);
  dir_.MakeDir("tree/boot");
  auto as = dwtesting::RunCommand({"as", "--32", P("boot.S"), "-o", P("boot.o")});
  ASSERT_EQ(as.exitCode, 0) << as.err;
  auto ld = dwtesting::RunCommand({"ld", "-m", "elf_i386", "-Ttext", "0x7c00", "--oformat",
                                   "binary", P("boot.o"), "-o", P("tree/boot/boot.img")});
  ASSERT_EQ(ld.exitCode, 0) << ld.err;
  dir_.MakeFile("tree/EFI/efi.img", 5000, 3);

  ASSERT_EQ(Cli({"new", "b.cdx", "--naming", "joliet"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "b.cdx", P("tree/boot"), P("tree/EFI")}).exitCode, 0);
  EXPECT_EQ(Cli({"boot", "b.cdx", "--bios", "/boot/missing.img"}).exitCode, 2);
  EXPECT_EQ(Cli({"boot", "b.cdx", "--load-size", "4"}).exitCode, 2);
  auto set = Cli(
      {"boot", "b.cdx", "--bios", "/boot/boot.img", "--boot-info-table", "--efi", "EFI/efi.img"});
  ASSERT_EQ(set.exitCode, 0) << Describe(set);
  EXPECT_TRUE(Has(set.out, "BIOS image: \\boot\\boot.img")) << set.out;
  EXPECT_TRUE(Has(set.out, "Boot information table: yes")) << set.out;
  auto made = Cli({"mkiso", "b.cdx", "-o", P("b.iso"), "--blank"});
  ASSERT_EQ(made.exitCode, 0) << Describe(made);

  auto info = dwtesting::RunCommand({"isoinfo", "-d", "-i", P("b.iso")});
  EXPECT_TRUE(Has(info.out, "El Torito VD version 1 found")) << info.out;
  EXPECT_TRUE(Has(info.out, "Boot media 0 (No Emulation Boot)")) << info.out;
  auto report =
      dwtesting::RunCommand({"xorriso", "-indev", P("b.iso"), "-report_el_torito", "plain"});
  EXPECT_TRUE(Has(report.out, "El Torito img path :   1  /boot/boot.img")) << report.out;
  EXPECT_TRUE(Has(report.out, "El Torito img opts :   1  boot-info-table")) << report.out;
  EXPECT_TRUE(Has(report.out, "El Torito img path :   2  /EFI/efi.img")) << report.out;
  EXPECT_TRUE(Has(report.out, "UEFI")) << report.out;

  auto boot = dwtesting::RunCommand({"timeout", "60", "qemu-system-i386", "-cdrom", P("b.iso"),
                                     "-nographic", "-no-reboot", "-m", "16", "-device",
                                     "isa-debug-exit,iobase=0xf4,iosize=0x04"});
  EXPECT_TRUE(Has(boot.out, "BOOTED FROM THE DISC")) << boot.out << boot.err;

  // Off again: no boot record.
  ASSERT_EQ(Cli({"boot", "b.cdx", "--off"}).exitCode, 0);
  ASSERT_EQ(Cli({"mkiso", "b.cdx", "-o", P("c.iso"), "--blank"}).exitCode, 0);
  info = dwtesting::RunCommand({"isoinfo", "-d", "-i", P("c.iso")});
  EXPECT_FALSE(Has(info.out, "El Torito")) << info.out;
}

}  // namespace
}  // namespace dwcli_test
