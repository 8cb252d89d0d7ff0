// The fake tree: what device scanners read under /dev, /sys and /proc for the door's drives.
#include "door_nodes.h"

#include <linux/cdrom.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace dwsgdev {
namespace {

// INQUIRY texts have a fixed width and are filled up with blanks or zero bytes, so both come off
// the end. Leading blanks stay, and a field of nothing but blanks gives an empty text.
std::string Trimmed(const std::uint8_t* bytes, std::size_t length) {
  std::string text(reinterpret_cast<const char*>(bytes), length);
  while (!text.empty() && (text.back() == ' ' || text.back() == 0)) text.pop_back();
  return text;
}

// Returns exactly width characters, cutting a longer text and filling a shorter one: "ABC" at
// width 8 gets five blanks. This puts back the fixed width that Trimmed took away, which readers
// of the sysfs and /proc texts expect.
std::string Padded(const std::string& text, std::size_t width) {
  std::string padded = text.substr(0, width);
  padded.resize(width, ' ');
  return padded;
}

// A table line ends at a newline and its fields are split at spaces, so neither may stand raw
// inside a field. The backslash is escaped as well, or a text that already holds a backslash
// followed by n would read back as a newline. "a b" becomes a\sb.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == ' ')
      out += "\\s";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

// Collects table lines in call order. Each entry first makes sure that its parent directories are
// listed, so a directory line comes before the lines of what it contains.
class Tree {
 public:
  // The first call for a path decides its kind, and later calls are ignored. An owned directory or
  // one with hide prefixes must therefore be declared before any entry below it, because Parents
  // would otherwise enter it as a plain merged one.
  void Dir(const std::string& path, bool owned = false, const std::string& hide = {}) {
    Parents(path);
    if (!dirs_.insert(path).second) return;
    text_ += "dir " + Escaped(path) + (owned ? " owned" : " merged");
    // The prefixes go in unescaped, since the spaces between them are the field separators.
    if (!hide.empty()) text_ += " " + hide;
    text_ += '\n';
  }
  void File(const std::string& path, const std::string& content) {
    Parents(path);
    text_ += "file " + Escaped(path) + " " + Escaped(content) + '\n';
  }
  void Link(const std::string& path, const std::string& target) {
    Parents(path);
    text_ += "link " + Escaped(path) + " " + Escaped(target) + '\n';
  }
  void Node(const std::string& path, const std::string& name, bool block, unsigned major,
            unsigned minor) {
    Parents(path);
    text_ += "node " + Escaped(path) + " " + name + (block ? " block " : " char ") +
             std::to_string(major) + " " + std::to_string(minor) + '\n';
  }
  const std::string& Text() const { return text_; }

 private:
  // Works with Dir as a recursion that lists missing ancestors from the top down: for
  // /proc/scsi/sg/devices it offers /proc, /proc/scsi and /proc/scsi/sg. It stops below the root,
  // which gets no line.
  void Parents(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == 0 || slash == std::string::npos) return;
    Dir(path.substr(0, slash));
  }
  std::set<std::string> dirs_;
  std::string text_;
};

// Each name is filled to 16 characters so that the text after it in /proc/scsi/scsi starts in the
// same column for every type.
std::string TypeName(int type) {
  switch (type) {
    case 0:
      return "Direct-Access   ";
    case 5:
      return "CD-ROM          ";
    default:
      return "Unknown         ";
  }
}

}  // namespace

