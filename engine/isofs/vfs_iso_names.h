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

}  // namespace isofs
