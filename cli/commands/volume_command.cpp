// volume: the data track's volume descriptor names and dates, shown and edited with the rules
// of the GUI's "Names" and "Date & Time" pages (upper case, d- or a-characters, widths, dates
// as 8 + 8 digits).
#include <cctype>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/layout_file.h"
#include "app/texts.h"
#include "commands/commands.h"
#include "commands/image_options.h"
#include "dwjobs/volume_fields.h"
#include "dwlayout.h"
#include "terminal/console.h"

namespace dwcli {
namespace {

enum class Charset { D, A };

struct TextField {
  const char* option;
  const char* label;
  // Byte position of the field in the descriptor. It lets one loop set or show all fields without
  // code for each.
  std::size_t offset;
  int width;    // field width in the descriptor
  int maximum;  // what the page accepts (file names: 8 + "." + 3)
  Charset charset;
  bool fileName;  // name.ext with 8 and 3 d-characters
};

// This table drives the options, the editing and the output, and its order is the order in both
// help and output. For the three file names the maximum is 12 while the descriptor field is 37
// wide.
const TextField kTextFields[] = {
    {"--system", "System Name", offsetof(tagIsoVolumeDescriptor, szSystemId), 32, 32, Charset::A,
     false},
    {"--volume", "Volume Name", offsetof(tagIsoVolumeDescriptor, szVolumeId), 32, 32, Charset::D,
     false},
    {"--volume-set", "Volume Set Name", offsetof(tagIsoVolumeDescriptor, szVolumeSetId), 128, 128,
     Charset::D, false},
    {"--publisher", "Publishers' Name", offsetof(tagIsoVolumeDescriptor, szPublisherId), 128, 128,
     Charset::A, false},
    {"--preparer", "Data Preparer's Name", offsetof(tagIsoVolumeDescriptor, szPreparerId), 128, 128,
     Charset::A, false},
    {"--application", "Application Name", offsetof(tagIsoVolumeDescriptor, szApplicationId), 128,
     128, Charset::A, false},
    {"--copyright", "Copyright File Name", offsetof(tagIsoVolumeDescriptor, szCopyrightFile), 37,
     12, Charset::D, true},
    {"--abstract", "Abstract File Name", offsetof(tagIsoVolumeDescriptor, szAbstractFile), 37, 12,
     Charset::D, true},
    {"--bibliographic", "Bibliographic File Name", offsetof(tagIsoVolumeDescriptor, szBiblioFile),
     37, 12, Charset::D, true},
};

struct DateField {
  const char* option;
  const char* label;
  // There is no width beside the offset, as the date functions work on 16 digits for each field.
  std::size_t offset;
};

const DateField kDateFields[] = {
    {"--created", "Creation", offsetof(tagIsoVolumeDescriptor, szCreationDate)},
    {"--modified", "Modification", offsetof(tagIsoVolumeDescriptor, szModificationDate)},
    {"--expires", "Expiry", offsetof(tagIsoVolumeDescriptor, szExpirationDate)},
    {"--effective", "Effective", offsetof(tagIsoVolumeDescriptor, szEffectiveDate)},
};

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can have.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The page's check: the first character outside the set is refused with the page's message.
bool Allowed(const std::string& value, Charset charset) {
  // FirstOutside returns npos when no character lies outside the set, so an empty value is
  // allowed.
  return dwjobs::FirstOutside(
             value, charset == Charset::D ? dwjobs::kDCharacters : dwjobs::kACharacters) ==
         std::string::npos;
}

// Returns 0 when the field was written, else the exit status of the failure. All checks come
// before the write, so a refused value leaves the descriptor as it was.
int SetText(tagIsoVolumeDescriptor& desc, const TextField& field, const std::string& typed) {
  const std::string value = Upper(typed);
  const char* message = field.charset == Charset::D ? text::kDCharsOnly : text::kACharsOnly;
  if (field.fileName) {
    std::string name, ext;
    // Name and extension are checked apart because the dot between them is not a d-character.
    // "readme.txt" arrives here as README.TXT and is split into README and TXT.
    dwjobs::SplitFileId(value, &name, &ext);
    if (!Allowed(name, Charset::D) || !Allowed(ext, Charset::D)) return Failure(message);
    if (name.size() > dwjobs::kFileNameWidth || ext.size() > dwjobs::kFileExtWidth)
      return Failure(std::string(field.label) + ": at most 8 + 3 characters");
    // The length limit is that of the name, but the write is given the full width of the
    // descriptor field.
    dwjobs::WriteVolumeText(reinterpret_cast<char*>(&desc) + field.offset,
                            dwjobs::JoinFileId(name, ext), field.width);
    return 0;
  }
  if (!Allowed(value, field.charset)) return Failure(message);
  // The limit is the page's maximum and not the field width; the two differ only for the file
  // names, which have returned above.
  if (static_cast<int>(value.size()) > field.maximum)
    return Failure(std::string(field.label) + ": at most " + std::to_string(field.maximum) +
                   " characters");
  dwjobs::WriteVolumeText(reinterpret_cast<char*>(&desc) + field.offset, value, field.width);
  return 0;
}

// YYYYMMDD[hhmmsshs]: digits only, completed with zeros to 8 + 8, offset from Greenwich 0.
int SetDate(tagIsoVolumeDescriptor& desc, const DateField& field, const std::string& typed) {
  // An empty value passes this check and the next one, and both halves are then written from empty
  // strings.
  if (dwjobs::FirstOutside(typed, dwjobs::kDigits) != std::string::npos)
    return Failure(text::kDigitsOnly);
  if (typed.size() > 16) return Failure(std::string(field.label) + ": at most 16 digits");
  const std::size_t half = dwjobs::kDateHalf;
  // The guard on the second half is needed because substr throws when its start lies beyond the
  // end. "199912312359" is split into "19991231" and "2359"; "1999" has no second half.
  dwjobs::WriteVolumeDate(reinterpret_cast<char*>(&desc) + field.offset, typed.substr(0, half),
                          typed.size() > half ? typed.substr(half) : std::string());
  return 0;
}

std::string ShowDate(const tagIsoVolumeDescriptor& desc, const DateField& field) {
  const char* at = reinterpret_cast<const char*>(&desc) + field.offset;
  // Exactly 16 characters are copied by count, so the field needs no terminating zero.
  std::string digits(at, 16);
  // Characters that are not digits count as 0, so a field of blanks or zero bytes is shown as not
  // specified and not as a broken date.
  for (char& c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) c = '0';
  if (digits == std::string(16, '0')) return "(not specified)";
  // For example, 1999123123595900 becomes 1999-12-31 23:59:59.00.
  return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2) + " " +
         digits.substr(8, 2) + ":" + digits.substr(10, 2) + ":" + digits.substr(12, 2) + "." +
         digits.substr(14, 2);
}

int RunVolume(Context&, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "FILE.cdx");
  const std::string file = args.operands[0];
  if (int failed = OpenLayoutFile(file)) return failed;
  // The layout has to be open before its tracks can be searched; a negative index means that there
  // is no suitable data track.
  const int track = TreeTrackIndex();
  if (track < 0) return Failure("the layout has no data track built from folders and files", 1);
  // The edits go into this local copy. The engine receives it only after every option has passed,
  // so a refused value returns before anything is saved.
  tagIsoVolumeDescriptor desc{};
  vfsGetVolDesc(track, &desc);

