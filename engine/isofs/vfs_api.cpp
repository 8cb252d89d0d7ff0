// The exported vfs functions: building, browsing and editing a tree track's directory tree,
// the name check and the volume descriptor.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "dwlayout/vfs.h"
#include "common/source_files.h"
#include "isofs/rock_ridge.h"
#include "isofs/vfs_dialogs.h"
#include "isofs/vfs_iso_names.h"
#include "isofs/vfs_names.h"
#include "isofs/vfs_text.h"
#include "isofs/vfs_tree_ops.h"
#include "isofs/vfs_volume.h"
#include "layout/disc_layout.h"

namespace {

bool g_autoConvert = false;

// Sizes are 32-bit; no CD holds a file of 4 GiB anyway.
constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFull;

CVfsVolume* Tree(int track) { return CDiscLayout::Instance().TreeOf(track); }

std::string Str(const char* text) { return text ? std::string(text) : std::string(); }

bool IsSelfName(const std::string& name) { return name.empty() || name == "." || name == ".."; }

void ClearWork(CVfsVolume* tree) { tree->WorkList().clear(); }

// An entry path resolved in a tree: the directory that holds (or would hold) the last name,
// the entry of that name if there is one, and the name itself.
struct ResolvedPath {
  CVfsDirNode* dir = nullptr;
  CVfsNode* entry = nullptr;
  std::string name;
};

ResolvedPath Resolve(CVfsVolume* tree, const char* path) {
  ResolvedPath r;
  tree->ResolveEntry(Str(path), r.dir, r.entry, r.name);
  return r;
}

}  // namespace

int vfsEnableAutoConvertName(int on) {
  int previous = g_autoConvert ? 1 : 0;
  g_autoConvert = on != 0;
  return previous;
}

void ResetAutoConvert() { g_autoConvert = false; }

namespace {

// The longest converted name handed out: the caller's buffer holds a path-sized name.
constexpr std::size_t kConvertedMax = 259;

// Copies at most kConvertedMax bytes, never splitting a UTF-8 character.
void CopyConverted(char* out, const std::string& text) {
  if (out == nullptr) return;
  std::size_t n = std::min(text.size(), kConvertedMax);
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The name check for a name that goes into dir; a converted name is made unique among the
// entries already there, so that conversion never replaces a sibling.
int CheckNameIn(CVfsDirNode* dir, char const* name, std::string& converted, int isDirectory,
                int ask) {
  const int naming = CVfsVolume::CurrentNaming();
  const int level = CVfsVolume::LevelOf(dir);
  // With Rock Ridge on, folders too deep for the primary hierarchy are relocated when the
  // image is written: the depth rule holds for the written tree, whatever the user's depth.
  const int ruleLevel = isofs::RockRidgeOn() ? 1 : level;
  // With Rock Ridge on, its entries keep the full name; the primary and Joliet names are
  // derived from it.
  const auto checked = [&](const std::string& text) {
    return isofs::RockRidgeOn() ? isofs::CheckPosixName(text)
                                : isofs::CheckName(naming, text, isDirectory != 0, ruleLevel);
  };
  const int suggestionNaming = isofs::RockRidgeOn() ? 2 : naming;
  isofs::NameCheck check = checked(Str(name));
  if (check.flags == isofs::kNameTooDeep) {
    if (ask) {
      std::string empty;
      isofs::ShowInvalidNameDialog(Str(name), empty, isofs::ProblemMessages(check.flags), level,
                                   true);
    }
    return ZEZ_TOO_DEEP;
  }
  if (check.flags != 0)
    check.converted =
        isofs::UniqueSuggestion(*dir, check.converted, suggestionNaming, isDirectory != 0);
  converted = check.converted;
  if (g_autoConvert || check.flags == 0) return 0;
  if (!ask) return check.flags;

  std::string shown = Str(name);
  std::string suggestion = check.converted;
  int flags = check.flags;
  for (;;) {
    int answer = isofs::ShowInvalidNameDialog(shown, suggestion, isofs::ProblemMessages(flags),
                                              level, false);
    if (answer == 200 || answer == 201) return answer;
    // Rename and Rename All both take the suggestion only once it passes the check, so an
    // edited name can never overflow a record.
    isofs::NameCheck again = checked(suggestion);
    if (again.flags != 0) {
      shown = suggestion;
      suggestion =
          isofs::UniqueSuggestion(*dir, again.converted, suggestionNaming, isDirectory != 0);
      flags = again.flags;
      continue;
    }
    converted = suggestion;
    if (answer == 206) {
      g_autoConvert = true;
      return ZEZ_ANSWER_RENAME_ALL;
    }
    return 0;
  }
}

}  // namespace

int vfsCheckName(int track, char const* name, char* converted, int isDirectory, int ask) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  std::string result;
  const int rc = CheckNameIn(tree->Current(), name, result, isDirectory, ask);
  if (rc != 32) CopyConverted(converted, result);
  return rc;
}

