// Pairing primary and Joliet directory records.
#include "layout/session_load_pairing.h"

#include <cstddef>

#include "isofs/vfs_names.h"
#include "isofs/vfs_text.h"

namespace {

bool IsDot(const DirRecordKey& r) { return r.id.size() == 1 && (r.id[0] == 0 || r.id[0] == 1); }

bool IsDir(const DirRecordKey& r) { return (r.flags & 0x02) != 0; }

// The name both copies share once case, the version suffix and a trailing dot are set aside.
std::string NameKey(std::string name) {
  const std::size_t semicolon = name.rfind(';');
  if (semicolon != std::string::npos) name.erase(semicolon);
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  for (char& c : name) c = isofs::ToUpperAscii(c);
  return name;
}

std::string PrimaryKey(const DirRecordKey& r) { return NameKey(r.id); }

// The ISO name this system derives from a Joliet record's long name (before any "~n" tail).
std::string DerivedKey(const DirRecordKey& r) {
  const std::string name =
      isofs::FromUcs2BigEndian(reinterpret_cast<const std::uint8_t*>(r.id.data()), r.id.size());
  return NameKey(isofs::ConvertToIsoName(NameKey(name), false));
}

std::string JolietKey(const DirRecordKey& r) {
  return NameKey(
      isofs::FromUcs2BigEndian(reinterpret_cast<const std::uint8_t*>(r.id.data()), r.id.size()));
}

bool SameFile(const DirRecordKey& p, const DirRecordKey& j) {
  return p.extent == j.extent && p.size == j.size;
}

}  // namespace

std::vector<int> PairJolietRecords(const std::vector<DirRecordKey>& primary,
                                   const std::vector<DirRecordKey>& joliet) {
  std::vector<int> pairs(primary.size(), -1);
  std::vector<std::size_t> p;  // named records of each copy
  std::vector<std::size_t> j;
  for (std::size_t i = 0; i < primary.size(); ++i)
    if (!IsDot(primary[i])) p.push_back(i);
  for (std::size_t i = 0; i < joliet.size(); ++i)
    if (!IsDot(joliet[i])) j.push_back(i);
  std::vector<std::string> jKeys;
  jKeys.reserve(j.size());
  for (std::size_t i : j) jKeys.push_back(JolietKey(joliet[i]));

  // Both copies in the same order: every file pairs with the record at its place, and every
  // directory with one whose name it shares, or at least with no other directory's name.
  bool inStep = p.size() == j.size();
  for (std::size_t n = 0; inStep && n < p.size(); ++n) {
    const DirRecordKey& a = primary[p[n]];
    const DirRecordKey& b = joliet[j[n]];
    if (IsDir(a) != IsDir(b)) {
      inStep = false;
    } else if (!IsDir(a)) {
      inStep = SameFile(a, b);
    } else {
      const std::string key = PrimaryKey(a);
      if (key == jKeys[n]) continue;
      for (std::size_t m = 0; m < j.size(); ++m)
        if (m != n && IsDir(joliet[j[m]]) && jKeys[m] == key) inStep = false;
    }
  }
  if (inStep) {
    for (std::size_t n = 0; n < p.size(); ++n) pairs[p[n]] = static_cast<int>(j[n]);
    return pairs;
  }

  // The derived names are needed only when the copies are not in step.
  std::vector<std::string> jDerived;
  jDerived.reserve(j.size());
  for (std::size_t i : j) jDerived.push_back(DerivedKey(joliet[i]));
  std::vector<bool> used(j.size(), false);
  // Files: the Joliet record of the same extent and length (several files may share one, as
  // empty files do: then the one of the same name, else the one whose derived ISO name it
  // carries, else the first left).
  for (std::size_t i : p) {
    if (IsDir(primary[i])) continue;
    const std::string key = PrimaryKey(primary[i]);
    int chosen = -1;
    bool derived = false;
    for (std::size_t m = 0; m < j.size(); ++m) {
      if (used[m] || IsDir(joliet[j[m]]) || !SameFile(primary[i], joliet[j[m]])) continue;
      if (jKeys[m] == key) {
        chosen = static_cast<int>(m);
        break;
      }
      if (!derived && jDerived[m] == key) {
        chosen = static_cast<int>(m);
        derived = true;
      }
      if (chosen < 0) chosen = static_cast<int>(m);
    }
    if (chosen >= 0) {
      used[static_cast<std::size_t>(chosen)] = true;
      pairs[i] = static_cast<int>(j[static_cast<std::size_t>(chosen)]);
    }
  }
  // Directories: first by name, then the rest in their order.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i : p) {
      if (!IsDir(primary[i]) || pairs[i] >= 0) continue;
      const std::string key = PrimaryKey(primary[i]);
      for (std::size_t m = 0; m < j.size(); ++m) {
        if (used[m] || !IsDir(joliet[j[m]]) || (pass == 0 && jKeys[m] != key)) continue;
        used[m] = true;
        pairs[i] = static_cast<int>(j[m]);
        break;
      }
    }
  }
  return pairs;
}
