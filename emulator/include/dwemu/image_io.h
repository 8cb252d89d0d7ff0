// Disc images of an emulated medium: export for outside tools and import of pressed media.
//
// Export writes
//  - a raw image: one file of 2352-byte sectors (sync, header, subheaders, EDC and parity made
//    from the stored user data) from the first track's start to the end of the last track, with
//    a cue sheet and/or a cdrdao table-of-contents file that describe it; single-session discs
//    only, since neither describes a second session's lead-in and addresses;
//  - a user-data image: 2048 bytes per block at offset LBA x 2048 for every data block of every
//    session, holes left zero, which ISO 9660 readers open at any session's start.
// Import presses a medium from a cue sheet with its files, or from an ISO 9660 image and WAV
// files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dwemu/export.h"
#include "dwemu/medium.h"

namespace dwemu {

struct RawImagePaths {
  std::string bin;  // the sector file; required
  std::string cue;  // cue sheet to write beside it, or empty
  std::string toc;  // cdrdao table of contents to write beside it, or empty
};

// Writes the raw image and the description files named in paths. The description files name the
// sector file by its bare name when it lies in the same folder, else by its full path. Fails
// (with a reason in *error) for a blank or multisession medium or a file that cannot be written.
DWEMU_API bool ExportRawImage(const Medium& medium, const RawImagePaths& paths,
                              std::string* error = nullptr);

// Writes the user-data image of every data track of every session. Mode 1 blocks give their
// 2048 bytes, Mode 2 Form 1 blocks the 2048 bytes after the subheader, and formless Mode 2 blocks
// the same bytes (the layout CD-ROM XA data has inside them); Form 2 and audio blocks, pre-gaps,
// run-outs, lead-ins and lead-outs stay holes of zero bytes.
DWEMU_API bool ExportUserDataImage(const Medium& medium, const std::string& path,
                                   std::string* error = nullptr);

// Presses a medium in mediumDir from a cue sheet. Supported: FILE of type BINARY, MOTOROLA
// (big-endian audio) or WAVE; TRACK modes AUDIO, MODE1/2048, MODE1/2352, MODE2/2336 and
// MODE2/2352; INDEX 00 and 01 (higher indices are accepted and not kept); PREGAP and POSTGAP;
// FLAGS (DCP, PRE, 4CH); ISRC; CATALOG; comments and CD-TEXT lines are skipped. A Mode 2 track
// whose sectors are all Form 1 (or all Form 2) is kept in that form; a mixed one as formless
// Mode 2, which keeps every byte. FILE names are taken relative to the cue sheet's folder.
DWEMU_API std::unique_ptr<Medium> ImportCueImage(const std::string& cuePath,
                                                 const std::string& mediumDir,
                                                 std::string* error = nullptr);

struct PressLayout {
  // Blocks of silence (index 0) before every audio track after the first track; the first
  // track's pre-gap is always the 150 blocks before block 0.
  std::uint32_t gapBlocks = 150;
};

// Presses a medium from an ISO 9660 image (track 1, Mode 1; empty path for an audio CD) and WAV
// files (one audio track each, from the WAV data chunk; 16-bit stereo 44.1 kHz PCM only; a last
// partial block is filled with silence).
DWEMU_API std::unique_ptr<Medium> ImportIsoAndWav(const std::string& isoPath,
                                                  const std::vector<std::string>& wavPaths,
                                                  const std::string& mediumDir,
                                                  const PressLayout& layout = PressLayout(),
                                                  std::string* error = nullptr);

}  // namespace dwemu
