// The medium model of the emulator: a CD kept in a folder on disk.
//
// A medium folder holds one metadata file ("medium.txt", replaced atomically by writing a
// temporary file and renaming it) and one data file per track ("trackNN.dat") with the user data
// of that track in the track's block size (2048, 2056, 2332, 2336 or 2352 bytes a block), in
// address order. The length of a track that is still open is taken from its data file (whole
// blocks only), so a process killed while recording leaves at worst an unclosed track whose
// blocks are the ones that reached the file, as a real CD-R would.
//
// Addresses are logical block addresses: block 0 is 00:02:00 in MSF, the pre-gap of the first
// track starts at -150. The capacity of a disc counts blocks from -150 to its lead-out limit, so a
// 74-minute disc (333000 blocks) has its last possible lead-out start at 332850.
//
// The records here are plain data so that the image exporter and importer can read and produce
// them without knowing the device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dwemu/export.h"

namespace dwemu {

// Track mode numbers, the same numbers the drive API uses for its read and write parameters.
enum class TrackMode : std::uint8_t {
  Mode2 = 0,       // Mode 2 formless, 2336-byte blocks
  Mode1 = 1,       // Mode 1, 2048-byte blocks
  Mode2Form1 = 2,  // Mode 2 Form 1, 2056 bytes: 8-byte subheader + 2048
  Mode2Form2 = 3,  // Mode 2 Form 2, 2332 bytes: 8-byte subheader + 2324
  Audio = 4,       // CD-DA, 2352 bytes of 16-bit stereo samples
};

// The block size a track of the given mode keeps in its data file.
DWEMU_API std::uint32_t UserBlockSize(TrackMode mode);

// Orange Book positions used by a recording.
inline constexpr std::int32_t kPregapBlocks = 150;         // pre-gap before a track-at-once track
inline constexpr std::int32_t kRunOutBlocks = 2;           // run-out after a track-at-once track
inline constexpr std::int32_t kFirstLeadOutBlocks = 6750;  // lead-out of the first session
inline constexpr std::int32_t kNextLeadOutBlocks = 2250;   // lead-out of every later session
inline constexpr std::int32_t kLeadInBlocks = 4500;        // lead-in of every later session
inline constexpr std::int32_t kFirstPregapLba = -150;      // pre-gap of track 1 on any disc

// Capacities of blank discs in blocks counted from -150 (75 blocks a second).
inline constexpr std::uint32_t kCapacity63Min = 63u * 60u * 75u;  // 283500
inline constexpr std::uint32_t kCapacity74Min = 74u * 60u * 75u;  // 333000
inline constexpr std::uint32_t kCapacity80Min = 80u * 60u * 75u;  // 360000
// 80 mm discs were sold as 21 and 24 minutes; the emulator's "80 mm" disc is the 24-minute kind.
inline constexpr std::uint32_t kCapacity80mm = 24u * 60u * 75u;  // 108000

struct DWEMU_API TrackRecord {
  int number = 0;   // 1..99
  int session = 0;  // 1-based session that holds the track
  TrackMode mode = TrackMode::Mode1;
  std::uint32_t blockSize = 2048;     // bytes a block in the data file (UserBlockSize(mode))
  std::int32_t pregapStart = 0;       // first block of the pre-gap (index 0)
  std::int32_t start = 0;             // first block of the track proper (index 1)
  std::int32_t dataStart = 0;         // first block held in the data file: start, or pregapStart
                                      // when the pre-gap was recorded with content (disc-at-once,
                                      // pressed media); blocks before it read as zeros
  std::uint32_t length = 0;           // blocks from start on (written so far while open)
  std::uint32_t runOut = 0;           // blocks after the data that hold no user data (2 for TAO)
  std::uint32_t reserved = 0;         // blocks reserved for the track (0: not reserved)
  bool closed = false;                // false while the track is being written
  bool copyPermitted = false;         // control bit 1
  bool preEmphasis = false;           // control bit 0 (audio only)
  bool fourChannel = false;           // control bit 3 (audio only)
  bool incremental = false;           // data recorded incrementally (control bit 0 of data)
  std::string isrc;                   // 12 characters or empty
  std::vector<std::int32_t> indexes;  // starts of index 2, 3, ... (disc-at-once), in order

