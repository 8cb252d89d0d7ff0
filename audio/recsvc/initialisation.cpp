// Initialisation, drives and system facts of dwrecsvc: finding recorders and CD-ROM drives,
// selecting the source and the target, free space, recorder identification, SCSI addresses of
// CD-ROM drive letters, version, platform and job identifiers.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "dwhost/platform.h"
#include "dwhost/registry.h"
#include "letter_map.h"
#include "recsvc_state.h"

using dwaudio_common::LetterKind;
using dwhost::DriveType;

namespace dwrecsvc {
namespace {

constexpr const char* kScsiEnumKey = "Enum\\SCSI";
constexpr const char* kRecorderMaker = "KESTROVA";

// The first CD-ROM drive from A: to Z:, or -1.
int FirstCdromLetter() {
  for (int i = 0; i < 26; ++i) {
    if (LetterKind(i) == DriveType::CdRom) return i;
  }
  return -1;
}

// The length is passed to the constructor because a full 16-byte product field has no terminator.
// Trailing spaces go and inner ones stay; a field of spaces alone gives npos and becomes an empty
// string.
std::string TrimmedProduct(const Recorder& r) {
  std::string product(r.product, sizeof r.product);
  const auto end = product.find_last_not_of(' ');
  product.erase(end == std::string::npos ? 0 : end + 1);
  return product;
}

// Finds the letters the system gave the listed recorders from the "Enum\SCSI" device entries.
void FindRecorderLetters() {
  // The key has two levels below it, devices and their instances; an entry lacking a maker,
  // product or letter value is skipped.
  for (const std::string& device : dwhost::RegSubKeys(kScsiEnumKey)) {
    const std::string deviceKey = std::string(kScsiEnumKey) + "\\" + device;
    for (const std::string& instance : dwhost::RegSubKeys(deviceKey)) {
      const std::string key = deviceKey + "\\" + instance;
      auto maker = dwhost::RegGetString(key, "Manufacturer");
      auto product = dwhost::RegGetString(key, "ProductId");
      auto letter = dwhost::RegGetString(key, "CurrentDriveLetterAssignment");
      if (!maker || !product || !letter || letter->empty()) continue;
      if (strcasecmp(maker->c_str(), kRecorderMaker) != 0) continue;
      for (Recorder& r : Lib().recorders) {
        // Passing over recorders that already have a letter lets two units of the same product
        // take the letters of two different entries. Letters found by an earlier call stay until
        // ScanRecorders replaces the list.
        if (r.letter != kUnknownLetter) continue;
        if (strcasecmp(product->c_str(), TrimmedProduct(r).c_str()) != 0) continue;
        // The first character decides, in either case: "f:" gives 'F' and is stored as index 5.
        const char up = static_cast<char>(std::toupper(static_cast<unsigned char>((*letter)[0])));
        if (up >= 'A' && up <= 'Z') r.letter = static_cast<std::uint8_t>(up - 'A');
        break;
      }
    }
  }
}

}  // namespace

}  // namespace dwrecsvc

using namespace dwrecsvc;