int vfsChangeDir(int track, char const* path) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  CVfsDirNode* dir = tree->ResolveDirectory(Str(path));
  if (dir == nullptr) return ZEZ_NOT_FOUND;
  tree->SetCurrent(dir);
  return 0;
}

int vfsPwd(int track, char* buffer, int size) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  if (buffer != nullptr && size > 0) {
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    const std::string& name = tree->Current()->strName;
    std::memcpy(buffer, name.data(), std::min(name.size(), static_cast<std::size_t>(size - 1)));
  }
  return 0;
}

int vfsGetDirectoryLevel(int track, char const* path, int* level) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  CVfsDirNode* dir = tree->ResolveDirectory(Str(path));
  if (dir == nullptr) return ZEZ_NOT_FOUND;
  if (level) *level = CVfsVolume::LevelOf(dir);
  return 0;
}

int vfsMakeDir(int track, char const* path, char const* diskFolder, int ask) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  auto [dir, entry, name] = Resolve(tree, path);
  if (dir == nullptr) return ZEZ_NOT_FOUND;
  if (name == "\\") return ZEZ_BAD_NAME;
  if (IsSelfName(name)) return ask ? isofs::ShowFolderReplaceDialog(entry->strName) : 4;

  auto node = std::make_unique<CVfsDirNode>();
  node->strName = name;
  node->bFlags = 0x02;
  node->bLocal = true;
  node->eCreated = CVfsVolume::CurrentNaming();
  node->tmTime = static_cast<std::int32_t>(std::time(nullptr));
  struct stat st {};
  if (diskFolder != nullptr && ::stat(diskFolder, &st) == 0)
    node->tmTime = static_cast<std::int32_t>(st.st_ctime);
  CVfsDirNode* added = nullptr;
  return isofs::AddDirNode(*tree, dir, std::move(node), ask != 0, &added);
}

namespace {

int AddFile(int track, char const* path, char const* source, int local, int replaceWithoutAsking,
            int ask, const vfsSourceFacts* facts) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  auto [dir, entry, name] = Resolve(tree, path);
  if (dir == nullptr) return ZEZ_NOT_FOUND;
  if (name == "\\" || IsSelfName(name)) return ZEZ_BAD_NAME;

  std::string converted;
  int check = CheckNameIn(dir, name.c_str(), converted, 0, ask);
  if (check != 0 && check != 206) return check;
  name = converted;

  const std::string sourcePath = Str(source);
  // The index file keeps a source path's length in one byte: a longer path is refused here
  // rather than saved cut short.
  if (sourcePath.size() > kMaxSourcePathLength) return ZEZ_BAD_NAME;
  struct stat st {};
  // With POSIX attributes on, a symbolic link is kept as a link (whether or not its target
  // exists), not as a copy of its target.
  std::optional<isofs::LinkFacts> link;
  if (isofs::RockRidgeOn() && (facts == nullptr || facts->maybeLink != 0))
    link = isofs::ReadLink(sourcePath);
  if (!link && facts != nullptr) {
    st.st_mode = static_cast<mode_t>(facts->mode);
    st.st_size = static_cast<off_t>(facts->size);
    st.st_mtime = static_cast<time_t>(facts->modified);
  } else if (!link && ::stat(sourcePath.c_str(), &st) != 0) {
    return ZEZ_NOT_FOUND;
  }
  // A pipe, device or socket has no bytes to lay out (and reading one could wait for ever).
  if (!link && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return ZEZ_NOT_REGULAR_FILE;

  auto node = std::make_unique<CVfsFileNode>();
  node->strName = name;
  node->strSource = sourcePath;
  node->bLocal = local != 0;
  node->eCreated = CVfsVolume::CurrentNaming();
  node->tmTime = static_cast<std::int32_t>(st.st_mtime);
  if (link) {
    node->strLink = link->target;
    node->tmTime = link->modified;
    return isofs::AddFileNode(*tree, dir, std::move(node), replaceWithoutAsking != 0, ask != 0);
  }
  if (S_ISDIR(st.st_mode)) {
    node->dwSize = 2048;
    node->bFlags = 0x02;
  } else {
    // A size of 4 GiB or more does not fit the record (nor any CD).
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize) return ZEZ_MEDIUM_NO_SPACE;
    node->dwSize = static_cast<std::uint32_t>(st.st_size);
  }
  return isofs::AddFileNode(*tree, dir, std::move(node), replaceWithoutAsking != 0, ask != 0);
}

}  // namespace

