// INI profile files. The file is kept as its lines so that a write touches only the line of
// its key and leaves comments, blank lines, order and other sections exactly as they were.
#include "dwhost/profile.h"

#include "dwhost/fd.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <strings.h>

namespace dwhost {
namespace {

std::string Trim(const std::string& text) {
  std::size_t start = 0, end = text.size();
  while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(start, end - start);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// "[name]" -> name; false for other lines.
bool SectionOf(const std::string& line, std::string& name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  std::size_t close = t.find(']');
  if (close == std::string::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

// "key=value" -> key and value; false for comments and lines without '='.
bool EntryOf(const std::string& line, std::string& key, std::string& value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') return false;
  std::size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return !key.empty();
}

// The range of lines [begin, end) of a section's body; begin = npos when the section is
// missing. The first of several sections with the same name counts, as with the old API.
void FindSection(const std::vector<std::string>& lines, const std::string& section,
                 std::size_t& header, std::size_t& end) {
  header = std::string::npos;
  end = lines.size();
  std::string name;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!SectionOf(lines[i], name)) continue;
    if (header != std::string::npos) {
      end = i;
      return;
    }
    if (SameName(name, section)) header = i;
  }
}

std::size_t FindKey(const std::vector<std::string>& lines, std::size_t header, std::size_t end,
                    const std::string& key) {
  std::string k, v;
  for (std::size_t i = header + 1; i < end; ++i) {
    if (EntryOf(lines[i], k, v) && SameName(k, key)) return i;
  }
  return std::string::npos;
}

bool Lookup(const std::vector<std::string>& lines, const std::string& section,
            const std::string& key, std::string& value) {
  std::size_t header, end;
  FindSection(lines, section, header, end);
  if (header == std::string::npos) return false;
  std::size_t at = FindKey(lines, header, end, key);
  if (at == std::string::npos) return false;
  std::string k;
  EntryOf(lines[at], k, value);
  return true;
}

bool MakeDirectories(const std::string& path, mode_t mode) {
  if (path.empty()) return false;
  std::string partial;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string EnvOr(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : "";
}

std::string Home() {
  std::string home = EnvOr("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

std::string Ensure(const std::string& dir, mode_t mode) {
  MakeDirectories(dir, mode);
  return dir;
}

std::mutex g_appMutex;
std::unique_ptr<Profile> g_app;
std::vector<std::unique_ptr<Profile>> g_retired;  // earlier AppProfile objects stay valid

}  // namespace

Profile::Profile(std::string path) : path_(std::move(path)) {}

std::vector<std::string> Profile::ReadLines() const {
  std::vector<std::string> lines;
  std::ifstream in(path_, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool Profile::WriteLines(const std::vector<std::string>& lines) const {
  std::size_t slash = path_.find_last_of('/');
  if (slash != std::string::npos && slash > 0) MakeDirectories(path_.substr(0, slash), 0777);
  std::string temp = path_ + ".tmp-XXXXXX";
  UniqueFd file(mkstemp(temp.data()));
  if (!file) return false;
  const int fd = file.get();
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  bool ok = WriteFull(fd, text.data(), text.size());
  // Keep the mode of the file being replaced; a new file gets 0666 filtered by the umask.
  struct stat st {};
  if (stat(path_.c_str(), &st) == 0) {
    fchmod(fd, st.st_mode & 07777);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (!file.Close()) ok = false;
  if (ok && std::rename(temp.c_str(), path_.c_str()) != 0) ok = false;
  if (!ok) unlink(temp.c_str());
  return ok;
}

int Profile::GetInt(const std::string& section, const std::string& key, int def) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string value;
  if (!Lookup(ReadLines(), section, key, value)) return def;
  const char* text = value.c_str();
  char* end = nullptr;
  errno = 0;
  // Decimal, or hexadecimal after 0x; a leading zero does not make a number octal.
  const char* digits = text;
  bool negative = false;
  if (*digits == '-' || *digits == '+') negative = *digits++ == '-';
  bool hex = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') &&
             std::isxdigit(static_cast<unsigned char>(digits[2]));
  long long n = hex ? std::strtoll(digits + 2, &end, 16) : std::strtoll(text, &end, 10);
  if (hex && negative) n = -n;
  if (end == text) return def;
  if (errno == ERANGE || n > INT32_MAX || n < INT32_MIN) return def;
  return static_cast<int>(n);
}

std::string Profile::GetString(const std::string& section, const std::string& key,
                               const std::string& def) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string value;
  if (!Lookup(ReadLines(), section, key, value)) return def;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

bool Profile::WriteInt(const std::string& section, const std::string& key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool Profile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
  std::string cleanKey = Trim(key);
  std::string cleanSection = Trim(section);
  // A line break in a value would start a new line of the file and could forge other keys; a
  // key starting with ';' or '#' would make its line a comment that never reads back.
  if (cleanKey.empty() || cleanSection.empty() ||
      value.find_first_of("\r\n") != std::string::npos ||
      cleanKey.find_first_of("=[]\r\n") != std::string::npos || cleanKey[0] == ';' ||
      cleanKey[0] == '#' || cleanSection.find_first_of("[]\r\n") != std::string::npos) {
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> lines = ReadLines();
  std::size_t header, end;
  FindSection(lines, cleanSection, header, end);
  if (header == std::string::npos) {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
    lines.push_back("[" + cleanSection + "]");
    lines.push_back(cleanKey + "=" + value);
    return WriteLines(lines);
  }
  std::size_t at = FindKey(lines, header, end, cleanKey);
  if (at != std::string::npos) {
    std::string spelt, old;
    EntryOf(lines[at], spelt, old);
    lines[at] = spelt + "=" + value;  // keep the key as the file spells it
    return WriteLines(lines);
  }
  // A new key goes after the section's last non-blank line, before the blank lines that
  // separate it from the next section.
  std::size_t insert = end;
  while (insert > header + 1 && Trim(lines[insert - 1]).empty()) --insert;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert), cleanKey + "=" + value);
  return WriteLines(lines);
}

// A key or section written twice is found at its first copy; deleting takes every copy, so
// a later one does not come to light in its place.
bool Profile::DeleteKey(const std::string& section, const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> lines = ReadLines();
  std::size_t header, end;
  FindSection(lines, section, header, end);
  if (header == std::string::npos) return true;
  bool found = false;
  for (std::size_t at; (at = FindKey(lines, header, end, key)) != std::string::npos; --end) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
    found = true;
  }
  return !found || WriteLines(lines);
}

bool Profile::DeleteSection(const std::string& section) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> lines = ReadLines();
  bool found = false;
  for (;;) {
    std::size_t header, end;
    FindSection(lines, section, header, end);
    if (header == std::string::npos) break;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                lines.begin() + static_cast<std::ptrdiff_t>(end));
    found = true;
  }
  return !found || WriteLines(lines);
}

std::vector<std::string> Profile::Keys(const std::string& section) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> lines = ReadLines();
  std::vector<std::string> keys;
  std::size_t header, end;
  FindSection(lines, section, header, end);
  if (header == std::string::npos) return keys;
  std::string k, v;
  for (std::size_t i = header + 1; i < end; ++i) {
    if (!EntryOf(lines[i], k, v)) continue;
    bool seen = false;
    for (const std::string& earlier : keys) seen = seen || SameName(earlier, k);
    if (!seen) keys.push_back(k);
  }
  return keys;
}

std::vector<std::string> Profile::Sections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> sections;
  std::string name;
  for (const std::string& line : ReadLines()) {
    if (!SectionOf(line, name)) continue;
    bool seen = false;
    for (const std::string& earlier : sections) seen = seen || SameName(earlier, name);
    if (!seen) sections.push_back(name);
  }
  return sections;
}

std::string ConfigDirectory() {
  std::string dir = EnvOr("DWRIGHT_CONFIG_DIR");
  if (dir.empty()) {
    std::string xdg = EnvOr("XDG_CONFIG_HOME");
    dir = (xdg.empty() ? Home() + "/.config" : xdg) + "/discwright";
  }
  return Ensure(dir, 0777);
}

std::string DataDirectory() {
  std::string xdg = EnvOr("XDG_DATA_HOME");
  return Ensure((xdg.empty() ? Home() + "/.local/share" : xdg) + "/discwright", 0777);
}

std::string RuntimeDirectory() {
  std::string xdg = EnvOr("XDG_RUNTIME_DIR");
  if (!xdg.empty()) return Ensure(xdg + "/discwright", 0700);
  std::string tmp = EnvOr("TMPDIR");
  return Ensure(
      (tmp.empty() ? std::string("/tmp") : tmp) + "/discwright-" + std::to_string(getuid()), 0700);
}

Profile& AppProfile() {
  std::lock_guard<std::mutex> lock(g_appMutex);
  if (!g_app) g_app = std::make_unique<Profile>(ConfigDirectory() + "/dwright.INI");
  return *g_app;
}

void ResetAppProfile() {
  std::lock_guard<std::mutex> lock(g_appMutex);
  if (g_app) g_retired.push_back(std::move(g_app));
}

}  // namespace dwhost
