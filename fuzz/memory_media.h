// The emulator's drives and media kept in memory for one fuzz input: a fresh memory file layer
// is installed while the object lives, so every input starts from the same empty state and
// costs no file system work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "dwemu/file_layer.h"

namespace fuzz_support {

class MemoryMedia {
 public:
  MemoryMedia() : layer_(dwemu::MakeMemoryFileLayer()) { dwemu::UseFileLayer(layer_.get()); }
  // Starts from what `start` holds (a memory layer made once for the whole run): its files are
  // shared until written, so a set-up costs no more per input than copying its file list.
  explicit MemoryMedia(const dwemu::FileLayer& start) : layer_(dwemu::CopyMemoryFileLayer(start)) {
    dwemu::UseFileLayer(layer_.get());
  }
  // A memory layer made once by `make` with the layer installed, for MemoryMedia(start).
  template <typename Make>
  static std::unique_ptr<dwemu::FileLayer> MadeOnce(Make make) {
    auto layer = dwemu::MakeMemoryFileLayer();
    dwemu::UseFileLayer(layer.get());
    make();
    dwemu::UseFileLayer(nullptr);
    return layer;
  }
  ~MemoryMedia() { dwemu::UseFileLayer(nullptr); }
  MemoryMedia(const MemoryMedia&) = delete;
  MemoryMedia& operator=(const MemoryMedia&) = delete;

  // Makes the file (and its folders) with the given bytes.
  void Put(const std::string& path, const std::uint8_t* data, std::size_t size) {
    layer_->MakeDirectories(path.substr(0, path.rfind('/')));
    if (auto file = layer_->Open(path, dwemu::OpenMode::Replace)) file->WriteAt(data, size, 0);
  }
  void Put(const std::string& path, const std::string& text) {
    Put(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }

 private:
  std::unique_ptr<dwemu::FileLayer> layer_;
};

}  // namespace fuzz_support
