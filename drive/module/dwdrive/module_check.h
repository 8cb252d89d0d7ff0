// Included by a command module's source: fails to compile when one of the module's entries
// (_cdrGetTOC, ...) differs in its type from the drive API function it stands for (cdrGetTOC in
// dwdrive.h), so the module's header and the drive API cannot drift apart.
#pragma once

#include <type_traits>

#include "dwdrive.h"

#define DW_DRIVE_FUNCTION(name, params, args)                        \
  static_assert(std::is_same_v<decltype(&name), decltype(&_##name)>, \
                "the module entry _" #name " differs from " #name " in dwdrive.h");
#include "dwdrive/forwarded.h"
#undef DW_DRIVE_FUNCTION
