// Loading plug-in modules at run time. A bare module name ("KX710032", or the old
// "KX710032.DLL") means the file KX710032.so, searched in the folders of DWRIGHT_MODULE_PATH
// (a colon-separated list) first, then in the folder of the library that asks, then in the
// folder of libdwhost, then in the folder kModuleSubfolder below each of those two (where an
// installation keeps its modules: <libdir>/discwright). A name with a '/' is loaded as given.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dwhost/export.h"

namespace dwhost {

// The private module folder below the libraries' folder of an installation.
inline constexpr const char* kModuleSubfolder = "discwright";

class DWHOST_API Module {
 public:
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // Loads a module, asking on behalf of libdwhost's own folder. On failure returns nullptr and,
  // when error is given, says why.
  static std::unique_ptr<Module> Load(const std::string& fileName, std::string* error = nullptr);
  // Loads a module next to the library that holds anchorSymbol (any function or object of the
  // asking library, e.g. the address of one of its functions).
  static std::unique_ptr<Module> Load(const std::string& fileName, const void* anchorSymbol,
                                      std::string* error = nullptr);

  // The address of an exported name; nullptr when the module has none.
  void* Symbol(const char* name) const;
  // The file that was loaded.
  const std::string& Path() const { return path_; }

 private:
  static std::unique_ptr<Module> OpenPath(const std::string& path, std::string* error);
  Module(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void* handle_;
  std::string path_;
};

// The file name a module name stands for ("KX710032" -> "KX710032.so").
DWHOST_API std::string ModuleFileName(const std::string& name);
// The folders searched for a module asked for by the library holding anchorSymbol (nullptr:
// libdwhost), in order.
DWHOST_API std::vector<std::string> ModuleSearchPath(const void* anchorSymbol);
// The folder of the loaded library holding an address; empty when unknown.
DWHOST_API std::string LibraryFolderOf(const void* address);

}  // namespace dwhost