int vfsAddFile(int track, char const* path, char const* source, int local, int replaceWithoutAsking,
               int ask) {
  return AddFile(track, path, source, local, replaceWithoutAsking, ask, nullptr);
}

int vfsAddFileKnown(int track, char const* path, char const* source, int local,
                    int replaceWithoutAsking, int ask, const vfsSourceFacts* facts) {
  return AddFile(track, path, source, local, replaceWithoutAsking, ask, facts);
}

int vfsRename(int track, char const* path, char const* newName) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  const std::string name = Str(newName);
  if (name == "\\") return ZEZ_BAD_NAME;
  auto [dir, entry, last] = Resolve(tree, path);
  if (dir == nullptr) return ZEZ_NOT_FOUND;
  if (IsSelfName(name)) return ZEZ_NAME_EXISTS;
  // A "\" inside a name would split every path that reaches it.
  if (name.find('\\') != std::string::npos) return ZEZ_BAD_NAME;
  if (entry == nullptr) return ZEZ_NOT_FOUND;
  if (entry == tree->Root()) return ZEZ_BAD_NAME;
  CVfsDirNode* parent = entry->parent;
  CVfsNode* clash = parent->Find(name);
  if (clash != nullptr && clash != entry) return ZEZ_NAME_EXISTS;
  ClearWork(tree);
  parent->SetChildName(entry, name);
  tree->DeriveIsoName(entry, false);
  if (!entry->bLocal) {
    if (entry->IsDirectory())
      CVfsVolume::Mark(entry);
    else
      CVfsVolume::Mark(parent);
  }
  return 0;
}

int vfsDelete(int track, char const* path) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  auto [dir, entry, name] = Resolve(tree, path);
  if (dir == nullptr || entry == nullptr) return ZEZ_NOT_FOUND;
  ClearWork(tree);
  CVfsDirNode* holder = entry == tree->Root() ? tree->Root() : entry->parent;
  CVfsVolume::Mark(holder);
  if (entry->IsDirectory()) {
    auto* emptied = static_cast<CVfsDirNode*>(entry);
    // An emptied folder of an earlier session must be written again, or its old records
    // would still list what was deleted.
    CVfsVolume::Mark(emptied);
    if (tree->Current() != emptied &&
        CVfsVolume::LevelOf(tree->Current()) > CVfsVolume::LevelOf(emptied)) {
      for (CVfsDirNode* d = tree->Current(); d->parent != d; d = d->parent)
        if (d->parent == emptied) tree->SetCurrent(emptied);
    }
    emptied->DestroyChildren();
  } else {
    holder->Detach(entry);
  }
  return 0;
}

namespace {

int RemoveDirectory(int track, char const* path, bool mustBeEmpty) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  auto [dir, entry, name] = Resolve(tree, path);
  if (dir == nullptr || entry == nullptr || !entry->IsDirectory()) return ZEZ_NOT_FOUND;
  if (entry == tree->Root()) return ZEZ_ROOT_NOT_REMOVABLE;
  auto* target = static_cast<CVfsDirNode*>(entry);
  if (mustBeEmpty && target->ChildCount() > 0) return ZEZ_DIR_NOT_EMPTY;
  ClearWork(tree);
  CVfsVolume::Mark(target);
  // The current directory must not be left inside what is destroyed.
  for (CVfsDirNode* d = tree->Current(); d->parent != d; d = d->parent) {
    if (d == target) {
      tree->SetCurrent(target->parent);
      break;
    }
  }
  CVfsDirNode* parent = target->parent;
  parent->Detach(target);
  return 0;
}

}  // namespace

