// The file layer kept in memory: files are byte vectors under lexically normalised paths,
// folders a set of paths. Open handles share their file's bytes, so a file replaced or removed
// while open keeps its old bytes for the holder, as on disk.
#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "dwemu/file_layer.h"

namespace dwemu {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct MemoryState {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Bytes>> files;
  std::set<std::string> folders{"/"};
  std::set<std::string> locks;
};

std::string Normal(const std::string& path) {
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::path("/") / p;
  std::string text = p.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string ParentOf(const std::string& normal) {
  const std::size_t slash = normal.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : normal.substr(0, slash);
}

class MemoryFile : public FileHandle {
 public:
  MemoryFile(std::shared_ptr<MemoryState> state, std::shared_ptr<Bytes> bytes, bool readable,
             bool writable)
      : state_(std::move(state)),
        bytes_(std::move(bytes)),
        readable_(readable),
        writable_(writable) {}

  bool ReadAt(void* data, std::size_t size, std::uint64_t offset) override {
    std::lock_guard lock(state_->mutex);
    if (!readable_ || !bytes_ || offset > bytes_->size() || bytes_->size() - offset < size)
      return false;
    if (size > 0) std::copy_n(bytes_->data() + offset, size, static_cast<std::uint8_t*>(data));
    return true;
  }

  bool WriteAt(const void* data, std::size_t size, std::uint64_t offset) override {
    std::lock_guard lock(state_->mutex);
    if (!writable_ || !bytes_) return false;
    if (size == 0) return true;
    if (bytes_->size() < offset + size) bytes_->resize(offset + size);
    std::copy_n(static_cast<const std::uint8_t*>(data), size, bytes_->data() + offset);
    return true;
  }

  bool Resize(std::uint64_t size) override {
    std::lock_guard lock(state_->mutex);
    if (!writable_ || !bytes_) return false;
    bytes_->resize(size);
    return true;
  }

  std::optional<std::uint64_t> Size() override {
    std::lock_guard lock(state_->mutex);
    if (!bytes_) return std::nullopt;
    return bytes_->size();
  }

  bool Close() override {
    bytes_.reset();
    return true;
  }

 private:
  std::shared_ptr<MemoryState> state_;
  std::shared_ptr<Bytes> bytes_;
  bool readable_;
  bool writable_;
};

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
      it = state_->files.emplace(at, std::make_shared<Bytes>()).first;
    } else if (mode == OpenMode::Replace || mode == OpenMode::Write) {
      it->second->clear();
    }
    return std::make_unique<MemoryFile>(state_, it->second, mode != OpenMode::Write,
                                        mode != OpenMode::Read);
  }

  std::optional<std::uint64_t> FileSize(const std::string& path) override {
    std::lock_guard lock(state_->mutex);
    auto it = state_->files.find(Normal(path));
    if (it == state_->files.end()) return std::nullopt;
    return it->second->size();
  }

  bool Exists(const std::string& path) override {
    const std::string at = Normal(path);
    std::lock_guard lock(state_->mutex);
    return state_->files.count(at) || state_->folders.count(at);
  }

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
    const std::string prefix = at == "/" ? at : at + "/";
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> names;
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
    text->assign(it->second->begin(), it->second->end());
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
    state_->files[at] = std::make_shared<Bytes>(text.begin(), text.end());
    return true;
  }

  std::string Canonical(const std::string& path) override { return Normal(path); }

  std::unique_ptr<FileHandle> TryLock(const std::string& path) override {
    const std::string at = Normal(path);
    std::lock_guard lock(state_->mutex);
    if (!state_->folders.count(ParentOf(at)) || !state_->locks.insert(at).second) return nullptr;
    state_->files.emplace(at, std::make_shared<Bytes>());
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

}  // namespace dwemu
