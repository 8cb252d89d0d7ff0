// Adding sources to the layout under the front ends' rules: files and whole folder trees into a
// folder of the data track (the 240-character path rule, the name check and conversion with the
// engine's dialogs, the free space counted down file by file, stopping at the first file that
// no longer fits), and image or WAV files as tracks with a new track's defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dwjobs/export.h"
#include "dwjobs/folder_walk.h"
#include "dwlayout.h"

namespace dwjobs {

// What a front end shows while a drop runs.
class DWJOBS_API DropView {
 public:
  virtual ~DropView();
  // A folder is being added ("Adding directory %1 ...").
  virtual void FolderStarted(const std::string& diskPath);
  // A file was handed to the engine (whatever its answer).
  virtual void FileDone(std::uint64_t bytes);
};

struct DWJOBS_API DropOutcome {
  int failure = 0;  // the last result that kept something out, 0 when none
  int filesAdded = 0;
  int foldersAdded = 0;
  bool stopped = false;               // cancelled, out of room, or a path that does not exist
  std::string missing;                // the given path that does not exist, when that stopped it
  std::vector<SkippedEntry> skipped;  // loops, special files, unreadable folders, long paths
  struct Refused {
    std::string path;
    int result;
  };
  std::vector<Refused> refused;  // files the engine did not take, with its result
  // The file that no longer fitted (its blocks with the pre-gap, and the blocks that were free),
  // when that stopped the drop.
  std::string noRoomFor;
  std::uint64_t noRoomBlocks = 0;
  std::uint64_t freeBlocks = 0;
};

// Adds `paths` (absolute disk paths) into the folder `layoutFolder` ("\" or "\A\B\") of the
// data track `treeTrack`, as a drop on that folder does.
// Folders whose listing `listings` keeps (from CountFiles) are not listed again.
DWJOBS_API DropOutcome AddToTreeFolder(int treeTrack, const std::string& layoutFolder,
                                       const std::vector<std::string>& paths, DropView& view,
                                       FolderListings* listings = nullptr);

// The record of a new track from `source` with the defaults of a drop on the session (the mode
// and block size come from typing the file).
DWJOBS_API _zezTrackProp_t NewTrackRecord(char* source);

struct TrackAdded {
  int result = 0;           // 0 when added
  bool fromTyping = false;  // the result is the file typing's, not zezAddTrack's
  unsigned char mode = 0;
};

// Types the file and adds it as the next track.
DWJOBS_API TrackAdded AddTrackFile(const std::string& path);

// The "Add Track Error" text for a refused track ("%1" stands for the path where the text
// names it).
DWJOBS_API const char* AddTrackErrorText(int result, bool fromTyping);

}  // namespace dwjobs
