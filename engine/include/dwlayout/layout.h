// The layout model of dwlayout: the session and track records the front ends read and change,
// their enumerations, and the exported layout, typing and small utility functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dwlayout/export.h"
#include "dwlayout/results.h"

// Disc modes (values are stored in index files).
enum eDiscMode : std::int32_t {
  DM_AUDIO = 1,   // "CD-Audio Disc"
  DM_CDROM = 2,   // "CD-ROM Disc"
  DM_MIXED = 3,   // "Mixed-Mode Disc"
  DM_XA = 4,      // "CD-ROM/XA Disc"
  DM_CUSTOM = 5,  // "Custom Disc"
  DM_EXTRA = 6,   // "CD-Extra"
};

// Where a track's data comes from. Value 1 is never produced.
enum eTrackSource : std::int32_t {
  TS_TREE = 0,      // directory tree kept by the engine, written as an ISO 9660 image
  TS_WAV = 2,       // .WAV file, 44.1 kHz 16-bit stereo PCM
  TS_ISO_M1 = 3,    // image file of 2048-byte blocks
  TS_IMG_M2 = 4,    // image file of 2336-byte blocks
  TS_IMG_M2F1 = 5,  // image file of 2056-byte blocks
  TS_IMG_M2F2 = 6,  // image file of 2332-byte blocks
  TS_DECODED = 7,   // audio file of any other kind (FLAC, Ogg, Opus, MP3, other WAVs), decoded
};

// Bytes per block of a track's source.
enum eBlockSize : std::int32_t {
  BS_2048 = 2048,  // Mode 1 user data
  BS_2056 = 2056,  // Mode 2 Form 1: 8-byte subheader + 2048
  BS_2332 = 2332,  // Mode 2 Form 2: 8-byte subheader + 2324
  BS_2336 = 2336,  // whole Mode 2 sector without sync and header
  BS_2352 = 2352,  // one audio frame block
};

enum eNamingStd : std::int32_t {
  NS_ISO9660 = 0,  // ISO 9660 level 1 names only
  NS_JOLIET = 2,   // long names with a Joliet supplementary volume descriptor
};

// Track data modes (the bMode byte), shared with the drive API.
enum : std::uint8_t {
  TM_MODE2 = 0,  // 2336-byte blocks
  TM_MODE1 = 1,  // 2048
  TM_M2F1 = 2,   // 2056
  TM_M2F2 = 3,   // 2332
  TM_CDDA = 4,   // 2352
};

// The bytes a block of a track mode holds (2336, 2048, 2056, 2332, 2352); 0 for other values.
// The one table of them for the engine and the front ends.
inline constexpr std::uint32_t BlockSizeOfTrackMode(unsigned mode) {
  constexpr std::uint32_t kSizes[5] = {2336, 2048, 2056, 2332, 2352};
  return mode < 5 ? kSizes[mode] : 0;
}

#pragma pack(push, 1)
struct _zezSessionProp_t {
  eDiscMode eMode;
  std::uint32_t dwOption1;
  std::uint32_t dwTargetSpace;  // capacity of the target medium in 2048-byte blocks
  std::uint32_t dwOption2;
  std::uint8_t bFirstTrack;   // 0-based index of the session's first track
  std::uint8_t bLastTrack;    // one past the session's last track
  std::uint32_t dwStartAddr;  // block at which the session's first track starts
  std::uint32_t dwCloseMode;  // 0 leave open, 1 close session, 2 close session and disc
  std::uint32_t dwOption3;
  eNamingStd eNaming;
};

struct _zezTrackProp_t {
  std::uint32_t dwOption1;
  std::uint8_t bMode;  // TM_* value
  eBlockSize eBlkSize;
  std::uint32_t dwOption2;
  std::uint32_t dwEmphasis;  // non-zero: audio recorded with pre-emphasis
  std::uint32_t dwOption3;
  std::uint8_t bWriteSpeed;   // 1 single, 2 double
  std::uint32_t dwStartAddr;  // maintained by the engine
  std::uint32_t dwLength;     // blocks; maintained by the engine
  eTrackSource eSource;
  char* lpszSource;  // source path (file tracks); caller buffer in zezGetTrackProp
};
#pragma pack(pop)

