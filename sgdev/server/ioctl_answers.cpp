// The ioctls of the sr and sg drivers, answered with the SCSI commands the kernel would send.
#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "../protocol/door_ioctls.h"
#include "door_session.h"

namespace dwsgdev {
namespace {

constexpr int kSgVersion = 30536;       // the sg driver's
constexpr int kBlockSgVersion = 30527;  // the block layer's SG_IO

// Bundles the references one AnswerIoctl call works with, so the helpers below can send commands,
// fill the reply and fail through one argument. It must not outlive that call.
struct Call {
  Session& session;
  const DoorSettings& settings;
  std::vector<std::uint8_t>& out;
  int* error;

  // Runs a CDB; true when the target answered GOOD.
  bool Scsi(std::initializer_list<std::uint8_t> cdb,
            dwemu::Direction direction = dwemu::Direction::None, std::uint8_t* data = nullptr,
            std::size_t length = 0, ScsiOutcome* outcome = nullptr) {
    // Every CDB list passed in must fit these 16 bytes, as the copy loop has no bound of its own;
    // the longest ones here have 12.
    std::uint8_t bytes[16] = {};
    std::size_t n = 0;
    for (std::uint8_t b : cdb) bytes[n++] = b;
    ScsiOutcome o = RunScsi(session, settings, bytes, n, direction, data, length);
    if (outcome) *outcome = o;
    return o.error == 0 && o.result.targetStatus == dwemu::kStatusGood;
  }
  template <typename T>
  void Put(const T& value) {
    // The type of value fixes how many bytes go back, so callers pick it to match the ioctl: 2048
    // writes an int, 256l a long.
    out.resize(sizeof value);
    std::memcpy(out.data(), &value, sizeof value);
  }
  // Sets the errno and returns -1 as a long, so that a case can end with a single return
  // statement.
  long Fail(int code) {
    *error = code;
    return -1;
  }
};

// The caller's argument bytes as the struct the call takes (zeros where fewer came).
template <typename T>
void CopyArgument(const std::vector<std::uint8_t>& in, T* out) {
  // Surplus bytes are dropped and a short argument leaves the tail of the struct as it was, so
  // callers zero the struct first.
  if (!in.empty()) std::memcpy(out, in.data(), std::min(in.size(), sizeof *out));
}

// Handles both sense formats, since RunScsi may already have converted the sense. The mask 7Eh
// drops the top bit and the current/deferred bit, so 70h, 71h and F0h all count as fixed format.
// Sense that is too short or of another format gives 0.
std::uint8_t SenseKey(const std::vector<std::uint8_t>& s) {
  if (s.size() >= 3 && (s[0] & 0x7E) == 0x70) return s[2] & 0x0F;
  if (s.size() >= 2 && (s[0] & 0x7E) == 0x72) return s[1] & 0x0F;
  return 0;
}
std::uint8_t SenseCode(const std::vector<std::uint8_t>& s) {
  if (s.size() >= 13 && (s[0] & 0x7E) == 0x70) return s[12];
  if (s.size() >= 3 && (s[0] & 0x7E) == 0x72) return s[2];
  return 0;
}
std::uint8_t SenseQualifier(const std::vector<std::uint8_t>& s) {
  if (s.size() >= 14 && (s[0] & 0x7E) == 0x70) return s[13];
  if (s.size() >= 4 && (s[0] & 0x7E) == 0x72) return s[3];
  return 0;
}

std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Uses TEST UNIT READY: GOOD means a disc is ready. Sense 2/3A means no medium, where qualifier 02
// tells an open tray from an empty closed one. Any other failure, whatever its sense, counts as
// not ready.
int DriveStatus(Call& c) {
  ScsiOutcome o;
  if (c.Scsi({0x00, 0, 0, 0, 0, 0}, dwemu::Direction::None, nullptr, 0, &o)) return CDS_DISC_OK;
  const auto& s = o.result.sense;
  if (SenseKey(s) == 2 && SenseCode(s) == 0x3A)
    return SenseQualifier(s) == 0x02 ? CDS_TRAY_OPEN : CDS_NO_DISC;
  return CDS_DRIVE_NOT_READY;
}

// The first TOC descriptor from READ TOC format 0 at track, in MSF or LBA form.
bool TocEntry(Call& c, int track, bool msf, std::uint8_t* descriptor) {
  // Four header bytes, then one 8-byte descriptor. In the copy, byte 1 holds ADR and control and
  // bytes 4 to 7 the address; in MSF form minute, second and frame are bytes 5, 6 and 7.
  std::uint8_t toc[12] = {};
  if (!c.Scsi({0x43, static_cast<std::uint8_t>(msf ? 0x02 : 0x00), 0, 0, 0, 0,
               static_cast<std::uint8_t>(track), 0, sizeof toc, 0},
              dwemu::Direction::FromTarget, toc, sizeof toc))
    return false;
  std::memcpy(descriptor, toc + 4, 8);
  return true;
}

bool TocHeader(Call& c, std::uint8_t* first, std::uint8_t* last) {
  std::uint8_t toc[4] = {};
  if (!c.Scsi({0x43, 0, 0, 0, 0, 0, 0, 0, sizeof toc, 0}, dwemu::Direction::FromTarget, toc,
              sizeof toc))
    return false;
  *first = toc[2];
  *last = toc[3];
  return true;
}

// Takes the four address bytes of a reply. MSF skips the first of them, while any other format is
// read as a big-endian block address, so the command must have asked for the same form.
void PutAddress(union cdrom_addr* addr, std::uint8_t format, const std::uint8_t* bytes) {
  if (format == CDROM_MSF) {
    addr->msf.minute = bytes[1];
    addr->msf.second = bytes[2];
    addr->msf.frame = bytes[3];
  } else {
    addr->lba = static_cast<int>(Be32(bytes));
  }
}

// Turns an MSF address into a block address; 75 frames make a second and block 0 lies at 00:02:00.
// So 01:00:00 gives 60 * 75 - 150 = 4350.
int Lba(const union cdrom_addr& addr, std::uint8_t format) {
  if (format == CDROM_MSF)
    return (addr.msf.minute * 60 + addr.msf.second) * 75 + addr.msf.frame - 150;
  return addr.lba;
}

// Counts audio and data tracks with one READ TOC per track. A single failed read gives
// CDS_NO_INFO, as does a TOC whose first track number is above its last. Any mix of both kinds is
// CDS_MIXED.
long DiscStatus(Call& c) {
  std::uint8_t first = 0, last = 0;
  if (!TocHeader(c, &first, &last)) return CDS_NO_INFO;
  int audio = 0, data = 0;
  for (int track = first; track <= last; ++track) {
    std::uint8_t d[8];
    if (!TocEntry(c, track, false, d)) return CDS_NO_INFO;
    if (d[1] & CDROM_DATA_TRACK)
      ++data;
    else
      ++audio;
  }
  if (audio > 0) return data ? CDS_MIXED : CDS_AUDIO;
  return data ? CDS_DATA_1 : CDS_NO_INFO;
}

// READ CD of one block at lba; sector type and the selection byte as in the command.
long ReadCdBlock(Call& c, int lba, std::uint8_t type, std::uint8_t selection, std::size_t size,
                 int count = 1) {
  // The drive's data lands directly in the reply buffer, so it must have its full size before the
  // command runs.
  c.out.assign(size * count, 0);
  // Unsigned, so that a negative address splits into plain two's complement bytes: -150 becomes FF
  // FF FF 6A. The sector type sits in bits 2 to 4 of CDB byte 1, hence the shift: type 3 gives
  // 0Ch.
  const auto l = static_cast<std::uint32_t>(lba);
  if (!c.Scsi({0xBE, static_cast<std::uint8_t>(type << 2), std::uint8_t(l >> 24),
               std::uint8_t(l >> 16), std::uint8_t(l >> 8), std::uint8_t(l), 0, 0,
               static_cast<std::uint8_t>(count), selection, 0, 0},
              dwemu::Direction::FromTarget, c.out.data(), c.out.size()))
    return c.Fail(EIO);
  return 0;
}

}  // namespace

// Works in two stages. The first switch serves what does not need an optical drive; a break there
// falls through to the node check, and only block nodes of a drive reach the second switch with
// the block and CD-ROM calls. Results travel either as the return value or as bytes in out,
// depending on the ioctl.
long AnswerIoctl(Session& session, const DoorSettings& settings, std::uint64_t request,
                 std::int64_t value, const std::vector<std::uint8_t>& in,
                 std::vector<std::uint8_t>& out, std::uint32_t outLength, int* error) {
  Call c{session, settings, out, error};
  DoorDevice& device = *session.node->device;
  const bool block = session.node->block;
  const bool drive = device.driveNumber >= 0;
  // An argument shorter than an int reads as 0.
  auto inInt = [&] {
    int v = 0;
    if (in.size() >= sizeof v) std::memcpy(&v, in.data(), sizeof v);
    return v;
  };
  (void)outLength;
  switch (request) {
    case SG_GET_VERSION_NUM:
      c.Put(block ? kBlockSgVersion : kSgVersion);
      return 0;
    case SG_EMULATED_HOST:
    case SG_GET_LOW_DMA:
    case SG_GET_NUM_WAITING:
      c.Put(0);
      return 0;
    case SG_GET_PACK_ID:
      c.Put(-1);
      return 0;
    case SG_GET_SG_TABLESIZE:
      c.Put(128);
      return 0;
    case SG_GET_ACCESS_COUNT:
      c.Put(session.node->opens);
      return 0;
    case SG_GET_RESERVED_SIZE: {
      // A block node reports the drive's transfer limit itself, a generic node the session's own
      // size capped by it. With a limit of 131072 and the default of 32768, they answer 131072 and
      // 32768.
      const int limit = static_cast<int>(device.maxTransfer);
      c.Put(block ? limit : std::min(session.reservedSize, limit));
      return 0;
    }
    case SG_SET_RESERVED_SIZE:
      if (inInt() < 0) return c.Fail(EINVAL);
      // Too large a size is quietly lowered to the limit, not refused; a caller learns the real
      // value from SG_GET_RESERVED_SIZE.
      session.reservedSize = std::min(inInt(), static_cast<int>(device.maxTransfer));
      return 0;
    case SG_GET_TIMEOUT:
      // This one answers through the return value; out stays untouched.
      return session.timeout;
    case SG_SET_TIMEOUT:
      if (inInt() < 0) return c.Fail(EIO);
      session.timeout = inInt();
      return 0;
    case SG_SET_COMMAND_Q:
      // The break sends a block node on to the later checks, where this request is unknown and
      // ends in ENOTTY.
      if (block) break;
      session.commandQueue = inInt();
      return 0;
    case SG_GET_COMMAND_Q:
      if (block) break;
      c.Put(session.commandQueue);
      return 0;
    case SG_SET_KEEP_ORPHAN:
      if (block) break;
      session.keepOrphan = inInt();
      return 0;
    case SG_GET_KEEP_ORPHAN:
      if (block) break;
      c.Put(session.keepOrphan);
      return 0;
    case SG_SET_FORCE_PACK_ID:
    case SG_SET_DEBUG:
    case SG_NEXT_CMD_LEN:
    case SG_SCSI_RESET:
      if (block) break;
      return 0;
    case SG_GET_REQUEST_TABLE:
      if (block) break;
      out.assign(SG_MAX_QUEUE * sizeof(sg_req_info_t), 0);
      return 0;
    case SG_GET_SCSI_ID: {
      if (block) break;
      sg_scsi_id id{};
      id.host_no = device.host;
      id.scsi_type = device.scsiType;
      id.h_cmd_per_lun = 1;
      id.d_queue_depth = 1;
      c.Put(id);
      return 0;
    }
    case SCSI_IOCTL_GET_IDLUN: {
      // The host number goes in the top byte of the first word; id, lun and channel stay 0. Host 5
      // gives 05000000h and 6.
      const int idlun[2] = {(device.host & 0xFF) << 24, device.host + 1};
      out.resize(sizeof idlun);
      std::memcpy(out.data(), idlun, sizeof idlun);
      return 0;
    }
    case SCSI_IOCTL_GET_BUS_NUMBER:
      c.Put(device.host);
      return 0;
    case BLKSECTGET:
      if (block) {
        // The same ioctl number has two reply shapes: a block node gives 512-byte sectors in an
        // unsigned short, a generic node gives bytes in an int. A limit of 131072 is 256 sectors;
        // the cap keeps larger limits from wrapping in 16 bits.
        const auto sectors =
            static_cast<unsigned short>(std::min<std::uint32_t>(device.maxTransfer / 512, 0xFFFF));
        c.Put(sectors);
      } else {
        c.Put(static_cast<int>(device.maxTransfer));
      }
      return 0;
    default:
      break;
  }
  // Generic nodes and devices with a negative drive number stop here, before any CD-ROM command
  // could be sent to them.
  if (!block || !drive) {
    TraceNote(
        settings, session, "ioctl 0x" + [&] {
          char hex[24];
          std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(request));
          return std::string(hex);
        }() + ": not served on this node, ENOTTY");
    return c.Fail(ENOTTY);
  }

