// Unique ISO names within a directory: a derived name that is already taken by a sibling
// (ignoring case) gets its "~n" tail counted up, so that every entry of the primary hierarchy
// stays reachable.
#pragma once

#include <string>

class CVfsDirNode;
class CVfsNode;

namespace isofs {

// Returns candidate when no sibling other than self carries it; otherwise the first free name
// with a "~n" tail (n from 2), the base shortened to make room for the digits and the whole
// name kept within the room that the primary record of longName leaves.
std::string MakeUniqueIsoName(CVfsDirNode& dir, const CVfsNode* self, const std::string& candidate,
                              const std::string& longName, bool isDirectory);

// A converted name that no sibling of dir carries yet (ignoring case, in both the names and
// the ISO names): the name itself when free, else the first free one with "_n" before the
// extension (n from 2), the base shortened to keep 8 characters under ISO 9660 naming.
std::string UniqueSuggestion(const CVfsDirNode& dir, const std::string& converted, int naming,
                             bool isDirectory);

}  // namespace isofs
