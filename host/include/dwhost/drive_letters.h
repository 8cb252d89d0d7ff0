// The drive-letter table: the old design names drives by letter, Linux by mount point and
// device. Components that find drives assign letters here; the audio libraries look them up.
// C: stands for the user's home folder unless something else takes it. Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dwhost/export.h"
#include "dwhost/fs.h"

namespace dwhost {

struct DriveLetter {
  char letter = 0;  // 'A'..'Z' (stored upper-case)
  DriveType kind = DriveType::Unknown;
  std::string root;                         // mount point or folder the letter stands for
  std::string device;                       // device node, when the letter is a drive
  int adapter = -1, target = -1, lun = -1;  // SCSI address, when known
};

// Assigns (or replaces) a letter. Letters outside A..Z are ignored.
DWHOST_API void AssignDriveLetter(const DriveLetter& entry);
// Removes one letter (C: then falls back to the home folder).
DWHOST_API void RemoveDriveLetter(char letter);
DWHOST_API std::optional<DriveLetter> LookupDriveLetter(char letter);
// Every letter in use, in alphabetical order, the default C: included.
DWHOST_API std::vector<DriveLetter> AllDriveLetters();
// Forgets every assignment (the default C: remains).
DWHOST_API void ClearDriveLetters();
// The first letter from `from` to 'Z' that is not in use; 0 when none is left.
DWHOST_API char NextFreeLetter(char from = 'D');

}  // namespace dwhost
