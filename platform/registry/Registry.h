// The registry calls of the tool, over our own settings store (SettingsStore):
// create, open and close keys, query, set and delete values, delete keys and
// name sub-keys by index. Handles are 32-bit numbers from a handle table; an
// open key remembers the store folder it was opened in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry/RegistryTypes.h"

namespace ornivel::platform {

// Paths below a key are segments joined by "\"; "" names the key itself. A
// path with an empty segment, or one that would put a key deeper than
// kMaxKeyDepth below its root, is refused with kRegistryInvalidParameter.
// Names match with the ASCII letters folded and keep their first case.
// A predefined root reaches the store of SettingsFolderFromEnvironment() as
// it is at the call; keys opened from it keep that folder until closed.

// Opens parent\subKey with the access rights asked, creating it and every
// missing key above it (which needs kRegistryCreateSubKey on the parent).
// The new handle goes to *result.
RegistryStatus RegistryCreateKey(RegistryHandle parent, std::string_view subKey, std::uint32_t access,
                                 RegistryHandle* result);

// Opens an existing parent\subKey; kRegistryNotFound when it does not exist.
RegistryStatus RegistryOpenKey(RegistryHandle parent, std::string_view subKey, std::uint32_t access,
                               RegistryHandle* result);

// Queries a value (needs kRegistryQueryValue). type, when given, receives its
// type. With data nullptr, size (when given) receives its byte count. With a
// data buffer, *size is the buffer's size in and the byte count out; a buffer
// too small gives kRegistryMoreData with the needed count in *size.
RegistryStatus RegistryQueryValue(RegistryHandle key, std::string_view name, std::uint32_t* type,
                                  std::uint8_t* data, std::uint32_t* size);

// Writes a value (needs kRegistrySetValue), replacing one of any type under
// the name. kRegistryDword takes exactly 4 bytes, kRegistryQword exactly 8,
// kRegistryString any bytes; other types are refused.
RegistryStatus RegistrySetValue(RegistryHandle key, std::string_view name, std::uint32_t type,
                                const std::uint8_t* data, std::uint32_t size);

// Deletes key\subKey (subKey not empty); kRegistryAccessDenied while it has
// sub-keys.
RegistryStatus RegistryDeleteKey(RegistryHandle key, std::string_view subKey);

// Deletes a value (needs kRegistrySetValue).
RegistryStatus RegistryDeleteValue(RegistryHandle key, std::string_view name);

// Names the sub-key at an index of the sorted sub-keys (needs
// kRegistryEnumerateSubKeys); kRegistryNoMoreItems past the last.
RegistryStatus RegistryEnumKey(RegistryHandle key, std::uint32_t index, std::string* name);

// Releases a handle. Closing a predefined root does nothing and succeeds.
RegistryStatus RegistryCloseKey(RegistryHandle key);

}  // namespace ornivel::platform
