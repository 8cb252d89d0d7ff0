// dwbridge: the suite's one pair of SCSI entry points in the ASPI calling form, served on Linux
// by the SCSI generic driver (SG_IO) and by a virtual host adapter that hosts emulated devices.
// Request blocks and status values are in srb.h.
#pragma once

#include <stdint.h>

#include "dwbridge/export.h"
#include "srb.h"

extern "C" {

// Low byte: number of host adapters (real adapters first, then virtual ones). Second byte: 1
// when at least one adapter exists, otherwise SS_NO_ADAPTERS (0xE8).
DWBRIDGE_API uint32_t GetASPI32SupportInfo(void);

// Sends a request block (commands SC_HA_INQUIRY to SC_RESET_DEV). Execute requests return
// SS_PENDING at once and complete on the adapter's worker thread in the order sent; every
// other command completes before the call returns. Returns the status at return time;
// SS_INVALID_CMD for a command code above 4.
DWBRIDGE_API uint32_t SendASPI32Command(void* srb);

// 1 on Win32s, 0 otherwise: always 0 on Linux.
DWBRIDGE_API int IsWin32s(void);

// Waits until the block's status byte leaves SS_PENDING and returns the final status. Blocks
// on the bridge's completion notification (no spinning, no time-out). The block must be
// 8-byte aligned.
DWBRIDGE_API int dwWaitForSrb(void* srb);

// The most bytes one request may move to or from a device (the kernel's limit for real
// devices), 0 when no limit is known.
DWBRIDGE_API uint32_t dwMaxTransfer(uint8_t hostAdapter, uint8_t target, uint8_t lun);
// The operating system's name of a device (/dev/sr0) as a NUL-terminated text in name (size
// bytes); returns its length, 0 for an emulated device or none.
DWBRIDGE_API uint32_t dwDevicePath(uint8_t hostAdapter, uint8_t target, uint8_t lun, char* name,
                                   uint32_t size);
// Claims a device for this process alone before a command that changes its disc: the real
// device is opened again with O_EXCL, which keeps automounters and other burners out.
enum { DW_CLAIM_OK = 0, DW_CLAIM_BUSY = 1, DW_CLAIM_MOUNTED = 2, DW_CLAIM_NO_DEVICE = 3 };
DWBRIDGE_API int dwClaimDevice(uint8_t hostAdapter, uint8_t target, uint8_t lun);

}  // extern "C"
