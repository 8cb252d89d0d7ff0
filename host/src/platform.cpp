// The platform kind, with the environment override that lets tests take every branch.
#include "dwhost/platform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>

namespace dwhost {
namespace {

// Reads the platform choice from the environment on first use and caches it until
// ResetPlatformKind restores this marker, after which the next call reads again.
constexpr int kUnread = -1;
std::atomic<int> g_kind{kUnread};

int ReadKind() {
  const char* value = std::getenv("DWRIGHT_PLATFORM");
  // Unset and empty both select win95 silently; only an unrecognised value prints a warning.
  if (!value || !*value) return kPlatformWin95;
  if (strcasecmp(value, "win32s") == 0) return kPlatformWin32s;
  if (strcasecmp(value, "win95") == 0) return kPlatformWin95;
  if (strcasecmp(value, "nt") == 0) return kPlatformNT;
  std::fprintf(stderr, "DWRIGHT_PLATFORM=%s is not win32s, win95 or nt; using win95\n", value);
  return kPlatformWin95;
}

}  // namespace

int PlatformKind() {
  int kind = g_kind.load();
  // Threads arriving together may each read the environment; the atomic keeps their loads and
  // stores free of data races.
  if (kind == kUnread) {
    kind = ReadKind();
    g_kind.store(kind);
  }
  return kind;
}

void ResetPlatformKind() { g_kind.store(kUnread); }

}  // namespace dwhost
