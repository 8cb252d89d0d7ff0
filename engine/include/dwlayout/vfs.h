// The data track's directory tree as the front ends see it: the find record, the primary volume
// descriptor record, the vfs functions that build, browse and edit the tree, the image file
// writer, and the index file (save and open of the whole layout).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dwlayout/export.h"

class CEdit;
class CProgressCtrl;

#pragma pack(push, 1)
// One entry of the tree, filled by vfsGet / vfsGetFirst / vfsGetNext into caller buffers.
struct _vfsfinddata_t {
  std::uint32_t dwExtent;
  std::uint32_t dwSize;       // bytes; a directory's computed size
  std::int32_t tmTime;        // seconds since 1970
  std::uint8_t bFlags;        // ISO 9660 file flags: 0x02 directory, 0x04 replace without asking
  std::uint8_t bReserved[3];  // written as zero
  char* lpszName;             // caller buffer receiving the name
  std::uint16_t wOne;         // always 1
  std::uint8_t bLocal;        // 1 new in this layout, 0 from the medium's last session
  char* lpszSource;           // caller buffer receiving the source path (files)
};

// The 2048-byte ISO 9660 primary volume descriptor kept with each tree.
struct tagIsoVolumeDescriptor {
  std::uint8_t bType;     // 1
  char szStdId[5];        // "CD001"
  std::uint8_t bVersion;  // 1
  std::uint8_t bUnused1;  // 0; volume flags in the supplementary descriptor
  char szSystemId[32];
  char szVolumeId[32];
  std::uint8_t bUnused2[8];
  std::uint32_t dwVolumeSpaceLE;
  std::uint32_t dwVolumeSpaceBE;
  std::uint8_t bUnused3[32];  // escape sequences in the supplementary descriptor
  std::uint16_t wVolumeSetSizeLE;
  std::uint16_t wVolumeSetSizeBE;
  std::uint16_t wVolumeSeqLE;
  std::uint16_t wVolumeSeqBE;
  std::uint16_t wBlockSizeLE;
  std::uint16_t wBlockSizeBE;
  std::uint32_t dwPathTableSizeLE;
  std::uint32_t dwPathTableSizeBE;
  std::uint32_t dwPathTableL;  // little-endian
  std::uint32_t dwOptPathTableL;
  std::uint32_t dwPathTableM;  // big-endian
  std::uint32_t dwOptPathTableM;
  std::uint8_t bRootRecord[34];
  char szVolumeSetId[128];
  char szPublisherId[128];
  char szPreparerId[128];
  char szApplicationId[128];
  char szCopyrightFile[37];
  char szAbstractFile[37];
  char szBiblioFile[37];
  char szCreationDate[17];
  char szModificationDate[17];
  char szExpirationDate[17];
  char szEffectiveDate[17];
  std::uint8_t bFileStructVersion;  // 1
  std::uint8_t bReserved[1166];
};
#pragma pack(pop)

static_assert(sizeof(_vfsfinddata_t) == 19 + 2 * sizeof(char*));
static_assert(offsetof(_vfsfinddata_t, bFlags) == 12);
static_assert(offsetof(_vfsfinddata_t, lpszName) == 16);
static_assert(offsetof(_vfsfinddata_t, wOne) == 16 + sizeof(char*));
static_assert(offsetof(_vfsfinddata_t, lpszSource) == 19 + sizeof(char*));

static_assert(sizeof(tagIsoVolumeDescriptor) == 2048);
static_assert(offsetof(tagIsoVolumeDescriptor, szSystemId) == 8);
static_assert(offsetof(tagIsoVolumeDescriptor, szVolumeId) == 40);
static_assert(offsetof(tagIsoVolumeDescriptor, dwVolumeSpaceLE) == 80);
static_assert(offsetof(tagIsoVolumeDescriptor, bUnused3) == 88);
static_assert(offsetof(tagIsoVolumeDescriptor, wVolumeSetSizeLE) == 120);
static_assert(offsetof(tagIsoVolumeDescriptor, wBlockSizeLE) == 128);
static_assert(offsetof(tagIsoVolumeDescriptor, dwPathTableSizeLE) == 132);
static_assert(offsetof(tagIsoVolumeDescriptor, dwPathTableL) == 140);
static_assert(offsetof(tagIsoVolumeDescriptor, dwPathTableM) == 148);
static_assert(offsetof(tagIsoVolumeDescriptor, bRootRecord) == 156);
static_assert(offsetof(tagIsoVolumeDescriptor, szVolumeSetId) == 190);
static_assert(offsetof(tagIsoVolumeDescriptor, szPublisherId) == 318);
static_assert(offsetof(tagIsoVolumeDescriptor, szPreparerId) == 446);
static_assert(offsetof(tagIsoVolumeDescriptor, szApplicationId) == 574);
static_assert(offsetof(tagIsoVolumeDescriptor, szCopyrightFile) == 702);
static_assert(offsetof(tagIsoVolumeDescriptor, szAbstractFile) == 739);
static_assert(offsetof(tagIsoVolumeDescriptor, szBiblioFile) == 776);
static_assert(offsetof(tagIsoVolumeDescriptor, szCreationDate) == 813);
static_assert(offsetof(tagIsoVolumeDescriptor, szModificationDate) == 830);
static_assert(offsetof(tagIsoVolumeDescriptor, szExpirationDate) == 847);
static_assert(offsetof(tagIsoVolumeDescriptor, szEffectiveDate) == 864);
static_assert(offsetof(tagIsoVolumeDescriptor, bFileStructVersion) == 881);

