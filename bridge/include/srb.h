// SCSI request blocks (SRBs) of the ASPI calling form: the records every caller of the bridge
// fills in and reads back, with their documented offsets and sizes, the command codes, the
// request status values, the request flags and the host adapter and target status values.
//
// Rules for callers:
// - Allocate every block 8-byte aligned (new, malloc, a std::uint64_t array, or alignas(8)).
//   The bridge writes the status byte atomically through the block's first 32-bit word and
//   wakes waiters on that word; an unaligned block cannot be waited on.
// - While a request is pending (status 0) the block and its data buffer belong to the bridge:
//   wait with dwWaitForSrb (dwbridge.h) or read the status with SrbReadStatus, never with a
//   plain read of SRB_Status.
// - On a 64-bit host the 4-byte buffer address field cannot hold a pointer. The full pointer
//   lives in the reserved area at offset 40 of the execute block and its low 32 bits at offset
//   16; set and read it only through SrbSetBuffer / SrbGetBuffer. The bridge refuses an
//   execute block whose two address fields disagree (SS_INVALID_SRB).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Command codes (offset 0 of every block).
inline constexpr std::uint8_t SC_HA_INQUIRY = 0x00;     // host adapter inquiry
inline constexpr std::uint8_t SC_GET_DEV_TYPE = 0x01;   // get device type
inline constexpr std::uint8_t SC_EXEC_SCSI_CMD = 0x02;  // execute SCSI command
inline constexpr std::uint8_t SC_ABORT_SRB = 0x03;      // abort a pending request
inline constexpr std::uint8_t SC_RESET_DEV = 0x04;      // reset a device

// Request status (offset 1; also the value of SendASPI32Command).
inline constexpr std::uint8_t SS_PENDING = 0x00;  // still in progress
inline constexpr std::uint8_t SS_COMP = 0x01;     // completed without error
inline constexpr std::uint8_t SS_ABORTED = 0x02;  // aborted by an abort request
inline constexpr std::uint8_t SS_ABORT_FAIL =
    0x03;  // the request to abort was not found or already running
inline constexpr std::uint8_t SS_ERR =
    0x04;  // completed with an error (see host adapter and target status)
inline constexpr std::uint8_t SS_INVALID_CMD = 0x80;  // command code above 4
inline constexpr std::uint8_t SS_INVALID_HA = 0x81;   // no such host adapter
inline constexpr std::uint8_t SS_NO_DEVICE = 0x82;    // no device at that target and logical unit
inline constexpr std::uint8_t SS_INVALID_SRB =
    0xE0;  // malformed block (CDB length, buffer address)
inline constexpr std::uint8_t SS_BUFFER_TO_BIG =
    0xE6;  // data length beyond what the adapter can move
inline constexpr std::uint8_t SS_NO_ADAPTERS =
    0xE8;  // second byte of GetASPI32SupportInfo: no adapters at all

// Request flags (offset 3).
inline constexpr std::uint8_t SRB_POSTING = 0x01;  // never set by the suite; ignored
inline constexpr std::uint8_t SRB_ENABLE_RESIDUAL_COUNT = 0x04;
inline constexpr std::uint8_t SRB_DIR_SCSI = 0x00;      // direction decided by the operation code
inline constexpr std::uint8_t SRB_DIR_IN = 0x08;        // data from the target
inline constexpr std::uint8_t SRB_DIR_OUT = 0x10;       // data to the target
inline constexpr std::uint8_t SRB_EVENT_NOTIFY = 0x40;  // never set by the suite; ignored

// Host adapter status (offset 22 of the execute and reset blocks).
inline constexpr std::uint8_t HASTAT_OK = 0x00;
inline constexpr std::uint8_t HASTAT_TIMEOUT = 0x09;  // the request timed out on the adapter
inline constexpr std::uint8_t HASTAT_COMMAND_TIMEOUT = 0x0B;  // the command itself timed out
inline constexpr std::uint8_t HASTAT_BUS_RESET = 0x0E;     // the bus was reset during the request
inline constexpr std::uint8_t HASTAT_PARITY_ERROR = 0x0F;  // bus parity error
inline constexpr std::uint8_t HASTAT_SEL_TO =
    0x11;                                           // selection time-out: the target did not answer
