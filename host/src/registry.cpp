// The in-memory registry store. Keys are kept by their lower-case path; each remembers how it
// was first spelt so listings show the names as registered.
#include "dwhost/registry.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <variant>

namespace dwhost {
namespace {

// Keeps string and 32-bit values in one process-wide map from lower-case key path to key, guarded
// by one mutex. The public functions take the mutex and then call the Locked helpers, which must
// not lock again because std::mutex is not recursive. Paths are split, rejoined and lowered before
// use, so spellings that differ in case or in extra separators meet the same entry. Setting a
// value creates its key and missing parents, while reads and deletions create nothing. Callers get
// copies, so no result points into the map once the lock is gone.
struct Value {
  std::string name;  // as first spelt
  std::variant<std::string, std::uint32_t> data;
};

struct Key {
  std::string name;           // last part, as first spelt
  std::vector<Value> values;  // in the order first set
};

std::mutex g_mutex;
std::map<std::string, Key>& Keys() {
  // Allocated once and not deleted, so the map stays usable while other static objects are being
  // destroyed at exit.
  static auto* keys = new std::map<std::string, Key>;
  return *keys;
}

std::string Lower(std::string text) {
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // signed char gives for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Splits a key path into its parts, ignoring empty parts (leading, trailing or doubled '\').
std::vector<std::string> Parts(const std::string& key) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : key) {
    if (c == '\\') {
      if (!part.empty()) parts.push_back(std::move(part));
      // A moved-from string has no specified content, so it is cleared before the next part is
      // gathered.
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

std::string Join(const std::vector<std::string>& parts, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  return out;
}

// Creates a key and its parents; the lock must be held. Returns nullptr for an empty path.
Key* CreateLocked(const std::string& key) {
  std::vector<std::string> parts = Parts(key);
  Key* last = nullptr;
  // Works from the root down: "Soft\\App" makes "soft" first, then "soft\\app". An empty path has
  // no parts, so the loop is skipped and the result stays null.
  for (std::size_t i = 1; i <= parts.size(); ++i) {
    Key& k = Keys()[Lower(Join(parts, i))];
    // Parts are not empty, so an empty name means the entry was just made; an older entry keeps
    // its first spelling.
    if (k.name.empty()) k.name = parts[i - 1];
    last = &k;
  }
  return last;
}

Key* FindLocked(const std::string& key) {
  // An empty path looks up "", which CreateLocked does not store, so the result is null.
  auto it = Keys().find(Lower(Join(Parts(key), Parts(key).size())));
  return it == Keys().end() ? nullptr : &it->second;
}

void SetLocked(const std::string& key, const std::string& name,
               std::variant<std::string, std::uint32_t> data) {
  Key* k = CreateLocked(key);
  if (!k) return;
  std::string lowered = Lower(name);
  for (Value& v : k->values) {
    if (Lower(v.name) == lowered) {
      // Replaces the data, and its type if that differs, but keeps the value's first spelling and
      // its place in the order.
      v.data = std::move(data);
      return;
    }
  }
  k->values.push_back({name, std::move(data)});
}

const Value* FindValueLocked(const std::string& key, const std::string& name) {
  Key* k = FindLocked(key);
  if (!k) return nullptr;
  std::string lowered = Lower(name);
  for (const Value& v : k->values) {
    if (Lower(v.name) == lowered) return &v;
  }
  return nullptr;
}

}  // namespace

void RegSetString(const std::string& key, const std::string& name, const std::string& value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  SetLocked(key, name, value);
}

void RegSetDword(const std::string& key, const std::string& name, std::uint32_t value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  SetLocked(key, name, value);
}

void RegCreateKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  CreateLocked(key);
}

bool RegKeyExists(const std::string& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return FindLocked(key) != nullptr;
}

std::optional<std::string> RegGetString(const std::string& key, const std::string& name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const Value* v = FindValueLocked(key, name);
  // A value of the other type counts as missing; nothing is converted between string and number.
  if (!v || !std::holds_alternative<std::string>(v->data)) return std::nullopt;
  return std::get<std::string>(v->data);
}

std::optional<std::uint32_t> RegGetDword(const std::string& key, const std::string& name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const Value* v = FindValueLocked(key, name);
  if (!v || !std::holds_alternative<std::uint32_t>(v->data)) return std::nullopt;
  return std::get<std::uint32_t>(v->data);
}

std::vector<std::string> RegValueNames(const std::string& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::string> names;
  if (Key* k = FindLocked(key)) {
    for (const Value& v : k->values) names.push_back(v.name);
  }
  return names;
}

std::vector<std::string> RegSubKeys(const std::string& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::string> parts = Parts(key);
  std::string prefix = Lower(Join(parts, parts.size()));
  // The root keeps an empty prefix, which matches each path, so the top-level keys are listed for
  // it.
  if (!prefix.empty()) prefix += '\\';
  std::vector<std::string> children;
  for (auto it = Keys().lower_bound(prefix); it != Keys().end(); ++it) {
    const std::string& path = it->first;
    if (path.compare(0, prefix.size(), prefix) != 0) break;
    // Only direct children have no further separator: under "a", the path "a\\b" is listed and
    // "a\\b\\c" is passed over.
    if (path.find('\\', prefix.size()) == std::string::npos) children.push_back(it->second.name);
  }
  // The map orders by lower-case path, so children come sorted without regard to case.
  return children;
}

void RegDeleteValue(const std::string& key, const std::string& name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Key* k = FindLocked(key);
  if (!k) return;
  std::string lowered = Lower(name);
  std::erase_if(k->values, [&](const Value& v) { return Lower(v.name) == lowered; });
}

void RegDeleteTree(const std::string& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::string> parts = Parts(key);
  std::string path = Lower(Join(parts, parts.size()));
  if (path.empty()) return;
  // The separator keeps neighbours out: deleting "app" takes "app\\x" but not "apple". The key
  // itself is erased separately, because a path such as "app-x" sorts between "app" and "app\\x"
  // and would stop a single scan early.
  std::string prefix = path + '\\';
  Keys().erase(path);
  for (auto it = Keys().lower_bound(prefix); it != Keys().end();) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    it = Keys().erase(it);
  }
}

void RegClear() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Keys().clear();
}

}  // namespace dwhost
