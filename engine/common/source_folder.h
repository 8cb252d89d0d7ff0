// Source files reached relative to their folder's descriptor. A tree keeps the files of one
// folder together, so the folder of the last source stays open and each next file of it costs
// a lookup of its own name instead of a walk of the whole path.
#pragma once

#include <sys/stat.h>

#include <string>
#include <unordered_map>

namespace dwengine {

class SourceFolder {
 public:
  SourceFolder() = default;
  ~SourceFolder();
  SourceFolder(const SourceFolder&) = delete;
  SourceFolder& operator=(const SourceFolder&) = delete;

  // Where path is reached: the descriptor of its folder and its last name, or AT_FDCWD and the
  // path itself when it has no folder part or the folder cannot be opened (the call then
  // gives what it gives for the whole path). The name points into path.
  struct Place {
    int folder;
    const char* name;
  };
  Place Locate(const std::string& path);

  // stat (links followed) or lstat of path, relative to its folder; false when it fails.
  bool Stat(const std::string& path, struct stat* st);
  bool LinkStat(const std::string& path, struct stat* st);
  // open(2) of path relative to its folder; -1 with errno set when it fails.
  int Open(const std::string& path, int flags);
  // False when path is certainly no symbolic link. After a few questions about one folder the
  // folder is listed once and the types its entries carry answer the rest (a name whose type
  // the file system does not give may be a link).
  bool MayBeLink(const std::string& path);

 private:
  void ListFolder();

  std::string m_path;  // of the folder held open
  int m_fd = -1;
  int m_linkQuestions = 0;  // about the folder held open
  bool m_listed = false;
  bool m_unlistable = false;
  std::unordered_map<std::string, unsigned char> m_types;  // name -> d_type, once listed
};

}  // namespace dwengine
