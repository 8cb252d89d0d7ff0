// Verify Source's notifications (see verify_notes.h).
#include "dwjobs/verify_notes.h"

#include "dwjobs/texts.h"
#include "dwlayout.h"

namespace dwjobs {

// Turns a message from Verify Source and its path into a note for display: a problem gets its
// fixed text in front of the path, a track that could not be opened carries the path alone, and a
// readable file becomes a progress note.
VerifyNote ReadVerifyNote(unsigned message, const char* sourcePath) {
  // Building a std::string from a null pointer is undefined, so a missing path becomes empty text.
  const std::string path = sourcePath != nullptr ? sourcePath : "";
  switch (message) {
    case ZEZ_VERIFY_TRACK_NOT_OPENED:
      return {VerifyNote::kProblem, path};
    case ZEZ_VERIFY_NO_ACCESS:
      return {VerifyNote::kProblem, text::kCantAccess + path};
    case ZEZ_VERIFY_NOT_FOUND:
      return {VerifyNote::kProblem, text::kFileNotFound + path};
    case ZEZ_VERIFY_SIZE_CHANGED:
      return {VerifyNote::kProblem, text::kSizeChanged + path};
    case ZEZ_VERIFY_TOO_DEEP:
      return {VerifyNote::kProblem, text::kTooDeepForPrimary + path};
    case ZEZ_VERIFY_LINK_NEEDS_ROCK_RIDGE:
      return {VerifyNote::kProblem, text::kLinkNeedsRockRidge + path};
    case ZEZ_VERIFY_BOOT_IMAGE_MISSING:
      return {VerifyNote::kProblem, text::kBootImageMissing + path};
    case ZEZ_VERIFY_READABLE:
      return {VerifyNote::kChecking, path};
    default:
      return {};
  }
}

}  // namespace dwjobs