// Must run before TableText, which prints the texts and write flags set here. If INQUIRY fails or
// is short, the texts stay empty and scsiType keeps its earlier value, which is 5 by default, so
// the device is still handled as a CD drive.
void Describe(DoorDevice& d) {
  std::uint8_t inquiry[96] = {};
  const std::uint8_t inquiryCdb[6] = {0x12, 0, 0, 0, sizeof inquiry, 0};
  dwemu::ScsiResult r =
      d.device->Execute({inquiryCdb, 6, inquiry, sizeof inquiry, dwemu::Direction::FromTarget});
  // 36 bytes is the standard INQUIRY length; the revision read below ends at byte 35. The type is
  // the low five bits of byte 0.
  if (r.targetStatus == dwemu::kStatusGood && r.transferred >= 36) {
    d.scsiType = inquiry[0] & 0x1F;
    d.vendor = Trimmed(inquiry + 8, 8);
    d.product = Trimmed(inquiry + 16, 16);
    d.revision = Trimmed(inquiry + 32, 4);
  }
  // Anything but a CD drive keeps capability 0 and is not asked for the capabilities page.
  if (d.scsiType != 5) return;
  d.capability = CDC_CLOSE_TRAY | CDC_OPEN_TRAY | CDC_LOCK | CDC_SELECT_SPEED | CDC_MULTI_SESSION |
                 CDC_MCN | CDC_MEDIA_CHANGED | CDC_PLAY_AUDIO | CDC_RESET | CDC_DRIVE_STATUS |
                 CDC_GENERIC_PACKET;
  std::uint8_t page[64] = {};
  // MODE SENSE(10) for page 0x2A. The 0x08 in byte 1 asks the drive to leave out block
  // descriptors, and byte 8 holds the low part of the allocation length.
  const std::uint8_t senseCdb[10] = {0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, sizeof page, 0};
  r = d.device->Execute({senseCdb, 10, page, sizeof page, dwemu::Direction::FromTarget});
  if (r.targetStatus == dwemu::kStatusGood && r.transferred >= 8 + 6) {
    // The page starts after the 8-byte header and any block descriptors, whose length is in header
    // bytes 6 and 7. With none it starts at 8, with one of 8 bytes at 16. A drive may send
    // descriptors although asked not to, so the position is computed.
    const std::size_t at = 8 + (page[6] << 8 | page[7]);
    // The top two bits of the page's first byte are flags, hence the mask. The length test makes
    // sure that byte at + 3, which holds the write bits, was really received.
    if (at + 4 <= r.transferred && (page[at] & 0x3F) == 0x2A) {
      d.writesCdR = page[at + 3] & 0x01;
      d.writesCdRw = page[at + 3] & 0x02;
    }
  } else {
    // A drive without the capabilities page is taken for a recorder when INQUIRY says so.
    d.writesCdR = d.writesCdRw = d.product.find("CD-R") != std::string::npos;
  }
  if (d.writesCdR) d.capability |= CDC_CD_R;
  if (d.writesCdRw) d.capability |= CDC_CD_RW;
}

