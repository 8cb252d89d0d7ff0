// virtual ...: emulated drives and their media, for machines without a recorder. A drive folder
// holds the drive's state and its discs; "virtual create" makes one with a fresh blank disc,
// and "--virtual DIR" points every other command at it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/drive_session.h"
#include "app/layout_file.h"
#include "commands/commands.h"
#include "dwbridge/hosting.h"
#include "dwemu/image_io.h"
#include "dwemu/media.h"
#include "dwemu/medium.h"
#include "output/json_documents.h"
#include "terminal/console.h"

namespace dwcli {
namespace {

namespace fs = std::filesystem;

bool IsMediumFolder(const std::string& dir) { return fs::exists(dir + "/medium.txt"); }

// The medium a folder names: the folder itself when it is a medium, else the medium in the
// drive whose folder it is.
bool ResolveMedium(const std::string& dir, std::string* medium, std::string* error) {
  // The medium test comes first, so a folder with medium.txt is taken as it is and drive.txt is
  // not looked for.
  if (IsMediumFolder(dir)) {
    *medium = dir;
    return true;
  }
  dwemu::DriveStatus status;
  // GetDriveStatus is asked only when drive.txt exists. If the file is absent, error is still
  // empty, provided the caller passed it empty, and the general message is filled in; a text set
  // by GetDriveStatus is kept.
  if (!fs::exists(dir + "/drive.txt") || !dwemu::GetDriveStatus(dir, &status, error)) {
    if (error->empty()) *error = dir + " is neither a medium nor a drive folder";
    return false;
  }
  // An empty drive is a failure here, because the callers need a folder to open.
  if (!status.hasMedium) {
    *error = "the drive holds no medium";
    return false;
  }
  *medium = status.mediumDir;
  return true;
}

int RunCreate(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "DIR");
  const std::string dir = AbsolutePath(args.operands[0]);
  // The two sizes exclude each other; with neither, the capacity stays at the 74-minute value set
  // below.
  if (args.Has("--minutes") && args.Has("--blocks")) throw UsageError("give --minutes or --blocks");
  std::uint32_t capacity = dwemu::kCapacity74Min;
  if (args.Has("--minutes")) {
    // The bounds 1 to 99 are wider than the three sizes on offer: 70 lies within them but reaches
    // the last else and is refused with the list of valid values.
    const long minutes = args.Number("--minutes", 74, 1, 99);
    if (minutes == 63)
      capacity = dwemu::kCapacity63Min;
    else if (minutes == 74)
      capacity = dwemu::kCapacity74Min;
    else if (minutes == 80)
      capacity = dwemu::kCapacity80Min;
    else
      throw UsageError("--minutes takes 63, 74 or 80");
  } else if (args.Has("--blocks")) {
    // Block counts between 1000 and 450000 are taken as they are, without rounding to one of the
    // three disc sizes.
    capacity = static_cast<std::uint32_t>(args.Number("--blocks", 333000, 1000, 450000));
  }
  const std::string model = args.Has("--model") ? args.Value("--model") : "1";
  if (model != "1" && model != "mmc") throw UsageError("--model takes 1 or mmc");
  const std::string mediumType = args.Has("--medium") ? args.Value("--medium") : "cd-r";
  if (mediumType != "cd-r" && mediumType != "cd-rw")
    throw UsageError("--medium takes cd-r or cd-rw");
  // Both values are valid on their own by now; this refuses the one pair that does not go
  // together. As the default model is 1, --medium cd-rw alone also ends here.
  if (mediumType == "cd-rw" && model != "mmc") throw UsageError("--medium cd-rw needs --model mmc");
  // With an error_code the filesystem calls below report trouble in ec and do not throw. The drive
  // and medium steps after them report through error.
  std::error_code ec;
  // A drive or a medium already there would lose its disc to the new blank one.
  if (!context.global.force && (HoldsEmulatedDrive(dir) || fs::exists(dir + "/disc", ec)))
    return Failure(dir +
                   ": already holds an emulated drive or medium (run again with --force to "
                   "replace its disc by a blank one)");
  fs::create_directories(dir, ec);
  std::string error;
  // The first opening of a drive folder sets up its state; then a fresh blank disc goes in.
  const auto driveModel = model == "mmc" ? dwemu::DriveModel::Mmc : dwemu::DriveModel::Model1;
  // This check applies with --force too: force allows the disc to be replaced, not the model of an
  // existing drive folder to be changed. It must precede CreateDriveFolder, after which drive.txt
  // would no longer tell an old folder from a new one.
  if (fs::exists(dir + "/drive.txt") && dwemu::DriveFolderModel(dir) != driveModel)
    return Failure(dir + ": the drive folder was made for another model");
  if (!dwemu::CreateDriveFolder(dir, driveModel, &error)) return Failure(dir + ": " + error);
  // The same subfolder is tested by the --force check above and tried by RunInsert, so the three
  // places must agree on its name.
  const std::string disc = dir + "/disc";
  if (!dwemu::CreateBlankMedium(disc, capacity, mediumType == "cd-rw", &error))
    return Failure(disc + ": " + error);
  // The insertion comes last because it needs both the drive folder and the finished medium. Each
  // step returns at its first failure, so the success line below is printed only for a drive that
  // holds its disc.
  if (!dwemu::InsertMediumInto(dir, disc, &error)) return Failure(dir + ": " + error);
  Console::Get().Out(dir + ": emulated " + std::string(model == "mmc" ? "MMC writer" : "recorder") +
                     " with a blank " + (mediumType == "cd-rw" ? "CD-RW" : "disc") + " of " +
                     std::to_string(capacity) + " blocks");
  return kExitOk;
}

// The live emulated device of --virtual DIR or of the configured recorder.
std::shared_ptr<dwemu::Device> LiveDevice(Context& context, DriveSession& drive,
                                          std::string* error) {
  std::string message;
  // Scan returns 0 for success; any other value is put into the message as the code.
  if (std::uint32_t result = drive.Scan(context.global, &message)) {
    *error = message + " (code " + std::to_string(result) + ")";
    return nullptr;
  }
  // The first recorder is the default, and the loop replaces it when the global --drive option
  // names another one by its id. front() is reached only after a Scan that succeeded.
  const _cdrDriveEntry_t* chosen = &drive.Recorders().front();
  for (const _cdrDriveEntry_t& entry : drive.Recorders())
    if (context.global.drive && entry.dwDriveId == context.global.drive->Id()) chosen = &entry;
  // The three address numbers sit in the upper three bytes of the id, and the lowest byte is not
  // used here. For example, 0x01020300 gives 1, 2 and 3.
  auto device = dwbridge::DeviceAt(chosen->dwDriveId >> 24 & 0xFF, chosen->dwDriveId >> 16 & 0xFF,
                                   chosen->dwDriveId >> 8 & 0xFF);
  // A null device means that no emulated drive answers at this address, as with a real recorder.
  if (!device) *error = "the recorder is not an emulated drive";
  return device;
}

int RunInsert(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "the medium folder");
  // The session is declared before the device, so the device pointer is released first when the
  // function returns. The other live commands keep the same order.
  DriveSession drive;
  std::string error;
  auto device = LiveDevice(context, drive, &error);
  if (!device) return Failure(error);
  std::string medium = AbsolutePath(args.operands[0]);
  // A drive folder made by "virtual create" is accepted in place of its disc: if DIR has no
  // medium.txt but DIR/disc has one, DIR/disc is inserted. A folder that is itself a medium is
  // never redirected. When neither has the file, the path goes on unchanged and InsertMedium
  // decides.
  if (!IsMediumFolder(medium) && IsMediumFolder(medium + "/disc")) medium += "/disc";
  if (!dwemu::InsertMedium(*device, medium, &error)) return Failure(error);
  Console::Get().Out("inserted " + medium);
  return kExitOk;
}

