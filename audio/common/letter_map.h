// Drive letters as the audio libraries see them: the kind and folder of a letter from the host
// drive-letter table, and the pairing of CD-ROM drive letters with CD-ROM devices on the buses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dwhost/fs.h"

namespace dwaudio_common {

// The kind of the drive behind letter index 0..25 (NoRootDir when the letter is unused).
dwhost::DriveType LetterKind(int index);
// The folder a letter stands for; empty when unused.
std::string LetterRoot(int index);
// The file "name" in the root folder of a letter ("X:\name" in the old form).
std::string FileOnLetter(int index, const std::string& name);
// Letter indexes of the CD-ROM drives, in alphabetical order.
std::vector<int> CdromLetters();
// Free bytes on the disk of a letter (0 when unknown).
std::uint64_t LetterFreeBytes(int index);

// The kind of file system holding a path (the host's mount table; DWRIGHT_MOUNT_TABLE lets
// tests put a path on a network file system).
dwhost::DriveType PathDriveType(const std::string& path);

// True when the bridge reports a working SCSI manager (status 1 in bits 8-15).
bool ScsiManagerReady();

// The address of the CD-ROM device paired with a CD-ROM letter, in drive identifier form with
// low byte 0xFF: the n-th CD-ROM letter goes with the n-th device of type 5 found by asking
// adapters 0-7 x targets 0-7 at LUN 0. 0 on success, 228 when the letter is no CD-ROM drive or
// has no device, 242 when memory is short.
int CdromAddressOfLetter(int letterIndex, std::uint32_t* address);
// For each CD-ROM letter in order its device address with the low byte replaced by the letter
// index; the rest 0. out holds 26 entries.
void AllCdromAddresses(std::int32_t* out);

}  // namespace dwaudio_common
