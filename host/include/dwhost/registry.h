// A small registry store kept in memory, standing for the old system registry. Keys are paths
// with '\' between parts ("Enum\\SCSI\\KESTROVAKXR7100\\..."), matched without regard to case;
// values are strings or 32-bit numbers. It holds nothing until a component registers entries.
// Thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dwhost/export.h"

namespace dwhost {

// Setting a value creates its key and every parent key.
DWHOST_API void RegSetString(const std::string& key, const std::string& name,
                             const std::string& value);
DWHOST_API void RegSetDword(const std::string& key, const std::string& name, std::uint32_t value);
DWHOST_API void RegCreateKey(const std::string& key);
DWHOST_API bool RegKeyExists(const std::string& key);
// nullopt when the key or value is missing or holds the other type.
DWHOST_API std::optional<std::string> RegGetString(const std::string& key, const std::string& name);
DWHOST_API std::optional<std::uint32_t> RegGetDword(const std::string& key,
                                                    const std::string& name);
// Value names of a key, in the order they were first set.
DWHOST_API std::vector<std::string> RegValueNames(const std::string& key);
// Names of the direct children of a key (as first spelt), sorted without regard to case. An
// empty key lists the top-level keys.
DWHOST_API std::vector<std::string> RegSubKeys(const std::string& key);
DWHOST_API void RegDeleteValue(const std::string& key, const std::string& name);
// Deletes a key with every key below it.
DWHOST_API void RegDeleteTree(const std::string& key);
DWHOST_API void RegClear();

}  // namespace dwhost
