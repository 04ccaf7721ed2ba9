// The numbers shared by the settings store and its callers: key handles, the
// four predefined roots, result codes, value types and access rights.
// Callers use them by name; a result code other than 0 says why an
// operation failed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ornivel::platform {

// A key handle: one of the predefined roots below, or a handle given out by
// RegistryCreateKey / RegistryOpenKey. 0 is never a valid handle.
using RegistryHandle = std::uint32_t;

inline constexpr RegistryHandle kHkeyClassesRoot = 0x80000000u;
inline constexpr RegistryHandle kHkeyCurrentUser = 0x80000001u;
inline constexpr RegistryHandle kHkeyLocalMachine = 0x80000002u;
inline constexpr RegistryHandle kHkeyUsers = 0x80000003u;

inline constexpr bool IsPredefinedRoot(RegistryHandle handle) {
  return handle >= kHkeyClassesRoot && handle <= kHkeyUsers;
}

// Result of every store operation: 0 on success, else one of these.
using RegistryStatus = std::int32_t;

inline constexpr RegistryStatus kRegistryOk = 0;
inline constexpr RegistryStatus kRegistryNotFound = 2;          // no such key or value
inline constexpr RegistryStatus kRegistryAccessDenied = 5;      // right missing; key has sub-keys
inline constexpr RegistryStatus kRegistryInvalidHandle = 6;
inline constexpr RegistryStatus kRegistryWriteFault = 29;       // the store file could not be written
inline constexpr RegistryStatus kRegistryReadFault = 30;        // the store file could not be read
inline constexpr RegistryStatus kRegistryInvalidParameter = 87;
inline constexpr RegistryStatus kRegistryMoreData = 234;        // buffer too small; size reported
inline constexpr RegistryStatus kRegistryNoMoreItems = 259;     // enumeration past the last sub-key
inline constexpr RegistryStatus kRegistryKeyDeleted = 1018;     // an open key was deleted meanwhile
inline constexpr RegistryStatus kRegistryNoResources = 1450;    // no handle number left

// How deep keys nest below a root at most. A tree is copied, written and
// destroyed recursively, so an unbounded depth (from a hand-made store file
// or a path of many segments) would run out of stack.
inline constexpr std::size_t kMaxKeyDepth = 512;

// Value types the store holds.
inline constexpr std::uint32_t kRegistryString = 1;  // text bytes, normally ending in one zero byte
inline constexpr std::uint32_t kRegistryDword = 4;   // 4 bytes, little-endian
inline constexpr std::uint32_t kRegistryQword = 11;  // 8 bytes, little-endian

// Access rights asked for when a key is opened; the predefined roots have all.
inline constexpr std::uint32_t kRegistryQueryValue = 0x1;
inline constexpr std::uint32_t kRegistrySetValue = 0x2;
inline constexpr std::uint32_t kRegistryCreateSubKey = 0x4;
inline constexpr std::uint32_t kRegistryEnumerateSubKeys = 0x8;

}  // namespace ornivel::platform
