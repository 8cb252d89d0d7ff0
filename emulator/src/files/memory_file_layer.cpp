// The file layer kept in memory: files are byte vectors under lexically normalised paths,
// folders a set of paths. Open handles share their file's bytes, so a file replaced or removed
// while open keeps its old bytes for the holder, as on disk. A copy of a layer shares the bytes
// of every file with the original until either side writes to one.
#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "dwemu/file_layer.h"

namespace dwemu {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One file of one layer; its bytes may be shared with copies of the layer until written.
struct Entry {
  std::shared_ptr<Bytes> bytes = std::make_shared<Bytes>();
  // Call before changing a byte. A vector still shared with a copied layer is cloned first, so the
  // copy keeps its view; an unshared one is written in place. Handles on this file hold the Entry,
  // not the vector, so they follow the switch.
  Bytes& Writable() {
    if (bytes.use_count() > 1) bytes = std::make_shared<Bytes>(*bytes);
    return *bytes;
  }
  // Shared bytes are left to the other layer and replaced by an empty vector, which spares cloning
  // bytes only to drop them.
  void Clear() {
    if (bytes.use_count() > 1)
      bytes = std::make_shared<Bytes>();
    else
      bytes->clear();
  }
};

// Held jointly by a layer and the handles it gives out, so a handle still works after its layer is
// gone. The mutex guards the three containers and the contents of the entries.
struct MemoryState {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Entry>> files;
  std::set<std::string> folders{"/"};
  std::set<std::string> locks;
};

// True for an absolute path without empty, "." or ".." components and without a trailing
// slash: it is its own normal form, and most paths the emulator makes are so.
bool AlreadyNormal(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  if (path.size() == 1) return true;
  if (path.back() == '/') return false;
  // Each pass looks at the component from at up to the next slash. For "/a/../b" the first is "a";
  // the second, at 3, has length 2 and is "..", so the path is not normal.
  for (std::size_t at = 1, end; at <= path.size(); at = end + 1) {
    end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::size_t length = end - at;
    if (length == 0 || (length == 1 && path[at] == '.') ||
        (length == 2 && path[at] == '.' && path[at + 1] == '.'))
      return false;
  }
  return true;
}

// Paths go through here before they serve as keys, so different spellings meet in one entry:
// "a/../b/" is put under the root, folded to "/b/" and stripped to "/b". Symbolic links play no
// part, and an empty path becomes the root.
std::string Normal(const std::string& path) {
  if (AlreadyNormal(path)) return path;
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::path("/") / p;
  std::string text = p.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Needs a normal path: "/a/b" gives "/a", and both "/a" and "/" give "/".
std::string ParentOf(const std::string& normal) {
  const std::size_t slash = normal.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : normal.substr(0, slash);
}

class MemoryFile : public FileHandle {
 public:
  MemoryFile(std::shared_ptr<MemoryState> state, std::shared_ptr<Entry> entry, bool readable,
             bool writable)
      : state_(std::move(state)),
        entry_(std::move(entry)),
        readable_(readable),
        writable_(writable) {}

  bool ReadAt(void* data, std::size_t size, std::uint64_t offset) override {
    std::lock_guard lock(state_->mutex);
    if (!readable_ || !entry_) return false;
    const Bytes& bytes = *entry_->bytes;
    // Testing offset first keeps the subtraction from wrapping, and offset + size is not formed,
    // so it cannot overflow. With 10 bytes, offset 8 and size 4 fail because only 2 remain;
    // nothing is copied.
    if (offset > bytes.size() || bytes.size() - offset < size) return false;
    if (size > 0) std::copy_n(bytes.data() + offset, size, static_cast<std::uint8_t*>(data));
    return true;
  }

  bool WriteAt(const void* data, std::size_t size, std::uint64_t offset) override {
    std::lock_guard lock(state_->mutex);
    if (!writable_ || !entry_) return false;
    // Leaves before Writable, so an empty write neither clones shared bytes nor extends the file.
    if (size == 0) return true;
    Bytes& bytes = entry_->Writable();
    // A write past the end fills the gap with zeros: a file of 4 bytes that gets 2 at offset 6
    // grows to 8, with bytes 4 and 5 zero.
    if (bytes.size() < offset + size) bytes.resize(offset + size);
    std::copy_n(static_cast<const std::uint8_t*>(data), size, bytes.data() + offset);
    return true;
  }

  bool Resize(std::uint64_t size) override {
    std::lock_guard lock(state_->mutex);
    if (!writable_ || !entry_) return false;
    entry_->Writable().resize(size);
    return true;
  }

  std::optional<std::uint64_t> Size() override {
    std::lock_guard lock(state_->mutex);
    if (!entry_) return std::nullopt;
    return entry_->bytes->size();
  }

  bool Close() override {
    entry_.reset();
    return true;
  }

 private:
  std::shared_ptr<MemoryState> state_;
  std::shared_ptr<Entry> entry_;
  bool readable_;
  bool writable_;
};

// Stands for one path in the state's locks set and gives no access to file contents, so reads,
// writes and resizing fail. Destroying it frees the path.
class MemoryLock : public FileHandle {
 public:
  MemoryLock(std::shared_ptr<MemoryState> state, std::string path)
      : state_(std::move(state)), path_(std::move(path)) {}
  ~MemoryLock() override { Close(); }
  bool ReadAt(void*, std::size_t, std::uint64_t) override { return false; }
  bool WriteAt(const void*, std::size_t, std::uint64_t) override { return false; }
  bool Resize(std::uint64_t) override { return false; }
  std::optional<std::uint64_t> Size() override { return 0; }
  bool Close() override {
    // An empty path marks a lock already released. Without this test, a later Close or the
    // destructor could erase the lock of a new holder of the same path.
    if (path_.empty()) return true;
    std::lock_guard lock(state_->mutex);
    state_->locks.erase(path_);
    path_.clear();
    return true;
  }

 private:
  std::shared_ptr<MemoryState> state_;
  std::string path_;
};

class MemoryFileLayer : public FileLayer {
 public:
  MemoryFileLayer() = default;
  // Makes a new Entry for each file around the same bytes: sharing the Entry itself would let
  // writes in one layer show in the other. Locks stay with the original, and so do its open
  // handles.
  explicit MemoryFileLayer(const MemoryFileLayer& original) {
    std::lock_guard lock(original.state_->mutex);
    for (const auto& [path, entry] : original.state_->files)
      state_->files.emplace(path, std::make_shared<Entry>(Entry{entry->bytes}));
    state_->folders = original.state_->folders;
  }

  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode,
                                   std::string* reason) override {
    const std::string at = Normal(path);
    std::lock_guard lock(state_->mutex);
    auto it = state_->files.find(at);
    const bool makes = mode != OpenMode::Read && mode != OpenMode::Update;
    if (state_->folders.count(at)) return Refuse(reason, "Is a directory");
    if (it == state_->files.end()) {
      if (!makes) return Refuse(reason, "No such file or directory");
      if (!state_->folders.count(ParentOf(at))) return Refuse(reason, "No such file or directory");
      it = state_->files.emplace(at, std::make_shared<Entry>()).first;
    } else if (mode == OpenMode::Replace || mode == OpenMode::Write) {
      // Empties the Entry that earlier handles also hold, so they see the truncation; ReplaceWhole
      // instead installs a new Entry and leaves them the old bytes.
      it->second->Clear();
    }
    return std::make_unique<MemoryFile>(state_, it->second, mode != OpenMode::Write,
                                        mode != OpenMode::Read);
  }

  std::optional<std::uint64_t> FileSize(const std::string& path) override {
    std::lock_guard lock(state_->mutex);
    auto it = state_->files.find(Normal(path));
    if (it == state_->files.end()) return std::nullopt;
    return it->second->bytes->size();
  }

  bool Exists(const std::string& path) override {
    const std::string at = Normal(path);
    std::lock_guard lock(state_->mutex);
    return state_->files.count(at) || state_->folders.count(at);
  }

  // Walks up to the nearest existing folder, collecting the missing ones, and inserts them only
  // after the walk. With "/a" present, "/a/b/c" collects "/a/b/c" and "/a/b"; a file met on the
  // way fails the call with no folder added.
  bool MakeDirectories(const std::string& path) override {
    std::string at = Normal(path);
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> chain;
    for (; !state_->folders.count(at); at = ParentOf(at)) {
      if (state_->files.count(at)) return false;
      chain.push_back(at);
    }
    state_->folders.insert(chain.begin(), chain.end());
    return true;
  }

  std::vector<std::string> List(const std::string& dir) override {
    const std::string at = Normal(dir);
    // Ends in a slash so that listing "/a" takes "/a/x" but not "/ab"; the root already ends in
    // one.
    const std::string prefix = at == "/" ? at : at + "/";
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> names;
    // Takes direct children only: a further slash after the prefix means a deeper path. The size
    // test leaves out the root itself, which equals its own prefix.
    auto collect = [&](const std::string& path) {
      if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
          path.find('/', prefix.size()) == std::string::npos)
        names.push_back(path.substr(prefix.size()));
    };
    for (const auto& [path, bytes] : state_->files) collect(path);
    for (const std::string& path : state_->folders) collect(path);
    return names;
  }