inline constexpr std::uint8_t HASTAT_DO_DU = 0x12;  // data overrun
inline constexpr std::uint8_t HASTAT_BUS_FREE = 0x13;   // unexpected bus free / transport failure
inline constexpr std::uint8_t HASTAT_PHASE_ERR = 0x14;  // target bus phase sequence failure

// Target status (offset 23).
inline constexpr std::uint8_t STATUS_GOOD = 0x00;
inline constexpr std::uint8_t STATUS_CHKCOND = 0x02;
inline constexpr std::uint8_t STATUS_BUSY = 0x08;

// Size of the sense area at the end of the 96-byte execute block; sense data beyond it is
// never written, whatever the sense allocation length asks for.
inline constexpr std::size_t SRB_SENSE_AREA = 32;

#pragma pack(push, 1)

struct SRB_Header {
  std::uint8_t SRB_Cmd;        // 0
  std::uint8_t SRB_Status;     // 1
  std::uint8_t SRB_HaId;       // 2
  std::uint8_t SRB_Flags;      // 3
  std::uint32_t SRB_Hdr_Rsvd;  // 4
};
static_assert(sizeof(SRB_Header) == 8);

struct SRB_HAInquiry {
  std::uint8_t SRB_Cmd;            // 0  SC_HA_INQUIRY
  std::uint8_t SRB_Status;         // 1
  std::uint8_t SRB_HaId;           // 2
  std::uint8_t SRB_Flags;          // 3
  std::uint32_t SRB_Hdr_Rsvd;      // 4
  std::uint8_t HA_Count;           // 8  number of host adapters (returned)
  std::uint8_t HA_SCSI_ID;         // 9  SCSI id of the adapter itself
  std::uint8_t HA_ManagerId[16];   // 10 manager text, space padded, not NUL-terminated
  std::uint8_t HA_Identifier[16];  // 26 adapter text, space padded, not NUL-terminated
  std::uint8_t HA_Unique[16];      // 42 adapter-unique parameters
  std::uint16_t HA_Rsvd1;          // 58
};
static_assert(sizeof(SRB_HAInquiry) == 60);
static_assert(offsetof(SRB_HAInquiry, HA_Count) == 8);
static_assert(offsetof(SRB_HAInquiry, HA_SCSI_ID) == 9);
static_assert(offsetof(SRB_HAInquiry, HA_ManagerId) == 10);
static_assert(offsetof(SRB_HAInquiry, HA_Identifier) == 26);
static_assert(offsetof(SRB_HAInquiry, HA_Unique) == 42);
static_assert(offsetof(SRB_HAInquiry, HA_Rsvd1) == 58);

struct SRB_GDEVBlock {
  std::uint8_t SRB_Cmd;         // 0  SC_GET_DEV_TYPE
  std::uint8_t SRB_Status;      // 1
  std::uint8_t SRB_HaId;        // 2
  std::uint8_t SRB_Flags;       // 3
  std::uint32_t SRB_Hdr_Rsvd;   // 4
  std::uint8_t SRB_Target;      // 8
  std::uint8_t SRB_Lun;         // 9
  std::uint8_t SRB_DeviceType;  // 10 peripheral device type (returned): 4 write-once, 5 CD-ROM
  std::uint8_t SRB_Rsvd1;       // 11
};
static_assert(sizeof(SRB_GDEVBlock) == 12);
static_assert(offsetof(SRB_GDEVBlock, SRB_Target) == 8);
static_assert(offsetof(SRB_GDEVBlock, SRB_Lun) == 9);
static_assert(offsetof(SRB_GDEVBlock, SRB_DeviceType) == 10);

