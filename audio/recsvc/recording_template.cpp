// The recording template of dwrecsvc: up to 99 tracks of the job, with the time and hard-disk
// space the job needs.
#include <algorithm>
#include <cstring>
#include <new>

#include "recsvc_state.h"

using namespace dwrecsvc;

namespace {

constexpr std::uint8_t kMaxTracks = 99;
constexpr std::uint64_t kAudioBlock = 2352;

// 0 when the call may use the template, else its result code.
int TemplateReady() {
  if (Lib().state != LibraryState::Ready) return RB_WRONG_STATE;
  if (!Lib().tmpl) return RB_OTHER;
  return RB_OK;
}

void CopyTemplate(rbTemplate& to, const rbTemplate& from) {
  to.bTracks = from.bTracks;
  std::memcpy(to.strText1, from.strText1, sizeof to.strText1);
  std::memcpy(to.strText2, from.strText2, sizeof to.strText2);
  std::memcpy(to.tracks, from.tracks, sizeof(rbTemplateTrack) * from.bTracks);
}

}  // namespace

extern "C" {

int rbReInitialize(void) {
  if (Lib().state != LibraryState::Ready) return RB_WRONG_STATE;
  if (Lib().tmpl) return RB_OK;
  Lib().tmpl.reset(new (std::nothrow) rbTemplate());
  return Lib().tmpl ? RB_OK : RB_NO_MEMORY;
}

int rbReSetTarTemplate(const rbTemplate* tmpl) {
  if (int r = TemplateReady()) return r;
  // The record holds 99 tracks: a larger count would copy past the caller's record.
  if (tmpl->bTracks > kMaxTracks) return RB_OTHER;
  rbTemplate& stored = *Lib().tmpl;
  std::memset(&stored, 0, sizeof stored);
  CopyTemplate(stored, *tmpl);
  return RB_OK;
}

int rbReGetTarTemplate(rbTemplate* tmpl) {
  if (int r = TemplateReady()) return r;
  const rbTemplate& stored = *Lib().tmpl;
  if (stored.bTracks == 0) return RB_OTHER;
  CopyTemplate(*tmpl, stored);
  return RB_OK;
}

int rbReChkTimeNeed(uint8_t* need) {
  if (int r = TemplateReady()) return r;
  const rbTemplate& stored = *Lib().tmpl;
  std::uint32_t blocks = 0;
  for (int i = 0; i < stored.bTracks; ++i) blocks += MsfToBlocks(stored.tracks[i].bLength);
  BlocksToMsf(blocks, need);
  return RB_OK;
}

int rbReChkHDSpNeed(uint32_t* kilobytes) {
  if (int r = TemplateReady()) return r;
  const rbTemplate& stored = *Lib().tmpl;
  std::uint32_t longest = 0;
  for (int i = 0; i < stored.bTracks; ++i)
    longest = std::max(longest, MsfToBlocks(stored.tracks[i].bLength));
  *kilobytes = static_cast<uint32_t>(longest * kAudioBlock / 1024u + 1u);
  return RB_OK;
}

int rbReClose(void) {
  if (Lib().state != LibraryState::Ready) return RB_WRONG_STATE;
  if (!Lib().tmpl) return RB_OTHER;
  Lib().tmpl.reset();
  return RB_OK;
}

}  // extern "C"
