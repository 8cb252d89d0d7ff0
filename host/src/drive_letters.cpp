// The drive-letter table, guarded by one mutex because device enumeration may fill it while a
// front end reads it.
#include "dwhost/drive_letters.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

namespace dwhost {
namespace {

// Maps the letters A to Z to drive entries, with the home folder answering for C until an entry is
// assigned to it. Letters pass through Normalise first, so lower and upper case reach the same
// entry. Each public function takes this non-recursive mutex itself, so none may call another
// while holding it.
std::mutex g_mutex;
std::map<char, DriveLetter>& Table() {
  // Allocated once and never freed, so the table is still usable by code that runs during static
  // destruction at exit.
  static auto* table = new std::map<char, DriveLetter>;
  return *table;
}

char Normalise(char letter) {
  // toupper is undefined for negative values other than EOF, hence the unsigned cast.
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  return up >= 'A' && up <= 'Z' ? up : 0;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

DriveLetter DefaultC() {
  DriveLetter c;
  c.letter = 'C';
  c.kind = DriveType::Fixed;
  c.root = HomeFolder();
  return c;
}

}  // namespace

void AssignDriveLetter(const DriveLetter& entry) {
  char letter = Normalise(entry.letter);
  if (!letter) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  DriveLetter copy = entry;
  // The stored letter must match its key, because AllDriveLetters sorts by the entry's own letter.
  copy.letter = letter;
  Table()[letter] = std::move(copy);
}

void RemoveDriveLetter(char letter) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // An invalid letter becomes 0, which is never a key, so nothing is erased.
  Table().erase(Normalise(letter));
}

std::optional<DriveLetter> LookupDriveLetter(char letter) {
  letter = Normalise(letter);
  if (!letter) return std::nullopt;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Table().find(letter);
  if (it != Table().end()) return it->second;
  // The default is built on request and never stored; removing an assigned C therefore brings the
  // home folder back.
  if (letter == 'C') return DefaultC();
  return std::nullopt;
}

std::vector<DriveLetter> AllDriveLetters() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<DriveLetter> all;
  if (!Table().count('C')) all.push_back(DefaultC());
  for (const auto& [letter, entry] : Table()) all.push_back(entry);
  // The default C was added first, so sorting is what puts A and B ahead of it.
  std::sort(all.begin(), all.end(),
            [](const DriveLetter& a, const DriveLetter& b) { return a.letter < b.letter; });
  return all;
}

void ClearDriveLetters() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Table().clear();
}

char NextFreeLetter(char from) {
  from = Normalise(from);
  if (!from) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (char letter = from; letter <= 'Z'; ++letter) {
    // C counts as taken even without an entry, since lookup still answers for it. From 'c' with D
    // assigned, the result is E; the search does not wrap past Z.
    if (letter == 'C' || Table().count(letter)) continue;
    return letter;
  }
  return 0;
}

}  // namespace dwhost