struct SRB_ExecSCSICmd {
  std::uint8_t SRB_Cmd;                    // 0  SC_EXEC_SCSI_CMD
  std::uint8_t SRB_Status;                 // 1
  std::uint8_t SRB_HaId;                   // 2
  std::uint8_t SRB_Flags;                  // 3
  std::uint32_t SRB_Hdr_Rsvd;              // 4
  std::uint8_t SRB_Target;                 // 8
  std::uint8_t SRB_Lun;                    // 9
  std::uint16_t SRB_Rsvd1;                 // 10
  std::uint32_t SRB_BufLen;                // 12 data length; updated to the bytes transferred
  std::uint32_t SRB_BufPointer;            // 16 low 32 bits of the buffer address (SrbSetBuffer)
  std::uint8_t SRB_SenseLen;               // 20 sense allocation length (14, or 0 for none)
  std::uint8_t SRB_CDBLen;                 // 21 6, 10 or 12
  std::uint8_t SRB_HaStat;                 // 22 host adapter status (returned)
  std::uint8_t SRB_TargStat;               // 23 target status (returned)
  std::uint32_t SRB_PostProc;              // 24 completion routine, always 0
  std::uint8_t SRB_Rsvd2[12];              // 28
  std::uint64_t SRB_BufPointer64;          // 40 full buffer address (SrbSetBuffer)
  std::uint8_t CDBByte[16];                // 48
  std::uint8_t SenseArea[SRB_SENSE_AREA];  // 64 sense data when the target reports CHECK CONDITION
};
static_assert(sizeof(SRB_ExecSCSICmd) == 96);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_Target) == 8);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_Lun) == 9);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_BufLen) == 12);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_BufPointer) == 16);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_SenseLen) == 20);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_CDBLen) == 21);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_HaStat) == 22);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_TargStat) == 23);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_PostProc) == 24);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_Rsvd2) == 28);
static_assert(offsetof(SRB_ExecSCSICmd, SRB_BufPointer64) == 40);
static_assert(offsetof(SRB_ExecSCSICmd, CDBByte) == 48);
static_assert(offsetof(SRB_ExecSCSICmd, SenseArea) == 64);

// The abort block carries the full 8-byte address of the block to abort at offset 8 (the old
// 4-byte field cannot hold it on a 64-bit host).
struct SRB_Abort {
  std::uint8_t SRB_Cmd;        // 0  SC_ABORT_SRB
  std::uint8_t SRB_Status;     // 1
  std::uint8_t SRB_HaId;       // 2
  std::uint8_t SRB_Flags;      // 3
  std::uint32_t SRB_Hdr_Rsvd;  // 4
  std::uint64_t SRB_ToAbort;   // 8  address of the execute block to abort
};
static_assert(sizeof(SRB_Abort) == 16);
static_assert(offsetof(SRB_Abort, SRB_ToAbort) == 8);

struct SRB_BusDeviceReset {
  std::uint8_t SRB_Cmd;        // 0  SC_RESET_DEV
  std::uint8_t SRB_Status;     // 1
  std::uint8_t SRB_HaId;       // 2
  std::uint8_t SRB_Flags;      // 3
  std::uint32_t SRB_Hdr_Rsvd;  // 4
  std::uint8_t SRB_Target;     // 8
  std::uint8_t SRB_Lun;        // 9
  std::uint8_t SRB_Rsvd1[12];  // 10
  std::uint8_t SRB_HaStat;     // 22
  std::uint8_t SRB_TargStat;   // 23
  std::uint32_t SRB_PostProc;  // 24 always 0
  std::uint8_t SRB_Rsvd2[36];  // 28
};
static_assert(sizeof(SRB_BusDeviceReset) == 64);
static_assert(offsetof(SRB_BusDeviceReset, SRB_Target) == 8);
static_assert(offsetof(SRB_BusDeviceReset, SRB_Lun) == 9);
static_assert(offsetof(SRB_BusDeviceReset, SRB_HaStat) == 22);
static_assert(offsetof(SRB_BusDeviceReset, SRB_TargStat) == 23);
static_assert(offsetof(SRB_BusDeviceReset, SRB_PostProc) == 24);

#pragma pack(pop)

// The one way to store and fetch an execute block's data buffer address: the full pointer at
// offset 40 and its low 32 bits at offset 16.
inline void SrbSetBuffer(SRB_ExecSCSICmd* srb, void* buffer) {
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(buffer));
  srb->SRB_BufPointer = static_cast<std::uint32_t>(address);
  srb->SRB_BufPointer64 = address;
}

inline void* SrbGetBuffer(const SRB_ExecSCSICmd* srb) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(srb->SRB_BufPointer64));
}

// Reads the status byte of any block without waiting (acquire: once it is non-zero, every
// returned field of the block is visible). The block must be 8-byte aligned.
inline std::uint8_t SrbReadStatus(const void* srb) {
  std::atomic_ref<std::uint32_t> word(*static_cast<std::uint32_t*>(const_cast<void*>(srb)));
  // Byte 1 of the little-endian first word.
  return static_cast<std::uint8_t>(word.load(std::memory_order_acquire) >> 8);
}