static_assert(sizeof(_zezSessionProp_t) == 34);
static_assert(offsetof(_zezSessionProp_t, eMode) == 0);
static_assert(offsetof(_zezSessionProp_t, dwOption1) == 4);
static_assert(offsetof(_zezSessionProp_t, dwTargetSpace) == 8);
static_assert(offsetof(_zezSessionProp_t, dwOption2) == 12);
static_assert(offsetof(_zezSessionProp_t, bFirstTrack) == 16);
static_assert(offsetof(_zezSessionProp_t, bLastTrack) == 17);
static_assert(offsetof(_zezSessionProp_t, dwStartAddr) == 18);
static_assert(offsetof(_zezSessionProp_t, dwCloseMode) == 22);
static_assert(offsetof(_zezSessionProp_t, dwOption3) == 26);
static_assert(offsetof(_zezSessionProp_t, eNaming) == 30);

static_assert(sizeof(_zezTrackProp_t) == 34 + sizeof(char*));
static_assert(offsetof(_zezTrackProp_t, dwOption1) == 0);
static_assert(offsetof(_zezTrackProp_t, bMode) == 4);
static_assert(offsetof(_zezTrackProp_t, eBlkSize) == 5);
static_assert(offsetof(_zezTrackProp_t, dwOption2) == 9);
static_assert(offsetof(_zezTrackProp_t, dwEmphasis) == 13);
static_assert(offsetof(_zezTrackProp_t, dwOption3) == 17);
static_assert(offsetof(_zezTrackProp_t, bWriteSpeed) == 21);
static_assert(offsetof(_zezTrackProp_t, dwStartAddr) == 22);
static_assert(offsetof(_zezTrackProp_t, dwLength) == 26);
static_assert(offsetof(_zezTrackProp_t, eSource) == 30);
static_assert(offsetof(_zezTrackProp_t, lpszSource) == 34);

// Engine frame.
DWLAYOUT_API void zezInitDll();

// The layout: one session, its tracks, positions and space.
DWLAYOUT_API int zezNew(eDiscMode mode, int withTree);
DWLAYOUT_API int zezGetNrSession();
DWLAYOUT_API int zezGetSessionProp(int session, _zezSessionProp_t* prop);
DWLAYOUT_API int zezSetSessionProp(int session, _zezSessionProp_t* prop);
DWLAYOUT_API int zezSetTargetSpace(std::uint32_t blocks);
DWLAYOUT_API eNamingStd zezGetNamingStd();
DWLAYOUT_API void zezSetNamingStd(eNamingStd naming);
// POSIX attributes in the data track's primary hierarchy: 0 off, 1 rationalised (files 0444 or
// 0555, folders 0555, owner 0:0), 2 the sources' real attributes. Other values are refused (3).
DWLAYOUT_API int zezGetRockRidge();
DWLAYOUT_API int zezSetRockRidge(int setting);
// Boot images of the data track (tree paths such as "\\boot\\boot.img"; null or "" for
// none): a no-emulation BIOS entry loading loadSize 512-byte sectors (1-65535), with the boot
// information table patched in when infoTable, and an EFI entry. Returns 3 for a bad value.
DWLAYOUT_API int zezSetBoot(const char* biosPath, int infoTable, int loadSize, const char* efiPath);
// The settings; path buffers of size 0 are left alone.
DWLAYOUT_API int zezGetBoot(char* biosPath, int biosSize, int* infoTable, int* loadSize,
                            char* efiPath, int efiSize);