  bool changed = false;
  for (const TextField& field : kTextFields) {
    if (!args.Has(field.option)) continue;
    if (int failed = SetText(desc, field, args.Value(field.option))) return failed;
    changed = true;
  }
  for (const DateField& field : kDateFields) {
    if (!args.Has(field.option)) continue;
    if (int failed = SetDate(desc, field, args.Value(field.option))) return failed;
    changed = true;
  }
  if (args.Has("--rock-ridge")) {
    // This goes straight to the engine and not into desc. An unknown word throws before the call,
    // and so before the file is saved; the option without a value selects rationalised.
    zezSetRockRidge(RockRidgeSetting(args.Value("--rock-ridge")));
    changed = true;
  }
  // Without an editing option the command only shows the fields and leaves the file alone.
  if (changed) {
    vfsSetVolDesc(track, &desc);
    if (int failed = SaveLayoutFile(file)) return failed;
  }
  Console& out = Console::Get();
  // The listing comes from the edited copy, so after a change it shows the new values as they
  // stand in the fields.
  for (const TextField& field : kTextFields) {
    out.Out(
        std::string(field.label) + ": " +
        dwjobs::ReadVolumeText(reinterpret_cast<const char*>(&desc) + field.offset, field.width));
  }
  for (const DateField& field : kDateFields)
    out.Out(std::string(field.label) + ": " + ShowDate(desc, field));
  out.Out("Rock Ridge: " + RockRidgeText(zezGetRockRidge()));
  return kExitOk;
}

}  // namespace

std::vector<CommandInfo> VolumeCommands() {
  // Built from the same tables that RunVolume walks, so a new row becomes an option without a
  // change here.
  std::vector<OptionSpec> options;
  for (const TextField& field : kTextFields)
    options.push_back({field.option, field.fileName ? "NAME.EXT" : "TEXT", field.label});
  for (const DateField& field : kDateFields)
    options.push_back(
        {field.option, "YYYYMMDD[hhmmsshs]", std::string(field.label) + " date and time"});
  options.push_back(kRockRidgeOption);
  return {{"volume",
           "FILE.cdx [--volume NAME] [--publisher TEXT] ... [--created DATE] ... "
           "[--rock-ridge[=real|rationalised|off]]",
           "show or set the data track's volume descriptor names and dates", options, RunVolume,
           "Names are taken in upper case; volume, volume set and file names take only A-Z, 0-9 "
           "and _."}};
}

}  // namespace dwcli
