// The result texts of dwaudio, drawn into the box and copied into the caller's buffer.
#include <cstdio>

#include "mastering_state.h"

namespace dwaudio {
namespace {

struct CodeText {
  int code;
  const char* text;
};

// Only the CDDA_RECORDING text holds format placeholders. ResultMessage fills them in for that
// code alone and returns the other texts unformatted, so a placeholder added to another entry
// would be shown literally.
constexpr CodeText kTexts[] = {
    {CDDA_NO_RECORD, "Record not found"},
    {CDDA_NO_DATABASE, "DataBase not found"},
    {CDDA_NO_HARD_DISK, "Hard disk not found"},
    {CDDA_CD_DRIVE, "Error in CD drive"},
    {CDDA_CDR_DRIVE, "Error in CD-R drive"},
    {CDDA_NO_AUDIO_TRACK, "Audio track not found"},
    {CDDA_NO_WAV, ".WAV file not found"},
    {CDDA_NO_MIDI, ".MIDI file not found"},
    {CDDA_ASPI, "Error in ASPI Manager"},
    {CDDA_DISK_SPACE, "Disk space not enough"},
    {CDDA_MEMORY, "System memory not enough"},
    {CDDA_BAD_COMMAND, "Invalid command option"},
    {CDDA_BAD_FORMAT, "Invalid file format"},
    {CDDA_MEDIUM, "Error in CD-R medium"},
    {CDDA_RECORDING, "Error during recording [%d:%d]"},
    {CDDA_SERVO, "Servo error"},
    {CDDA_UNDERRUN, "Buffer under run"},
    {CDDA_DRIVE_MEMORY, "System memory not enough"},
    {CDDA_TOO_SHORT, "Audio track too short"},
    {CDDA_SOURCE_DISC, "Error reading source disc"},
    {CDDA_SOURCE_DRIVE, "Error reading source drive"},
    {CDDA_ABORT, "User Abort"},
    {CDDA_NOT_SUPPORTED, "Command not support"},
};

}  // namespace

// The two success texts.
const char* const kReadSuccessText = "WAV File Recording OK";
const char* const kMasterSuccessText = "CDR Track Recording OK";
const char* const kInsertTargetText = "Please insert target CD-R disc";

// Gives an empty string for a code without a text. Sense key 3 with additional code 17 yields
// "Error during recording [3:17]", both in decimal. Both values are single bytes, so the longest
// result is 32 characters, exactly what ReportResult can copy before its terminator.
std::string ResultMessage(int code) {
  const char* text = CDDAResultText(code);
  if (!text) return {};
  if (code != CDDA_RECORDING) return text;
  char formatted[64];
  std::snprintf(formatted, sizeof formatted, text, Lib().lastSenseKey, Lib().lastAsc);
  return formatted;
}

}  // namespace dwaudio

// Returns the table's own string literal, which the caller must not free. For CDDA_RECORDING the
// placeholders are still unfilled.
extern "C" const char* CDDAResultText(int code) {
  for (const auto& entry : dwaudio::kTexts) {
    if (entry.code == code) return entry.text;
  }
  return nullptr;
}