  bool Remove(const std::string& path) override {
    const std::string at = Normal(path);
    std::lock_guard lock(state_->mutex);
    if (state_->files.erase(at)) return true;
    const std::string prefix = at + "/";
    for (const auto& [other, bytes] : state_->files)
      if (other.compare(0, prefix.size(), prefix) == 0) return false;  // not empty
    return state_->folders.erase(at) > 0;
  }

  bool ReadWhole(const std::string& path, std::string* text) override {
    std::lock_guard lock(state_->mutex);
    auto it = state_->files.find(Normal(path));
    if (it == state_->files.end()) return false;
    text->assign(it->second->bytes->begin(), it->second->bytes->end());
    return true;
  }

  bool ReplaceWhole(const std::string& path, const std::string& text, std::string* error) override {
    const std::string at = Normal(path);
    std::lock_guard lock(state_->mutex);
    if (!state_->folders.count(ParentOf(at)) || state_->folders.count(at)) {
      if (error) *error = "cannot write " + path + ".tmp: No such file or directory";
      return false;
    }
    // A new byte vector: handles open on the old file keep what they had.
    state_->files[at] =
        std::make_shared<Entry>(Entry{std::make_shared<Bytes>(text.begin(), text.end())});
    return true;
  }

  std::string Canonical(const std::string& path) override { return Normal(path); }