int RunLoad(Context& context, const ParsedArgs& args) {
  // With a minimum of 0 the "missing" message cannot occur, so the word "nothing" is never
  // printed; a surplus operand is still refused.
  NeedOperands(args, 0, 0, "nothing");
  DriveSession drive;
  std::string error;
  auto device = LiveDevice(context, drive, &error);
  if (!device) return Failure(error);
  if (!dwemu::LoadMedium(*device, &error)) return Failure(error);
  return kExitOk;
}

int RunEject(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 0, 0, "nothing");
  DriveSession drive;
  std::string error;
  auto device = LiveDevice(context, drive, &error);
  if (!device) return Failure(error);
  // Force counts whether it was parsed as this command's own option or taken earlier as the global
  // one.
  const bool force = args.Has("--force") || context.global.force;
  if (!dwemu::EjectMedium(*device, force, &error)) return Failure(error);
  return kExitOk;
}

int RunStatus(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 0, 0, "nothing");
  DriveSession drive;
  std::string error;
  auto device = LiveDevice(context, drive, &error);
  if (!device) return Failure(error);
  // This asks the live device, unlike ResolveMedium and RunPress, which ask by folder.
  const dwemu::DriveStatus status = dwemu::GetDriveStatus(*device);
  if (args.Has("--json")) {
    Json document = JsonDocument("virtual status");
    dwemu::MediumInfo info;
    std::uint64_t written = 0;
    // The medium is inspected only if there is one. When there is none or the inspection fails,
    // AddDriveStatus gets a null info pointer, and the document is still printed with the drive's
    // state.
    const bool inspected =
        status.hasMedium && dwemu::InspectMedium(status.mediumDir, &info, &written, &error);
    AddDriveStatus(document, status, inspected ? &info : nullptr, written);
    PrintJson(document);
    return kExitOk;
  }
  Console& out = Console::Get();
  out.Out(std::string("tray: ") + (status.trayOpen ? "open" : "closed") +
          (status.removalPrevented ? ", removal prevented" : ""));
  // An empty drive is a normal answer here, so the command ends with success.
  if (!status.hasMedium) {
    out.Out("medium: none");
    return kExitOk;
  }
  out.Out("medium: " + status.mediumDir);
  dwemu::MediumInfo info;
  std::uint64_t written = 0;
  if (dwemu::InspectMedium(status.mediumDir, &info, &written, &error)) {
    std::string report = dwemu::DescribeMedium(info, written);
    // One trailing newline is taken off so that the report matches the other texts given to Out,
    // which carry none. The test for an empty report has to come first, as back() needs a
    // character.
    if (!report.empty() && report.back() == '\n') report.pop_back();
    out.Out(report);
  }
  return kExitOk;
}

