// Module loading over dlopen. Modules are looked up by file name in a fixed order of folders
// (DWRIGHT_MODULE_PATH, the asking library's folder, libdwhost's folder, then the discwright
// folder below each of the two) and never through the system's library search, so a stray copy
// elsewhere is not picked up by accident.
#include "dwhost/loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <strings.h>

namespace dwhost {
namespace {

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

void AddUnique(std::vector<std::string>& list, const std::string& dir) {
  if (dir.empty()) return;
  for (const std::string& d : list) {
    if (d == dir) return;
  }
  list.push_back(dir);
}

}  // namespace

std::string LibraryFolderOf(const void* address) {
  if (!address) return {};
  Dl_info info{};
  if (dladdr(address, &info) == 0 || !info.dli_fname) return {};
  std::string file = info.dli_fname;
  // The main program may be reported by its bare name; find it through /proc.
  if (file.find('/') == std::string::npos) {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    buffer[n] = '\0';
    file = buffer;
  }
  return FolderOf(file);
}

std::string ModuleFileName(const std::string& name) {
  std::string base = name;
  // The old design names modules with their Windows suffix.
  if (base.size() > 4 && strcasecmp(base.c_str() + base.size() - 4, ".dll") == 0) {
    base.resize(base.size() - 4);
  }
  if (base.size() > 3 && base.compare(base.size() - 3, 3, ".so") == 0) return base;
  if (base.find(".so.") != std::string::npos) return base;
  return base + ".so";
}

std::vector<std::string> ModuleSearchPath(const void* anchorSymbol) {
  std::vector<std::string> dirs;
  if (const char* env = std::getenv("DWRIGHT_MODULE_PATH"); env && *env) {
    std::string list = env;
    std::size_t start = 0;
    while (start <= list.size()) {
      std::size_t colon = list.find(':', start);
      if (colon == std::string::npos) colon = list.size();
      AddUnique(dirs, list.substr(start, colon - start));
      start = colon + 1;
    }
  }
  const std::string asking = LibraryFolderOf(anchorSymbol);
  const std::string host = LibraryFolderOf(reinterpret_cast<const void*>(&ModuleFileName));
  AddUnique(dirs, asking);
  AddUnique(dirs, host);
  // Installed, the modules live in a private folder below the libraries' folder.
  if (!asking.empty()) AddUnique(dirs, asking + "/" + kModuleSubfolder);
  if (!host.empty()) AddUnique(dirs, host + "/" + kModuleSubfolder);
  return dirs;
}

std::unique_ptr<Module> Module::OpenPath(const std::string& path, std::string* error) {
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (error) {
      const char* why = dlerror();
      *error = why ? why : ("cannot load " + path);
    }
    return nullptr;
  }
  return std::unique_ptr<Module>(new Module(handle, path));
}

Module::~Module() {
  if (handle_) dlclose(handle_);
}

std::unique_ptr<Module> Module::Load(const std::string& fileName, std::string* error) {
  return Load(fileName, nullptr, error);
}

std::unique_ptr<Module> Module::Load(const std::string& fileName, const void* anchorSymbol,
                                     std::string* error) {
  if (fileName.empty()) {
    if (error) *error = "no module name";
    return nullptr;
  }
  if (fileName.find('/') != std::string::npos) return OpenPath(fileName, error);
  std::string file = ModuleFileName(fileName);
  std::vector<std::string> dirs = ModuleSearchPath(anchorSymbol);
  for (const std::string& dir : dirs) {
    std::string path = dir + "/" + file;
    if (access(path.c_str(), F_OK) != 0) continue;
    // A file that is there but fails to load is reported, not skipped: it is the module the
    // caller asked for.
    return OpenPath(path, error);
  }
  if (error) {
    std::string where;
    for (const std::string& dir : dirs) where += (where.empty() ? "" : ", ") + dir;
    *error = file + " not found in " + (where.empty() ? std::string("any folder") : where);
  }
  return nullptr;
}

void* Module::Symbol(const char* name) const {
  if (!handle_ || !name) return nullptr;
  return dlsym(handle_, name);
}

}  // namespace dwhost