  std::unique_ptr<FileHandle> TryLock(const std::string& path) override {
    const std::string at = Normal(path);
    std::lock_guard lock(state_->mutex);
    // The parent test runs first, so a path without a parent folder leaves nothing in locks;
    // insert reports false when another MemoryLock holds the path.
    if (!state_->folders.count(ParentOf(at)) || !state_->locks.insert(at).second) return nullptr;
    // Has no effect on an existing file, whose contents stay.
    state_->files.emplace(at, std::make_shared<Entry>());
    return std::make_unique<MemoryLock>(state_, at);
  }

 private:
  static std::unique_ptr<FileHandle> Refuse(std::string* reason, const char* why) {
    if (reason) *reason = why;
    return nullptr;
  }

  std::shared_ptr<MemoryState> state_ = std::make_shared<MemoryState>();
};

}  // namespace

std::unique_ptr<FileLayer> MakeMemoryFileLayer() { return std::make_unique<MemoryFileLayer>(); }

// An original that is not a memory layer cannot be copied and yields a fresh, empty layer.
std::unique_ptr<FileLayer> CopyMemoryFileLayer(const FileLayer& original) {
  const auto* memory = dynamic_cast<const MemoryFileLayer*>(&original);
  return memory ? std::make_unique<MemoryFileLayer>(*memory) : MakeMemoryFileLayer();
}

}  // namespace dwemu