  switch (request) {
    case BLKGETSIZE64:
    case BLKGETSIZE: {
      std::uint8_t capacity[8] = {};
      std::uint64_t blocks = 0x1FFFFF;  // what sr assumes when READ CAPACITY fails
      // READ CAPACITY returns the address of the last block, hence the added 1. Last block 511
      // means 512 blocks of 2048 bytes: 1048576 bytes for BLKGETSIZE64, or 2048 sectors of 512
      // bytes for BLKGETSIZE.
      if (c.Scsi({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, dwemu::Direction::FromTarget, capacity, 8))
        blocks = std::uint64_t(Be32(capacity)) + 1;
      if (request == BLKGETSIZE64)
        c.Put(std::uint64_t(blocks * 2048));
      else
        c.Put(static_cast<unsigned long>(blocks * 4));
      return 0;
    }
    case BLKSSZGET:
    case BLKBSZGET:
      c.Put(2048);
      return 0;
    case BLKPBSZGET:
      c.Put(2048u);
      return 0;
    case BLKROGET:
      c.Put(1);
      return 0;
    case BLKRAGET:
      c.Put(256l);
      return 0;
    case BLKFLSBUF:
      return 0;
    case CDROM_GET_CAPABILITY:
      return device.capability;
    case CDROM_CHANGER_NSLOTS:
      return 1;
    case CDROM_DRIVE_STATUS:
      // There is no changer, so only the two special slot values are accepted and a real slot
      // number gets EINVAL.
      if (value != CDSL_CURRENT && value != CDSL_NONE) return c.Fail(EINVAL);
      return DriveStatus(c);
    case CDROM_DISC_STATUS:
      return DiscStatus(c);
    case CDROM_MEDIA_CHANGED:
      return 0;
    case CDROM_SET_OPTIONS:
      // Adds the given bits to those already set and returns the whole resulting mask; the clear
      // call does the reverse. The mask belongs to this session, not to the drive.
      session.cdromOptions |= static_cast<int>(value);
      return session.cdromOptions;
    case CDROM_CLEAR_OPTIONS:
      session.cdromOptions &= ~static_cast<int>(value);
      return session.cdromOptions;
    case CDROM_DEBUG:
    case CDROMRESET:
      return 0;
    case CDROMEJECT_SW:
      if (value)
        session.cdromOptions |= CDO_AUTO_EJECT;
      else
        session.cdromOptions &= ~CDO_AUTO_EJECT;
      return 0;
    case CDROM_LOCKDOOR:
      return c.Scsi({0x1E, 0, 0, 0, static_cast<std::uint8_t>(value ? 1 : 0), 0}) ? 0 : c.Fail(EIO);
    case CDROM_SELECT_SPEED: {
      // One CD speed step is taken as 177 kB/s, and 0 asks for the fastest with FFFFh. Speed 48
      // gives 8496, sent as 21h 30h. The write speed is left at FFFFh.
      const unsigned speed = value == 0 ? 0xFFFF : static_cast<unsigned>(value) * 177;
      return c.Scsi({0xBB, 0, std::uint8_t(speed >> 8), std::uint8_t(speed), 0xFF, 0xFF, 0, 0, 0, 0,
                     0, 0})
                 ? 0
                 : c.Fail(EIO);
    }
    case CDROMEJECT:
      // The door must be unlocked first, because a drive with medium removal prevented refuses to
      // eject. The result is ignored; only the eject itself decides the answer.
      c.Scsi({0x1E, 0, 0, 0, 0, 0});
      return c.Scsi({0x1B, 0, 0, 0, 0x02, 0}) ? 0 : c.Fail(EIO);
    case CDROMCLOSETRAY:
      // Byte 4 of START STOP UNIT carries load/eject in bit 1 and start in bit 0: 2 ejects, 3
      // loads, 1 spins up and 0 stops.
      return c.Scsi({0x1B, 0, 0, 0, 0x03, 0}) ? 0 : c.Fail(EIO);
    case CDROMSTART:
      return c.Scsi({0x1B, 0, 0, 0, 0x01, 0}) ? 0 : c.Fail(EIO);
    case CDROMSTOP:
      return c.Scsi({0x1B, 0, 0, 0, 0x00, 0}) ? 0 : c.Fail(EIO);
    case CDROMPAUSE:
    case CDROMRESUME:
      // Bit 0 of byte 8 selects resume when set and pause when clear.
      return c.Scsi({0x4B, 0, 0, 0, 0, 0, 0, 0, std::uint8_t(request == CDROMRESUME), 0})
                 ? 0
                 : c.Fail(EIO);
    case CDROMPLAYMSF: {
      cdrom_msf m{};
      CopyArgument(in, &m);
      return c.Scsi({0x47, 0, 0, m.cdmsf_min0, m.cdmsf_sec0, m.cdmsf_frame0, m.cdmsf_min1,
                     m.cdmsf_sec1, m.cdmsf_frame1, 0})
                 ? 0
                 : c.Fail(EIO);
    }
    case CDROMPLAYBLK: {
      cdrom_blk b{};
      CopyArgument(in, &b);
      return c.Scsi({0x45, 0, std::uint8_t(b.from >> 24), std::uint8_t(b.from >> 16),
                     std::uint8_t(b.from >> 8), std::uint8_t(b.from), 0, std::uint8_t(b.len >> 8),
                     std::uint8_t(b.len), 0})
                 ? 0
                 : c.Fail(EIO);
    }
    case CDROMPLAYTRKIND: {
      cdrom_ti ti{};
      CopyArgument(in, &ti);
      std::uint8_t from[8], to[8];
      std::uint8_t first = 0, last = 0;
      if (!TocHeader(c, &first, &last)) return c.Fail(EIO);
      // Play runs up to the start of the track after the last one wanted. On a disc of 12 tracks,
      // ending with track 5 stops at the start of track 6, while 12 or more uses AAh, the
      // lead-out.
      const int end = ti.cdti_trk1 >= last ? 0xAA : ti.cdti_trk1 + 1;
      if (!TocEntry(c, ti.cdti_trk0, true, from) || !TocEntry(c, end, true, to)) return c.Fail(EIO);
      return c.Scsi({0x47, 0, 0, from[5], from[6], from[7], to[5], to[6], to[7], 0}) ? 0
                                                                                     : c.Fail(EIO);
    }
    case CDROMREADTOCHDR: {
      cdrom_tochdr h{};
      if (!TocHeader(c, &h.cdth_trk0, &h.cdth_trk1)) return c.Fail(EIO);
      c.Put(h);
      return 0;
    }
    case CDROMREADTOCENTRY: {
      cdrom_tocentry e{};
      CopyArgument(in, &e);
      std::uint8_t d[8];
      if (!TocEntry(c, e.cdte_track, e.cdte_format == CDROM_MSF, d)) return c.Fail(EIO);
      // The low half of the byte is control, the high half ADR: 14h gives control 4, ADR 1 and, as
      // the data bit is set, data mode 1.
      e.cdte_ctrl = d[1] & 0x0F;
      e.cdte_adr = d[1] >> 4;
      e.cdte_datamode = (e.cdte_ctrl & CDROM_DATA_TRACK) ? 1 : 0;
      PutAddress(&e.cdte_addr, e.cdte_format, d + 4);
      c.Put(e);
      return 0;
    }
    case CDROMSUBCHNL: {
      cdrom_subchnl q{};
      CopyArgument(in, &q);
      std::uint8_t r[16] = {};
      // READ SUB-CHANNEL for the current position: a 4-byte header, then 12 bytes with the
      // absolute address at 8 and the track-relative one at 12. The MSF bit follows the caller's
      // format, which PutAddress relies on.
      if (!c.Scsi({0x42, static_cast<std::uint8_t>(q.cdsc_format == CDROM_MSF ? 0x02 : 0), 0x40,
                   0x01, 0, 0, 0, 0, sizeof r, 0},
                  dwemu::Direction::FromTarget, r, sizeof r))
        return c.Fail(EIO);
      q.cdsc_audiostatus = r[1];
      q.cdsc_adr = r[5] >> 4;
      q.cdsc_ctrl = r[5] & 0x0F;
      q.cdsc_trk = r[6];
      q.cdsc_ind = r[7];
      PutAddress(&q.cdsc_absaddr, q.cdsc_format, r + 8);
      PutAddress(&q.cdsc_reladdr, q.cdsc_format, r + 12);
      c.Put(q);
      return 0;
    }
    case CDROMMULTISESSION: {
      cdrom_multisession m{};
      CopyArgument(in, &m);
      std::uint8_t r[12] = {};
      // Format 1 of READ TOC: byte 3 is the number of the last session and bytes 8 to 11 the start
      // of its first track. It is always asked for as a block address and converted below.
      if (!c.Scsi({0x43, 0, 0x01, 0, 0, 0, 0, 0, sizeof r, 0}, dwemu::Direction::FromTarget, r,
                  sizeof r))
        return c.Fail(EIO);
      int lba = static_cast<int>(Be32(r + 8));
      if (r[3] <= 1) lba = 0;  // a single session: no offset
      m.xa_flag = lba != 0;
      if (m.addr_format == CDROM_MSF) {
        // The reverse of Lba: block 11400 becomes frame 11550, which is 02:34:00.
        const int f = lba + 150;
        m.addr.msf.minute = static_cast<std::uint8_t>(f / 4500);
        m.addr.msf.second = static_cast<std::uint8_t>(f / 75 % 60);
        m.addr.msf.frame = static_cast<std::uint8_t>(f % 75);
      } else {
        m.addr.lba = lba;
      }
      c.Put(m);
      return 0;
    }
    case CDROM_GET_MCN: {
      cdrom_mcn mcn{};
      std::uint8_t r[24] = {};
      if (!c.Scsi({0x42, 0, 0x40, 0x02, 0, 0, 0, 0, sizeof r, 0}, dwemu::Direction::FromTarget, r,
                  sizeof r))
        return c.Fail(EIO);
      // The top bit of byte 8 says the catalogue number is valid. Without it the call still
      // succeeds, with an empty string; the zeroed struct also ends the 13 digits.
      if (r[8] & 0x80) std::memcpy(mcn.medium_catalog_number, r + 9, 13);
      c.Put(mcn);
      return 0;
    }
    case DVD_READ_STRUCT: {
      // The kernel asks the drive; a CD drive or a CD in a DVD drive refuses.
      dvd_struct s{};
      CopyArgument(in, &s);
      std::uint8_t answer[8] = {};
      if (!c.Scsi(
              {0xAD, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(s.type), 0, sizeof answer, 0, 0},
              dwemu::Direction::FromTarget, answer, sizeof answer))
        return c.Fail(EIO);
      return c.Fail(EIO);
    }
    case CDROMREADRAW:
    case CDROMREADMODE1:
    case CDROMREADMODE2: {
      cdrom_msf m{};
      CopyArgument(in, &m);
      const int lba = (m.cdmsf_min0 * 60 + m.cdmsf_sec0) * 75 + m.cdmsf_frame0 - 150;
      // Selection F8h asks for sync, headers, user data and error correction, the full 2352 bytes;
      // 10h asks for user data alone. The size must match what type and selection make the drive
      // send.
      if (request == CDROMREADRAW) return ReadCdBlock(c, lba, 0, 0xF8, CD_FRAMESIZE_RAW);
      if (request == CDROMREADMODE1) return ReadCdBlock(c, lba, 2, 0x10, CD_FRAMESIZE);
      return ReadCdBlock(c, lba, 3, 0x10, CD_FRAMESIZE_RAW0);
    }
    case CDROMREADAUDIO: {
      cdrom_read_audio ra{};
      CopyArgument(in, &ra);
      // Checked before the size is worked out. At most 75 frames also keeps the count within the
      // one CDB byte that ReadCdBlock fills.
      if (ra.nframes < 1 || ra.nframes > CD_FRAMES) return c.Fail(EINVAL);
      return ReadCdBlock(c, Lba(ra.addr, ra.addr_format), 1, 0x10, CD_FRAMESIZE_RAW, ra.nframes);
    }
    default:
      break;
  }
  char hex[24];
  std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(request));
  TraceNote(settings, session, std::string("ioctl 0x") + hex + ": not served, ENOTTY");
  return c.Fail(ENOTTY);
}

}  // namespace dwsgdev
