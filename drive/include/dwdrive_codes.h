/* Result codes of the drive API.
 *
 * Every ctrl and cdr function of dwdrive and every entry of a drive command module returns one
 * of these values; 0 is success. The codes 16 to 58 are what the command module's sense
 * mapping (Match_Error) makes of the sense key and additional sense code of a failed command;
 * the vendor-specific additional sense codes 0xAB and above carry no meaning beyond the code
 * they map to, so their names only say where they come from. */
#pragma once

enum {
  CDR_OK = 0, /* success */

  /* From the sense data of a failed command (command module). */
  CDR_NO_MEDIUM_VENDOR =
      16,             /* matched no row, vendor page 0x20 byte 3 bit 7 set: treat as no medium */
  CDR_NOT_READY = 17, /* SK 2 / ASC 0x04: unit not ready */
  CDR_NO_MEDIUM = 18, /* SK 2 / ASC 0x3A: medium not present */
  CDR_TRACK_FOLLOWING = 20,     /* SK 4 / ASC 0x09: track following error */
  CDR_VENDOR_MEDIUM_FAULT = 21, /* SK 4 / ASC 0xC5, or SK 3 / ASC 0xCB */
  CDR_INVALID_COMMAND = 32,     /* SK 5 / ASC 0x20: invalid operation code */
  CDR_INVALID_PARAMETER = 33,   /* SK 5 / ASC 0x1A, 0x21, 0x24, 0x25, 0x26 */
  CDR_ILLEGAL_TRACK_MODE = 34,  /* SK 8 / ASC 0x64, or SK 5 / ASC 0xC1, 0xC4 */
  CDR_VENDOR_REQUEST_AB = 35,   /* SK 5 / ASC 0xAB */
  CDR_TOC_UNREADABLE = 49,      /* SK 2 / ASC 0x57: table of contents cannot be read */
  CDR_VENDOR_MEDIUM_AB = 50,    /* SK 3 / ASC 0xAB or 0xCA */
  CDR_MEDIUM_CHANGED = 52,      /* SK 6 / ASC 0x28: medium may have changed */
  CDR_VENDOR_REQUEST_CC = 53,   /* SK 5 / ASC 0xCC */
  CDR_VENDOR_MEDIUM_D1 = 54,    /* SK 3 / ASC 0xD1 */
  CDR_NO_TRACK_INFORMATION =
      57,                     /* SK 5 / ASC 0xCF: the disc has no track information (pressed CD) */
  CDR_VENDOR_REQUEST_CD = 58, /* SK 5 / ASC 0xCD */

  CDR_UNKNOWN_ERROR =
      240, /* a failure that matches no row; a malformed drive answer; a failing REQUEST SENSE */

  /* From the drive access layer. */
  CDR_ASPI_UNUSABLE = 241,   /* SCSI manager not usable, layer already initialised, or not ready */
  CDR_NO_RECORDER = 242,     /* the scan found no recorder */
  CDR_NOT_INITIALISED = 243, /* ctrlInit has not been called (or ctrlClose was) */
  CDR_NO_DRIVE = 244,        /* no scan, drive not recognised, module missing or entry missing,
                                or (from the module) no drive selected yet */
  CDR_OUT_OF_MEMORY = 245,   /* a request block or the work buffer could not be allocated */
  CDR_TRANSPORT_FAILURE = 246, /* the request never reached a verdict of the drive: the host,
                                  the bus, the cable or the kernel failed it */
  CDR_NOT_SUPPORTED = 247,     /* the drive's model cannot do this (e.g. blanking on model 1) */
  CDR_DRIVE_BUSY = 248,        /* another program holds the drive, or its disc is mounted */
  CDR_INVALID_ARGUMENT = 255,  /* invalid argument, or a function this model does not support */

  CDR_PRODUCT_UNKNOWN = 0xFFFF /* GetProductID: no answer, or not a known recorder model */
};

/* Model numbers given by GetProductID. */
enum {
  CDR_MODEL_UNKNOWN = 0,
  CDR_MODEL_1 = 1,  /* product identification contains "KXR7100" */
  CDR_MODEL_2 = 2,  /* product identification contains "KXR7200" */
  CDR_MODEL_MMC = 3 /* any other CD-ROM device (type 5): the MMC command set */
};

/* Kinds of blanking for cdrBlank. */
enum {
  CDR_BLANK_ALL = 0,    /* the whole disc */
  CDR_BLANK_FAST = 1,   /* the PMA, the first session's lead-in and the first track's pre-gap */
  CDR_BLANK_SESSION = 2 /* the last session */
};