DWLAYOUT_API int zezAddTrack(_zezTrackProp_t* prop);
DWLAYOUT_API int zezDeleteTrack(int track);
DWLAYOUT_API int zezGetTrackProp(int track, _zezTrackProp_t* prop, int pathSize);
DWLAYOUT_API int zezSetTrackProp(int track, _zezTrackProp_t* prop);
DWLAYOUT_API void zezGetSpace(std::uint32_t* targetSpace, std::uint32_t* endPosition);
DWLAYOUT_API void zezRefreshPosition();
DWLAYOUT_API int zezGetTotalEntry();
DWLAYOUT_API std::uint32_t zezGetTotalBlk();
// Copy permission of one track: 1 when it is recorded with the copy-permitted bit whatever the
// recording's own choice (zezBurnIt's copyPermitted) says; kept in the index file (tag 7).
// Set: 0, or ZEZ_NO_SUCH_ITEM; get: 0 or 1, -1 for no such track.
DWLAYOUT_API int zezSetTrackCopy(int track, int permitted);
DWLAYOUT_API int zezGetTrackCopy(int track);

// Track source typing.
DWLAYOUT_API int zezGetTrackType(char* path, eTrackSource* source, unsigned char* mode,
                                 eBlockSize* blockSize);
DWLAYOUT_API std::uint32_t zezChkM1Format(char* path);
DWLAYOUT_API std::uint32_t zezChkM2Format(char* path);

// Byte order, fixed-width text fields and drive addresses.
DWLAYOUT_API std::uint32_t dwToggleByteOrder(std::uint32_t value);
DWLAYOUT_API unsigned short wToggleByteOrder(unsigned short value);
DWLAYOUT_API void isoAString(const char* field, int width, char* dest);
DWLAYOUT_API void AStringISO(char* field, const char* source, int width, unsigned char fill);
DWLAYOUT_API std::uint32_t vcdrConvertAddress(unsigned char* bytes);
DWLAYOUT_API int cdxIsCDROMDrive(unsigned short drive);

// Source verification (layout/verify_source.cpp): zezVerifySource and the notifications it
// sends to the front end's window (message numbers from the platform's first user message,
// 0x400). Each notification carries two texts, valid only during the call: wParam and lParam are
// const char* pointers, except wParam of ZEZ_VERIFY_TRACK_NOT_OPENED, the track's index.
#include "dwhost/window_c.h"

class CEdit;

enum : unsigned {
  ZEZ_VERIFY_TRACK_NOT_OPENED = 0x401,  // wParam track index, lParam source path
  ZEZ_VERIFY_NO_ACCESS = 0x402,  // wParam entry name, lParam source path: exists, not readable
  ZEZ_VERIFY_NOT_FOUND = 0x403,  // wParam entry name, lParam source path: does not exist
  ZEZ_VERIFY_READABLE = 0x404,   // wParam entry name, lParam source path: readable
  // wParam entry name, lParam source path: readable, but no longer of the size it was laid out
  // with, or no regular file
  ZEZ_VERIFY_SIZE_CHANGED = 0x405,
  // wParam folder name, lParam its path in the tree: a folder at level 9 (the root is 1) in an
  // image without Rock Ridge; readers of the primary tree may not reach it. A warning: it does
  // not count as a failed source.
  ZEZ_VERIFY_TOO_DEEP = 0x406,
  // wParam entry name, lParam source path: a link kept as a link in a layout whose Rock Ridge
  // is off, which the image cannot hold.
  ZEZ_VERIFY_LINK_NEEDS_ROCK_RIDGE = 0x407,
  // wParam "BIOS" or "EFI", lParam the boot image's tree path: no file of the tree is there
  // (removed, renamed, a folder or a link), so the image would not boot.
  ZEZ_VERIFY_BOOT_IMAGE_MISSING = 0x408,
};

// Checks that every source of the layout can be read, notifying window (may be null) of each.
// The edit control is not used. Returns the number of sources that failed (0: all present), or
// 201 (299) when the front end switched background mode off (the application is quitting)
// during a tree walk.
DWLAYOUT_API int zezVerifySource(HWND window, CEdit* unused);