// Directory tree. Every function takes the index of a tree track first; 1 when it has no tree.
DWLAYOUT_API int vfsChangeDir(int track, char const* path);
DWLAYOUT_API int vfsPwd(int track, char* buffer, int size);
DWLAYOUT_API int vfsGetDirectoryLevel(int track, char const* path, int* level);
DWLAYOUT_API int vfsMakeDir(int track, char const* path, char const* diskFolder, int ask);
DWLAYOUT_API int vfsAddFile(int track, char const* path, char const* source, int local,
                            int replaceWithoutAsking, int ask);
// What a caller that has just looked at a source knows of it (links followed), so that
// vfsAddFileKnown need not look again.
struct vfsSourceFacts {
  unsigned int mode;        // type and permission bits
  unsigned long long size;  // bytes
  long long modified;       // seconds since 1970
  int maybeLink;            // 0 when the source is certainly no symbolic link
};
// vfsAddFile for a source whose facts the caller has (a folder walk's look at each entry).
DWLAYOUT_API int vfsAddFileKnown(int track, char const* path, char const* source, int local,
                                 int replaceWithoutAsking, int ask, const vfsSourceFacts* facts);
DWLAYOUT_API int vfsRename(int track, char const* path, char const* newName);
DWLAYOUT_API int vfsDelete(int track, char const* path);
DWLAYOUT_API int vfsDeleteTree(int track, char const* path);
DWLAYOUT_API int vfsRemoveDir(int track, char const* path);
DWLAYOUT_API int vfsGet(int track, char const* path, _vfsfinddata_t* data, int nameSize,
                        int sourceSize);
DWLAYOUT_API int vfsGetFirst(int track, char const* path, _vfsfinddata_t* data, int nameSize,
                             int sourceSize);
DWLAYOUT_API int vfsGetNext(int track, _vfsfinddata_t* data, int nameSize, int sourceSize);
DWLAYOUT_API int vfsGetClose(int track);
DWLAYOUT_API int vfsSetFileProp(int track, char const* path, _vfsfinddata_t* data);
DWLAYOUT_API int vfsMoveFileOrder(int track, char const* path, int position, int* result);
DWLAYOUT_API int vfsRefreshPosition(int track, char const* path, int unused);

// Name rules.
DWLAYOUT_API int vfsCheckName(int track, char const* name, char* converted, int isDirectory,
                              int ask);
DWLAYOUT_API int vfsEnableAutoConvertName(int on);
DWLAYOUT_API void ResetAutoConvert();

// Volume descriptor of a tree track.
DWLAYOUT_API int vfsGetVolDesc(int track, tagIsoVolumeDescriptor* desc);
DWLAYOUT_API int vfsSetVolDesc(int track, tagIsoVolumeDescriptor* desc);

// ISO image file of a tree track.
DWLAYOUT_API int vfsWriteIso(int track, char const* path, CProgressCtrl* progress, CEdit* status);
// The same with Verify Source folded into the write: each source is checked when the write
// reaches it, and at the first one Verify Source would report the write stops without a box
// and without an image, returning ZEZ_SOURCE_UNVERIFIED; the caller then runs Verify Source
// for the report. One open per source instead of a check pass and an open.
DWLAYOUT_API int vfsWriteIsoCheckingSources(int track, char const* path, CProgressCtrl* progress,
                                            CEdit* status);
// Date of the images written from now on (seconds since 1970, UTC): both descriptors' creation
// and modification dates, and the latest time any record states (newer ones are clamped). -1
// clears it; SOURCE_DATE_EPOCH then decides. Returns 3 for a date past 2038.
DWLAYOUT_API int vfsSetImageDate(long long seconds);

// Index file: the whole layout saved and opened.
DWLAYOUT_API int zezSave(char const* path);
DWLAYOUT_API int zezOpen(char const* path, CEdit* status);

// Session loading (layout/session_load.cpp)
// Reads the directory of the data session that starts at track cdTrack of the medium in the
// recorder into the tree of layout track `track`, merging it with the entries already there
// (the Confirm File/Folder Replace dialogs decide conflicts). status (may be null) shows
// "Loading directory %1 ...". On success the session starts at the medium's first writable
// address and the layout continues that session. Returns 0; 1 no such tree track; 199 the
// track cannot be opened or a block read (or the disc takes no further session); 103 no ISO 9660
// volume at block 16 of the track; 201 (299) when background mode was switched off (the
// application is quitting) during the load.
DWLAYOUT_API int vfsLoadTrack(int track, unsigned char cdTrack, CEdit* status);