std::string TableText(const std::vector<std::unique_ptr<DoorDevice>>& devices,
                      const std::string& socketPath) {
  Tree t;
  const std::string platform = "/sys/devices/platform/dwsgdev.0";
  // The prefixes keep the machine's own drives, such as a real sg0 or sr0, out of the listings
  // while other entries stay visible. In the two /sys/dev directories the names are device
  // numbers, so the prefix is the major with its colon.
  t.Dir("/dev", false, "sg sr scd");
  t.Dir("/sys/block", false, "sr");
  t.Dir("/sys/class/block", false, "sr");
  t.Dir("/sys/dev/block", false, "11:");
  t.Dir("/sys/dev/char", false, "21:");
  // These are declared owned before the loop adds entries below them, because the first
  // declaration of a directory counts.
  for (const char* owned : {"/sys/class/scsi_generic", "/sys/class/scsi_host",
                            "/sys/class/scsi_device", "/sys/bus/scsi", "/sys/bus/scsi/devices",
                            "/proc/scsi", "/proc/sys/dev/cdrom", platform.c_str()})
    t.Dir(owned, true);
  t.File(platform + "/uevent", "DRIVER=dwsgdev\n");

  std::string procScsi = "Attached devices:\n", sgDevices, sgStrings;
  std::string cdromNames, cdromSpeeds, cdromSlots;
  std::map<std::string, std::string> cdromRows;
  for (const auto& owned : devices) {
    const DoorDevice& d = *owned;
    const std::string h = std::to_string(d.host);
    const std::string address = h + ":0:0:0";
    const std::string hostDir = platform + "/host" + h;
    const std::string devDir = hostDir + "/target" + h + ":0:0/" + address;
    const std::string sg = "sg" + std::to_string(d.sgNumber);
    // devDir lies six levels below /sys: devices, platform, dwsgdev.0, host, target and address.
    // Any change to its depth must be matched here and in the other relative links.
    const std::string up6 = "../../../../../..";  // from devDir to /sys
    t.File(hostDir + "/uevent", "DEVTYPE=scsi_host\n");
    t.File(hostDir + "/scsi_host/host" + h + "/proc_name", "dwsgdev\n");
    t.File(hostDir + "/scsi_host/host" + h + "/unique_id", std::to_string(d.host + 1) + "\n");
    // The link sits in scsi_host/hostN, so three steps up lead to the platform folder and the host
    // name leads back down to hostDir.
    t.Link(hostDir + "/scsi_host/host" + h + "/device", "../../../host" + h);
    t.Link("/sys/class/scsi_host/host" + h,
           "../../devices/platform/dwsgdev.0/host" + h + "/scsi_host/host" + h);
    t.File(devDir + "/vendor", Padded(d.vendor, 8) + "\n");
    t.File(devDir + "/model", Padded(d.product, 16) + "\n");
    t.File(devDir + "/rev", Padded(d.revision, 4) + "\n");
    t.File(devDir + "/type", std::to_string(d.scsiType) + "\n");
    // The kernel counts this level one above the ANSI revision, so 6 here agrees with the revision
    // 05 written to /proc/scsi/scsi.
    t.File(devDir + "/scsi_level", "6\n");
    t.File(devDir + "/state", "running\n");
    t.File(devDir + "/device_blocked", "0\n");
    t.File(devDir + "/queue_depth", "1\n");
    char alias[32];
    // Type 5 gives scsi:t-0x05, the form of the kernel's module aliases; uevent repeats the same
    // text.
    std::snprintf(alias, sizeof alias, "scsi:t-0x%02x", d.scsiType);
    t.File(devDir + "/modalias", std::string(alias) + "\n");
    t.File(devDir + "/uevent", std::string("DEVTYPE=scsi_device\nDRIVER=") +
                                   (d.driveNumber >= 0 ? "sr" : "sd") + "\nMODALIAS=" + alias +
                                   "\n");
    t.Link(devDir + "/subsystem", up6 + "/bus/scsi");
    t.Link(devDir + "/generic", "scsi_generic/" + sg);
    t.Link("/sys/bus/scsi/devices/" + address,
           "../../../devices/platform/dwsgdev.0/host" + h + "/target" + h + ":0:0/" + address);
    t.Link(devDir + "/scsi_device/" + address + "/device", "../../../" + address);
    t.Link("/sys/class/scsi_device/" + address, "../../devices/platform/dwsgdev.0/host" + h +
                                                    "/target" + h + ":0:0/" + address +
                                                    "/scsi_device/" + address);
    const std::string sgDir = devDir + "/scsi_generic/" + sg;
    const std::string sgMinor = std::to_string(d.sgNumber);
    t.File(sgDir + "/dev", "21:" + sgMinor + "\n");
    t.File(sgDir + "/uevent", "MAJOR=21\nMINOR=" + sgMinor + "\nDEVNAME=" + sg + "\n");
    // Three steps up from scsi_generic/sgN reach the target folder, and the address leads back to
    // devDir.
    t.Link(sgDir + "/device", "../../../" + address);
    // sgDir is two levels deeper than devDir, so reaching /sys takes eight steps. The block folder
    // has the same depth.
    t.Link(sgDir + "/subsystem", "../../../../../../../../class/scsi_generic");
    // Kept relative to /sys so that the class link and the device number link, both two levels
    // below /sys, can share it.
    const std::string sgFromSys = "devices/platform/dwsgdev.0/host" + h + "/target" + h + ":0:0/" +
                                  address + "/scsi_generic/" + sg;
    t.Link("/sys/class/scsi_generic/" + sg, "../../" + sgFromSys);
    t.Link("/sys/dev/char/21:" + sgMinor, "../../" + sgFromSys);
    t.Node("/dev/" + sg, sg, false, 21, static_cast<unsigned>(d.sgNumber));

    procScsi += "Host: scsi" + h + " Channel: 00 Id: 00 Lun: 00\n  Vendor: " + Padded(d.vendor, 8) +
                " Model: " + Padded(d.product, 16) + " Rev: " + Padded(d.revision, 4) +
                "\n  Type:   " + TypeName(d.scsiType) +
                "                 ANSI  SCSI revision: 05\n";
    // The columns are host, channel, id, lun, type, opens, queue depth, busy and online. They are
    // written once, when the table is made, and don't follow later opens.
    sgDevices += h + "\t0\t0\t0\t" + std::to_string(d.scsiType) + "\t1\t1\t0\t1\n";
    sgStrings +=
        Padded(d.vendor, 8) + "\t" + Padded(d.product, 16) + "\t" + Padded(d.revision, 4) + "\n";
    // A disk has no drive number: it gets its generic node and SCSI entries but no block node and
    // no column in the CD-ROM information.
    if (d.driveNumber < 0) continue;

    const std::string sr = "sr" + std::to_string(d.driveNumber);
    const std::string srMinor = std::to_string(d.driveNumber);
    const std::string blockDir = devDir + "/block/" + sr;
    const std::string blockFromSys =
        "devices/platform/dwsgdev.0/host" + h + "/target" + h + ":0:0/" + address + "/block/" + sr;
    t.File(blockDir + "/dev", "11:" + srMinor + "\n");
    t.File(blockDir + "/uevent",
           "MAJOR=11\nMINOR=" + srMinor + "\nDEVNAME=" + sr + "\nDEVTYPE=disk\n");
    t.File(blockDir + "/removable", "1\n");
    t.File(blockDir + "/ro", "0\n");
    t.File(blockDir + "/range", "1\n");
    t.File(blockDir + "/ext_range", "1\n");
    t.File(blockDir + "/capability", "119\n");
    t.File(blockDir + "/events", "media_change eject_request\n");
    t.File(blockDir + "/size", "0\n");
    t.Link(blockDir + "/device", "../../../" + address);
    t.Link(blockDir + "/subsystem", "../../../../../../../../class/block");
    // The drive's transfer limit in KiB: 65536 bytes gives 64. Programs read it to choose the size
    // of their requests.
    const std::string kb = std::to_string(d.maxTransfer / 1024);
    t.File(blockDir + "/queue/max_sectors_kb", kb + "\n");
    t.File(blockDir + "/queue/max_hw_sectors_kb", kb + "\n");
    for (const char* name :
         {"logical_block_size", "physical_block_size", "hw_sector_size", "minimum_io_size"})
      t.File(blockDir + "/queue/" + name, "2048\n");
    t.File(blockDir + "/queue/rotational", "1\n");
    // /sys/block is one level below /sys and the next two folders are two levels below, hence the
    // different number of steps.
    t.Link("/sys/block/" + sr, "../" + blockFromSys);
    t.Link("/sys/class/block/" + sr, "../../" + blockFromSys);
    t.Link("/sys/dev/block/11:" + srMinor, "../../" + blockFromSys);
    t.Node("/dev/" + sr, sr, true, 11, static_cast<unsigned>(d.driveNumber));
    t.Link("/dev/scd" + srMinor, sr);
    if (d.driveNumber == 0) t.Link("/dev/cdrom", sr);

    cdromNames += "\t" + sr;
    cdromSpeeds += "\t48";
    cdromSlots += "\t1";
    // Adds one column for this drive to the row. Each drive must add to every label, or the
    // columns of later drives would move under the wrong name.
    auto row = [&](const std::string& label, bool yes) {
      cdromRows[label] += std::string("\t") + (yes ? "1" : "0");
    };
    row("Can close tray:\t", true);
    row("Can open tray:\t", true);
    row("Can lock tray:\t", true);
    row("Can change speed:", true);
    row("Can select disk:", false);
    row("Can read multisession:", true);
    row("Can read MCN:\t", true);
    row("Reports media changed:", true);
    row("Can play audio:\t", true);
    row("Can write CD-R:\t", d.writesCdR);
    row("Can write CD-RW:", d.writesCdRw);
    for (const char* label : {"Can read DVD:\t", "Can write DVD-R:", "Can write DVD-RAM:",
                              "Can read MRW:\t", "Can write MRW:\t", "Can write RAM:\t"})
      row(label, false);
  }
  // The /proc texts gather one line or column per device, so they can be written only after the
  // loop.
  t.File("/proc/scsi/scsi", procScsi);
  t.File("/proc/scsi/sg/devices", sgDevices);
  t.File("/proc/scsi/sg/device_strs", sgStrings);
  t.File("/proc/scsi/sg/version", "30536\t3.5.36 [20140603]\n");
  t.File("/proc/scsi/sg/allow_dio", "0\n");
  t.File("/proc/scsi/sg/def_reserved_size", "32768\n");
  std::string info = "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\ndrive name:\t" +
                     cdromNames + "\ndrive speed:\t" + cdromSpeeds +
                     "\ndrive # of slots:" + cdromSlots + "\n";
  // The kernel's order of the capability rows.
  for (const char* label :
       {"Can close tray:\t", "Can open tray:\t", "Can lock tray:\t",
        "Can change speed:", "Can select disk:", "Can read multisession:", "Can read MCN:\t",
        "Reports media changed:", "Can play audio:\t", "Can write CD-R:\t", "Can write CD-RW:",
        "Can read DVD:\t", "Can write DVD-R:", "Can write DVD-RAM:", "Can read MRW:\t",
        "Can write MRW:\t", "Can write RAM:\t"})
    info += std::string(label) + cdromRows[label] + "\n";
  t.File("/proc/sys/dev/cdrom/info", info + "\n\n");
  for (const char* name : {"autoclose", "lock"})
    t.File(std::string("/proc/sys/dev/cdrom/") + name, "1\n");
  for (const char* name : {"autoeject", "check_media", "debug"})
    t.File(std::string("/proc/sys/dev/cdrom/") + name, "0\n");
  // The socket line comes first and bypasses Tree, so the socket's folder gets no directory line.
  return "socket " + Escaped(socketPath) + "\n" + t.Text();
}

}  // namespace dwsgdev