  // Control nibble of the Q sub-channel for this track.
  std::uint8_t Control() const;
  // First block after the track, run-out included.
  std::int32_t End() const { return start + static_cast<std::int32_t>(length + runOut); }
  bool IsAudio() const { return mode == TrackMode::Audio; }
};

struct SessionRecord {
  int number = 0;      // 1-based
  int firstTrack = 0;  // 0 while the session holds no track yet
  int lastTrack = 0;
  std::int32_t leadInStart = 0;     // first block of the lead-in of sessions 2 on (unused for 1)
  bool closed = false;              // lead-in and lead-out written
  std::int32_t leadOutStart = 0;    // valid once closed
  std::uint32_t leadOutLength = 0;  // 6750 for the first session, 2250 for later ones
  std::uint8_t discType = 0x00;     // TOC A0 PSEC: 0x00 CD-DA/CD-ROM, 0x10 CD-I, 0x20 CD-ROM XA
};

// One entry of the program memory area: a track as the recorder noted it before the session
// was closed.
struct PmaRecord {
  int track = 0;
  std::uint8_t control = 0;
  std::int32_t start = 0;
  std::int32_t end = 0;  // first block after the track's user data (start + length)
};

enum class MediumKind {
  Recordable,  // a CD-R: blank, partly written or closed
  Pressed,     // a pressed CD (CD-ROM, audio or mixed): no track information, not writable
};

enum class DiscSize { Mm120, Mm80 };

struct DWEMU_API MediumInfo {
  MediumKind kind = MediumKind::Recordable;
  DiscSize size = DiscSize::Mm120;
  std::uint32_t capacityBlocks = kCapacity74Min;  // from -150 to the lead-out limit
  std::vector<SessionRecord> sessions;
  std::vector<TrackRecord> tracks;  // in track number order
  std::vector<PmaRecord> pma;       // tracks noted in the PMA
  bool finalized = false;           // closed disc: no further session
  bool rewritable = false;          // a CD-RW: it can be blanked
  std::string catalog;              // media catalog number (13 digits) or empty
  std::string label;                // free text for inspection tools

  // The lead-out limit as a block address (capacityBlocks - 150).
  std::int32_t LeadOutLimit() const {
    return static_cast<std::int32_t>(capacityBlocks) + kFirstPregapLba;
  }
  bool IsBlank() const { return tracks.empty(); }
  const TrackRecord* FindTrack(int number) const;
  // The track whose pre-gap, data or run-out holds lba, or nullptr.
  const TrackRecord* TrackAt(std::int32_t lba) const;
  // True when lba lies in the lead-out of a closed session that ends with an audio track: drives
  // deliver it as silence.
  bool InAudioLeadOut(std::int32_t lba) const;
};

// Delivers block `index` (0-based from track.dataStart) of a track in the track's block size.
using BlockSource =
    std::function<bool(const TrackRecord& track, std::uint32_t index, std::uint8_t* out)>;

class FileHandle;

class DWEMU_API Medium {
 public:
  ~Medium();
  Medium(const Medium&) = delete;
  Medium& operator=(const Medium&) = delete;

  // Opens the medium kept in dir. Returns nullptr (and a reason in *error) when the folder holds
  // no readable medium.
  static std::unique_ptr<Medium> Open(const std::string& dir, std::string* error = nullptr);
  // Makes a blank CD-R of capacityBlocks in dir (created when absent; an existing medium there is
  // replaced).
  static std::unique_ptr<Medium> CreateBlank(const std::string& dir, std::uint32_t capacityBlocks,
                                             DiscSize size = DiscSize::Mm120,
                                             std::string* error = nullptr, bool rewritable = false);
  // Presses a medium: info gives sessions and tracks (all closed); source delivers every block of
  // every track from dataStart to start + length. kind is normally Pressed; a Recordable info
  // makes a written CD-R with the same content.
  static std::unique_ptr<Medium> CreatePressed(const std::string& dir, const MediumInfo& info,
                                               const BlockSource& source,
                                               std::string* error = nullptr);

  const std::string& Dir() const { return dir_; }
  const MediumInfo& Info() const { return info_; }
  std::uint64_t WrittenBlocks() const;  // user blocks held in all data files