int RunExport(Context&, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "DIR");
  // Each Has adds 0 or 1, so the sum is the number of outputs asked for. Several may be given
  // together, and one run then writes them all.
  const int outputs = args.Has("--cue") + args.Has("--toc") + args.Has("--user-data");
  if (outputs == 0) throw UsageError("give --cue OUT.cue, --toc OUT.toc or --user-data OUT.img");
  std::string mediumDir, error;
  // DIR may be a medium or a drive folder; from here on only the resolved medium folder is used.
  if (!ResolveMedium(AbsolutePath(args.operands[0]), &mediumDir, &error)) return Failure(error);
  auto medium = dwemu::Medium::Open(mediumDir, &error);
  if (!medium) return Failure(mediumDir + ": " + error);
  if (args.Has("--user-data")) {
    const std::string out = AbsolutePath(args.Value("--user-data"));
    if (!dwemu::ExportUserDataImage(*medium, out, &error)) return Failure(error);
    Console::Get().Out("user-data image " + out);
  }
  if (args.Has("--cue") || args.Has("--toc")) {
    dwemu::RawImagePaths paths;
    // The raw image is written once, even for both sheets, and takes its name from the cue sheet
    // if there is one. With --cue out/a.cue --toc b.toc the data goes to out/a.bin.
    const std::string base =
        AbsolutePath(args.Has("--cue") ? args.Value("--cue") : args.Value("--toc"));
    paths.bin = fs::path(base).replace_extension(".bin").string();
    // A path that is not asked for stays empty in paths, and a single ExportRawImage call handles
    // the image and its sheets.
    if (args.Has("--cue")) paths.cue = AbsolutePath(args.Value("--cue"));
    if (args.Has("--toc")) paths.toc = AbsolutePath(args.Value("--toc"));
    if (!dwemu::ExportRawImage(*medium, paths, &error)) return Failure(error);
    Console::Get().Out("raw image " + paths.bin);
  }
  return kExitOk;
}