int vfsDeleteTree(int track, char const* path) { return RemoveDirectory(track, path, false); }

int vfsRemoveDir(int track, char const* path) { return RemoveDirectory(track, path, true); }

int vfsGet(int track, char const* path, _vfsfinddata_t* data, int nameSize, int sourceSize) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  auto [dir, entry, name] = Resolve(tree, path);
  if (dir == nullptr || entry == nullptr) return ZEZ_NOT_FOUND;
  if (data) entry->FillFindData(data, nameSize, sourceSize);
  return 0;
}

int vfsGetFirst(int track, char const* path, _vfsfinddata_t* data, int nameSize, int sourceSize) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  CVfsDirNode* dir = tree->ResolveDirectory(Str(path));
  if (dir == nullptr || dir->ChildCount() == 0) return ZEZ_NOT_FOUND;
  for (const auto& child : dir->Children()) tree->WorkList().push_back(child.get());
  return vfsGetNext(track, data, nameSize, sourceSize);
}

int vfsGetNext(int track, _vfsfinddata_t* data, int nameSize, int sourceSize) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  auto& work = tree->WorkList();
  if (work.empty()) return ZEZ_NOT_FOUND;
  CVfsNode* node = work.front();
  work.pop_front();
  if (data) node->FillFindData(data, nameSize, sourceSize);
  return 0;
}

int vfsGetClose(int track) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  ClearWork(tree);
  return 0;
}

int vfsSetFileProp(int track, char const* path, _vfsfinddata_t* data) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  auto [dir, entry, name] = Resolve(tree, path);
  if (dir == nullptr || entry == nullptr || data == nullptr) return ZEZ_NOT_FOUND;
  if (data->lpszName != nullptr && entry != tree->Root()) {
    std::string newName = data->lpszName;
    if (!newName.empty() && isofs::FoldCase(newName) != isofs::FoldCase(entry->strName)) {
      CVfsNode* clash = entry->parent->Find(newName);
      if (clash != nullptr && clash != entry) return ZEZ_NAME_EXISTS;
      if (newName.find('\\') != std::string::npos || IsSelfName(newName)) return ZEZ_BAD_NAME;
      entry->parent->SetChildName(entry, newName);
      std::string iso = isofs::ConvertToIsoName(newName, entry->IsDirectory());
      entry->parent->SetChildIsoName(
          entry,
          isofs::MakeUniqueIsoName(*entry->parent, entry, iso, newName, entry->IsDirectory()));
    }
  }
  entry->dwExtent = data->dwExtent;
  entry->tmTime = data->tmTime;
  entry->dwSize = data->dwSize;
  entry->bFlags = data->bFlags;
  entry->bLocal = data->bLocal != 0;
  return 0;
}

int vfsMoveFileOrder(int track, char const* path, int position, int* result) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  auto [dir, entry, name] = Resolve(tree, path);
  if (dir == nullptr || entry == nullptr || entry == tree->Root()) return ZEZ_NOT_FOUND;
  if (!entry->bLocal) return 0;
  CVfsDirNode* parent = entry->parent;
  int out = position;
  const std::size_t count = parent->ChildCount();
  const std::size_t from = parent->IndexOf(entry);
  std::size_t before = count;
  if (position >= 0 && static_cast<std::size_t>(position) < count) {
    std::size_t j = static_cast<std::size_t>(position);
    while (j < count && !parent->Child(j)->bLocal) ++j;
    out += static_cast<int>(j - static_cast<std::size_t>(position));
    before = j;
  }
  if (before != from) parent->Move(from, before);
  if (result) *result = out;
  return 0;
}

int vfsRefreshPosition(int track, char const* path, int /*unused*/) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  CVfsDirNode* dir = tree->ResolveDirectory(Str(path));
  if (dir != nullptr) tree->LayOutFrom(dir);
  return 0;
}

int vfsGetVolDesc(int track, tagIsoVolumeDescriptor* desc) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  if (desc) std::memcpy(desc, &tree->VolDesc(), sizeof *desc);
  return 0;
}

int vfsSetVolDesc(int track, tagIsoVolumeDescriptor* desc) {
  CVfsVolume* tree = Tree(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  if (desc) std::memcpy(&tree->VolDesc(), desc, sizeof *desc);
  return 0;
}