  // Reads the stored user data of the block at lba (size must be the track's block size).
  // Blocks of a pre-gap that holds no data read as zeros. False for a block that holds no data:
  // outside every track, in a run-out or past the written end.
  bool ReadUserBlock(std::int32_t lba, std::uint8_t* out, std::size_t size) const;
  // Reads up to count consecutive blocks from lba on that ReadUserBlock would deliver, all from
  // the track that holds lba, the stored ones in one read of its data file. Returns how many
  // blocks were read: fewer at the end of what the track holds, 0 where ReadUserBlock fails.
  std::uint32_t ReadUserBlocks(std::int32_t lba, std::uint32_t count, std::uint8_t* out,
                               std::size_t size) const;

  // ---- recording (Recordable media only) ----
  // The address where the next track's pre-gap starts (-150 on a blank disc), or the next block
  // of the open track; also after a closed session: lead-out + lead-in of the next session.
  std::int32_t NextWritableAddress() const;
  // Blocks from NextWritableAddress() to the lead-out limit (0 when the disc is closed).
  std::uint32_t RemainingBlocks() const;
  bool Appendable() const;  // another track or session can be written
  bool HasOpenTrack() const;
  const TrackRecord* OpenTrack() const;
  int NextTrackNumber() const;  // number the next track would get

  // Opens a new track in the open session (a new session is opened when the last one is closed).
  // track.number, session, pregapStart, start and dataStart are filled in here from the Orange
  // Book positions unless keepPositions is set (disc-at-once places tracks itself).
  bool BeginTrack(TrackRecord track, bool keepPositions = false, std::string* error = nullptr);
  // Appends count blocks in the open track's block size to its data file.
  bool AppendBlocks(const std::uint8_t* data, std::size_t count, std::string* error = nullptr);
  // Closes the open track (runOut blocks follow it) and notes it in the PMA.
  bool CloseTrack(std::uint32_t runOut, std::string* error = nullptr);
  // Closes the open session: writes its lead-in and lead-out; finalize closes the disc.
  bool CloseSession(bool finalize, std::uint8_t discType, std::string* error = nullptr);
  // Marks the disc closed without a new session (E3 close disc on a closed last session).
  bool Finalize(std::string* error = nullptr);
  // Sets the catalog number or free label and saves the metadata.
  bool SetCatalog(const std::string& catalog, std::string* error = nullptr);
  // Sets the index points from 2 on of the open track and saves the metadata.
  bool SetIndexes(const std::vector<std::int32_t>& indexes, std::string* error = nullptr);

  // ---- CD-RW ----
  // Erases a CD-RW: everything (whole is true, or the disc holds one session), or only its last
  // session. A simulated medium erases nothing.
  bool Blank(bool whole, std::string* error = nullptr);
  // Erases the last track of a CD-RW while its session is still open.
  bool BlankLastTrack(std::string* error = nullptr);

  // ---- CD-TEXT of the lead-in ----
  // The 18-byte packs recorded in the lead-in ("cdtext.bin"), empty when there are none.
  std::vector<std::uint8_t> LeadInText() const;
  bool SetLeadInText(const std::vector<std::uint8_t>& packs, std::string* error = nullptr);

  // ---- test recording ----
  // While simulating, every recording step changes only the state in memory (Info() shows it)
  // and nothing reaches the folder; reads still see the real medium. EndSimulation drops the
  // simulated state.
  void BeginSimulation();
  void EndSimulation();
  bool Simulating() const { return simulating_; }

 private:
  explicit Medium(std::string dir);
  bool Load(std::string* error);
  bool Save(std::string* error) const;
  std::string TrackFile(int number) const;

  FileHandle* FileFor(std::size_t trackIndex, bool forWriting) const;
  void CloseFiles();

  std::string dir_;
  MediumInfo info_;
  std::vector<std::uint64_t> fileBlocks_;  // blocks held in each track's data file
  bool simulating_ = false;
  MediumInfo realInfo_;  // the medium as it is while simulating
  std::vector<std::uint64_t> realFileBlocks_;
  // Open data files by track number (null: closed).
  mutable std::vector<std::unique_ptr<FileHandle>> files_;
};

}  // namespace dwemu