int RunPress(Context&, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "DIR");
  // The two Has values are equal when both or neither of --cue and --iso are given. Both are
  // refused; neither is accepted only if --wav is there, which makes an audio disc without an ISO
  // image. Either one alone passes.
  if (args.Has("--cue") == args.Has("--iso") && !(args.Has("--wav") && !args.Has("--cue")))
    throw UsageError("give --cue IN.cue, or --iso IN.iso and/or --wav A.wav ...");
  const std::string dir = AbsolutePath(args.operands[0]);
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::string error;
  // A drive folder gets the pressed disc put into it.
  dwemu::DriveStatus status;
  // Only the success of this call counts; the status it fills in is not read afterwards. The
  // folder was created above so that the path exists by now.
  if (!dwemu::GetDriveStatus(dir, &status, &error)) return Failure(dir + ": " + error);
  const std::string medium = dir + "/pressed";
  // Clears what an earlier press left, so that the import does not meet old files. If there is
  // nothing to remove, this is not an error.
  fs::remove_all(medium, ec);
  std::unique_ptr<dwemu::Medium> pressed;
  if (args.Has("--cue")) {
    pressed = dwemu::ImportCueImage(AbsolutePath(args.Value("--cue")), medium, &error);
  } else {
    std::vector<std::string> wavs;
    // The paths are made absolute one by one and keep the order in which Values returns them.
    for (const std::string& wav : args.Values("--wav")) wavs.push_back(AbsolutePath(wav));
    pressed = dwemu::ImportIsoAndWav(
        args.Has("--iso") ? AbsolutePath(args.Value("--iso")) : std::string(), wavs, medium,
        dwemu::PressLayout(), &error);
  }
  if (!pressed) return Failure(error);
  // The Medium object is given up before the drive receives the same folder, so this function no
  // longer holds it during the insertion.
  pressed.reset();
  if (!dwemu::InsertMediumInto(dir, medium, &error)) return Failure(error);
  Console::Get().Out(dir + ": pressed disc inserted");
  return kExitOk;
}

}  // namespace

std::vector<CommandInfo> VirtualCommands() {
  // Shared by the four commands that go through LiveDevice. The other commands take their folder
  // as an operand.
  const char* liveNote =
      "Acts on the recorder of --virtual DIR, or on the configured emulated recorder.";
  // The entries are filled by position: name, synopsis, summary, options, handler and details. A
  // handler finds its options by the names listed here, so a renamed option must be changed in
  // both places.
  return {
      {"virtual create",
       "DIR [--model 1|mmc] [--medium cd-r|cd-rw] [--minutes 63|74|80 | --blocks N]",
       "make an emulated recorder in DIR holding a fresh blank CD-R",
       {{"--minutes", "N", "disc size: 63, 74 (default) or 80 minutes"},
        {"--blocks", "N", "disc size in blocks"},
        {"--model", "NAME", "command set: 1 (model 1, default) or mmc (an MMC CD-R/RW writer)"},
        {"--medium", "KIND", "cd-r (default) or cd-rw (MMC writer only)"}},
       RunCreate,
       "Use the drive with --virtual DIR."},
      {"virtual insert",
       "MEDIUM-DIR",
       "put the medium kept in MEDIUM-DIR into the drive and close the tray",
       {},
       RunInsert,
       liveNote},
      {"virtual load", "", "close the tray", {}, RunLoad, liveNote},
      {"virtual eject",
       "[--force]",
       "open the tray",
       {{"--force", "", "open it even while removal is prevented"}},
       RunEject,
       liveNote},
      {"virtual status",
       "[--json]",
       "the tray, the medium and what is recorded on it",
       {kJsonOption},
       RunStatus,
       liveNote},
      {"virtual export",
       "DIR (--cue OUT.cue | --toc OUT.toc | --user-data OUT.img)",
       "export the medium of a drive or medium folder as a disc image for outside tools",
       {{"--cue", "OUT.cue", "raw image (OUT.bin) with a cue sheet; single-session discs"},
        {"--toc", "OUT.toc", "raw image (OUT.bin) with a cdrdao table of contents"},
        {"--user-data", "OUT.img",
         "2048 bytes per block at LBA x 2048, every session (ISO readers open it)"}},
       RunExport,
       ""},
      {"virtual press",
       "DIR (--cue IN.cue | --iso IN.iso [--wav A.wav ...])",
       "press a read-only disc from images and put it into the drive folder DIR",
       {{"--cue", "IN.cue", "a cue sheet with its files"},
        {"--iso", "IN.iso", "an ISO 9660 image as track 1"},
        {"--wav", "A.wav", "an audio track (repeatable)", true}},
       RunPress,
       ""},
      VirtualRunCommand(),
  };
}

}  // namespace dwcli