extern "C" {

// Tries the recorders first and falls back to a CD-ROM drive letter, which still counts as
// success. The error of the recorder attempt reaches the caller only when there is no such letter
// either. A call in the CdromOnly state runs the whole search again.
int rbInitialize(void) {
  State& s = Lib();
  if (s.state == LibraryState::Ready) return RB_OK;
  int result = RB_OK;
  bool layerOpen = false;
  if (ctrlInit() != CDR_OK) {
    result = RB_WRONG_STATE;
  } else {
    layerOpen = true;
    if (!ScanRecorders() || s.recorders.empty()) {
      result = RB_DRIVE_LAYER;
    } else {
      s.writeSpeed = 2;
      s.source = s.recorders[0].id;
      // With recorders 300 and 301 the source is 300 and the target 301; a single recorder serves
      // as both.
      s.target = s.recorders.size() >= 2 ? s.recorders[1].id : s.recorders[0].id;
      if (ctrlSelDrive(s.target, nullptr) != CDR_OK) result = RB_DRIVE_LAYER;
    }
  }
  if (result == RB_OK) {
    s.state = LibraryState::Ready;
    return RB_OK;
  }
  // A layer opened here and not used is closed again, so that a later initialisation or a
  // mastering job can open it.
  if (layerOpen) ctrlClose();
  // The scan may have filled the list before the target could not be selected. CdromOnly must not
  // keep those recorders, as rbConGetAllCD would leave their letters out.
  s.recorders.clear();
  s.target = kNoTarget;
  const int cdrom = FirstCdromLetter();
  if (cdrom < 0) return result;
  s.source = static_cast<std::uint32_t>(cdrom);
  s.state = LibraryState::CdromOnly;
  return RB_OK;
}

int rbClose(void) {
  State& s = Lib();
  switch (s.state) {
    case LibraryState::Ready:
      s.state = LibraryState::Uninitialised;
      s.tmpl.reset();
      ctrlClose();
      return RB_OK;
    // rbInitialize closed the drive layer, or failed to open it, before entering this state, so
    // there is no ctrlClose here.
    case LibraryState::CdromOnly:
      s.state = LibraryState::Uninitialised;
      return RB_OK;
    case LibraryState::Uninitialised:
      break;
  }
  return RB_WRONG_STATE;
}

// A target of -1 and a speed of 255 stand for "none"; all three outputs are written in every
// state, also when the call fails.
int rbConGetSysSetting(uint32_t* source, int32_t* target, uint8_t* speed) {
  const State& s = Lib();
  switch (s.state) {
    case LibraryState::Ready:
      *source = s.source;
      *target = static_cast<int32_t>(s.target);
      *speed = s.writeSpeed;
      return RB_OK;
    case LibraryState::CdromOnly:
      *source = s.source;
      *target = -1;
      *speed = 255;
      return RB_OK;
    case LibraryState::Uninitialised:
      break;
  }
  *source = 0xFFFFFFFFu;
  *target = -1;
  *speed = 255;
  return RB_WRONG_STATE;
}

// The caller provides 26 bytes. On success the first count entries hold characters such as 'C',
// with no terminator after them; rbConGetAllCD gives indexes instead, 2 for C:.
int rbConGetAllHD(uint8_t* count, char* letters) {
  if (Lib().state == LibraryState::Uninitialised) {
    *count = 255;
    std::memset(letters, 0xFF, 26);
    return RB_WRONG_STATE;
  }
  std::uint8_t n = 0;
  for (int i = 0; i < 26; ++i) {
    if (LetterKind(i) == DriveType::Fixed) letters[n++] = static_cast<char>('A' + i);
  }
  *count = n;
  return RB_OK;
}

int rbConGetAllCD(uint8_t* count, int32_t* letters) {
  State& s = Lib();
  if (s.state == LibraryState::Uninitialised) {
    *count = 255;
    for (int i = 0; i < 26; ++i) letters[i] = 255;
    return RB_WRONG_STATE;
  }
  // The letters must be matched to the recorders before the loop below, which leaves out CD-ROM
  // letters that belong to a recorder.
  FindRecorderLetters();
  std::uint8_t n = 0;
  for (int i = 0; i < 26; ++i) {
    if (LetterKind(i) != DriveType::CdRom) continue;
    const bool recorder = std::any_of(s.recorders.begin(), s.recorders.end(),
                                      [i](const Recorder& r) { return r.letter == i; });
    if (!recorder) letters[n++] = i;
  }
  *count = n;
  return RB_OK;
}

int rbConGetAllCDR(uint8_t* count, int32_t* ids) {
  const State& s = Lib();
  if (s.state != LibraryState::Ready) {
    *count = 255;
    for (int i = 0; i < 26; ++i) ids[i] = 255;
    return RB_WRONG_STATE;
  }
  // The caller's array has 26 entries, as the error path above shows, so further recorders are cut
  // off.
  const std::size_t n = std::min<std::size_t>(s.recorders.size(), 26);
  for (std::size_t i = 0; i < n; ++i) ids[i] = static_cast<int32_t>(s.recorders[i].id);
  *count = static_cast<uint8_t>(n);
  return RB_OK;
}

// Takes either a recorder identifier or a letter index and tells them apart by IsRecorderId.
// Choosing a recorder also moves the drive layer's selection to it, so calls meant for the target
// must select the target again.
int rbConSelSrcDrv(uint32_t drive) {
  State& s = Lib();
  if (s.state == LibraryState::Uninitialised) return RB_WRONG_STATE;
  if (s.state == LibraryState::Ready && IsRecorderId(drive)) {
    if (ctrlSelDrive(drive, nullptr) != CDR_OK) return RB_DRIVE_LAYER;
    s.source = drive;
    return RB_OK;
  }
  // Reached with a recorder identifier only in the CdromOnly state. Testing that first keeps large
  // identifiers away from LetterKind.
  if (IsRecorderId(drive) || LetterKind(static_cast<int>(drive)) != DriveType::CdRom) {
    return RB_CDROM_ERROR;
  }
  s.source = drive;
  return RB_OK;
}

// The new target is stored after the selection succeeded; a refused recorder leaves the old target
// in place.
int rbConSelTarDrv(int32_t recorder) {
  State& s = Lib();
  if (s.state != LibraryState::Ready) return RB_WRONG_STATE;
  if (ctrlSelDrive(static_cast<uint32_t>(recorder), nullptr) != CDR_OK) return RB_DRIVE_LAYER;
  s.target = static_cast<uint32_t>(recorder);
  return RB_OK;
}

int rbConSelCDRSpeed(int speed) {
  State& s = Lib();
  if (s.state != LibraryState::Ready) return RB_WRONG_STATE;
  // cdrSetWrSp names no drive and rbConSelSrcDrv may have selected the source, hence the target is
  // selected first.
  if (ctrlSelDrive(s.target, nullptr) != CDR_OK) return RB_OTHER;
  return rbSetWriteSpeed(speed) == 0 ? RB_OK : RB_OTHER;
}

int rbConGetHDSpLeft(uint8_t letter, uint32_t* kilobytes) {
  *kilobytes = 0;
  if (LetterKind(letter) != DriveType::Fixed) return RB_NOT_FIXED_DISK;
  // Counted in 64 bits: disks hold far more than 4 GiB; the answer saturates at its width.
  const std::uint64_t kb = dwaudio_common::LetterFreeBytes(letter) / 1024u;
  *kilobytes = static_cast<uint32_t>(std::min<std::uint64_t>(kb, 0xFFFFFFFFu));
  return RB_OK;
}

int rbConGetCDRID(int32_t recorder, char* product) {
  if (Lib().state != LibraryState::Ready) return RB_OK;
  if (ctrlSelDrive(static_cast<uint32_t>(recorder), nullptr) != CDR_OK) return RB_DRIVE_LAYER;
  _cdrUnitInfo_t info;
  if (cdrGetUnitInfo(&info) != CDR_OK) return RB_DRIVE_LAYER;
  std::size_t n = 0;
  // Copying ends at the first space, not at the trailing ones: "CDX 40" would give "CDX". The
  // caller's buffer needs one byte more than strProductId for the terminator.
  while (n < sizeof info.strProductId && info.strProductId[n] != ' ' &&
         info.strProductId[n] != '\0') {
    product[n] = info.strProductId[n];
    ++n;
  }
  product[n] = '\0';
  return RB_OK;
}

// Depends on the SCSI manager and not on the library state, so it works before rbInitialize. The
// address is written on success only.
int rbGetDrvID(int letter, int32_t* address) {
  if (!dwaudio_common::ScsiManagerReady()) return RB_WRONG_STATE;
  std::uint32_t id = 0;
  const int result = dwaudio_common::CdromAddressOfLetter(letter, &id);
  if (result == 0) *address = static_cast<int32_t>(id);
  return result;
}

int rbGetAllDrvID(int32_t* addresses) {
  if (!dwaudio_common::ScsiManagerReady()) return RB_WRONG_STATE;
  dwaudio_common::AllCdromAddresses(addresses);
  return RB_OK;
}

int rbGetVersion(int32_t* version) {
  *version = 3;
  return RB_OK;
}

int rbGetPlatformId(int32_t* platform) {
  State& s = Lib();
  if (!s.platformKnown) {
    const int kind = dwhost::PlatformKind();
    if (kind < 0 || kind > 2) {
      *platform = -1;
      return RB_OTHER;
    }
    // A kind is remembered once it proved to be 0, 1 or 2; after a failure the next call asks
    // again.
    s.platform = kind;
    s.platformKnown = true;
  }
  *platform = s.platform;
  return RB_OK;
}

int rbGenerateID(int32_t* id) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  const std::uint32_t seconds = static_cast<std::uint32_t>(ms / 1000);
  const std::uint32_t millis = static_cast<std::uint32_t>(ms % 1000);
  // Unsigned arithmetic wraps modulo 2^32, so the sum is well defined although the milliseconds
  // since the epoch exceed 32 bits. The identifier can come out negative.
  const std::uint32_t value = static_cast<std::uint32_t>(std::rand()) + seconds * 1000u + millis;
  *id = static_cast<int32_t>(value);
  return RB_OK;
}

}  // extern "C"
