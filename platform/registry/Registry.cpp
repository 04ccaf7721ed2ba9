// Registry calls: a handle table over the settings store.
#include "platform/registry/Registry.h"

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/registry/SettingsStore.h"
#include "platform/state/ModuleState.h"

namespace ornivel::platform {
namespace {

// Every right there is; Resolve gives them to a predefined root.
constexpr std::uint32_t kAllRights =
    kRegistryQueryValue | kRegistrySetValue | kRegistryCreateSubKey | kRegistryEnumerateSubKeys;

// What a handle stands for: a key path below one root of one store folder.
struct OpenKey {
  // The settings store folder the key lives in, fixed when the handle is made.
  std::string folder;
  RegistryHandle root = 0;
  // Segments from the root down to the key; empty for the root itself.
  std::vector<std::string> path;
  // The rights asked for when the key was opened, checked against each later call.
  std::uint32_t access = 0;
};

// Handles given out so far. Numbers are multiples of 4 below the predefined
// roots, reused only once the counter wraps.
class HandleTable {
 public:
  std::optional<RegistryHandle> Add(OpenKey key) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Tries at most as many numbers as there are, so a full table yields nullopt instead of
    // looping forever.
    for (std::uint32_t tries = 0; tries < kLastHandle / 4; ++tries) {
      // next_ starts at 0, so the first handle is 4; after kLastHandle it wraps back to 4, and no
      // handle is ever 0.
      next_ = next_ >= kLastHandle ? 4 : next_ + 4;
      // try_emplace leaves `key` alone when the number is taken, so the
      // next number tried still gets the whole key.
      if (keys_.try_emplace(next_, std::move(key)).second) return next_;
    }
    return std::nullopt;
  }

  std::optional<OpenKey> Get(RegistryHandle handle) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = keys_.find(handle);
    if (found == keys_.end()) return std::nullopt;
    // Hands back a copy, so the caller works on the key after the lock is released.
    return found->second;
  }

  bool Remove(RegistryHandle handle) {
    std::lock_guard<std::mutex> guard(mutex_);
    // True only when the handle was present, so closing the same handle twice fails the second
    // time.
    return keys_.erase(handle) == 1;
  }

 private:
  static constexpr RegistryHandle kLastHandle = 0x7FFFFFFCu;
  std::mutex mutex_;
  std::map<RegistryHandle, OpenKey> keys_;
  RegistryHandle next_ = 0;
};

HandleTable& Handles() { return ModuleState<HandleTable>(); }

// The key a handle stands for, after checking that it holds the rights
// needed.
RegistryStatus Resolve(RegistryHandle handle, std::uint32_t needed, OpenKey& key) {
  // Predefined roots are never in the table; each use builds their key afresh, reading the folder
  // from the environment.
  if (IsPredefinedRoot(handle)) {
    key = OpenKey{SettingsFolderFromEnvironment(), handle, {}, kAllRights};
  } else if (auto open = Handles().Get(handle)) {
    key = std::move(*open);
  } else {
    return kRegistryInvalidHandle;
  }
  // A needed mask of 0 always passes; a key opened with only kRegistryQueryValue asked for
  // kRegistrySetValue gets kRegistryAccessDenied.
  return (key.access & needed) == needed ? kRegistryOk : kRegistryAccessDenied;
}

// Runs `look` on the key as the store holds it now.
template <typename Look>
RegistryStatus ReadKey(const OpenKey& key, Look look) {
  // Reads the store on every call, so a key removed after its handle was opened shows as
  // kRegistryKeyDeleted.
  auto tree = SettingsStore(key.folder).Read(key.root);
  if (!tree) return kRegistryReadFault;
  const SettingsKey* node = tree->Find(key.path);
  if (node == nullptr) return kRegistryKeyDeleted;
  return look(*node);
}

// Runs `change` on the key inside a store update.
template <typename Change>
RegistryStatus ChangeKey(const OpenKey& key, Change change) {
  // The change reports through changed whether it altered the tree, so an update that finds
  // nothing to do can say so.
  return SettingsStore(key.folder).Update(key.root, [&](SettingsKey& root, bool& changed) {
    SettingsKey* node = root.Find(key.path);
    if (node == nullptr) return kRegistryKeyDeleted;
    return change(*node, changed);
  });
}

RegistryStatus OpenOrCreate(RegistryHandle parent, std::string_view subKey, std::uint32_t access,
                            bool create, RegistryHandle* result) {
  if (result == nullptr) return kRegistryInvalidParameter;
  OpenKey base;
  // Opening below a parent needs no right on it; any non-zero status ends the call.
  if (RegistryStatus status = Resolve(parent, 0, base)) return status;
  auto below = SplitKeyPath(subKey);
  if (!below) return kRegistryInvalidParameter;

  // The new handle takes the access asked for now, not the parent's.
  OpenKey opened{base.folder, base.root, base.path, access};
  opened.path.insert(opened.path.end(), below->begin(), below->end());
  if (opened.path.size() > kMaxKeyDepth) return kRegistryInvalidParameter;
  bool exists = false;
  // Existence is checked with a read first, so opening a key that is already there never enters an
  // update.
  RegistryStatus status = ReadKey(base, [&](const SettingsKey& node) {
    exists = node.Find(*below) != nullptr;
    return kRegistryOk;
  });
  if (status != kRegistryOk) return status;
  if (!exists) {
    if (!create) return kRegistryNotFound;
    // Making a missing key needs the parent's create right, even though merely opening needed
    // none.
    if ((base.access & kRegistryCreateSubKey) == 0) return kRegistryAccessDenied;
    status = ChangeKey(base, [&](SettingsKey& node, bool& changed) {
      SettingsKey* key = &node;
      for (const std::string& segment : *below) {
        // changed becomes true as soon as one segment was absent before AddChild, and stays true.
        changed = changed || key->Find({segment}) == nullptr;
        key = &key->AddChild(segment);
      }
      return kRegistryOk;
    });
    if (status != kRegistryOk) return status;
  }
  auto handle = Handles().Add(std::move(opened));
  if (!handle) return kRegistryNoResources;
  *result = *handle;
  return kRegistryOk;
}

}  // namespace

RegistryStatus RegistryCreateKey(RegistryHandle parent, std::string_view subKey, std::uint32_t access,
                                 RegistryHandle* result) {
  return OpenOrCreate(parent, subKey, access, true, result);
}

RegistryStatus RegistryOpenKey(RegistryHandle parent, std::string_view subKey, std::uint32_t access,
                               RegistryHandle* result) {
  return OpenOrCreate(parent, subKey, access, false, result);
}

RegistryStatus RegistryQueryValue(RegistryHandle key, std::string_view name, std::uint32_t* type,
                                  std::uint8_t* data, std::uint32_t* size) {
  // Both data and size may be null to learn only whether the value exists and its type; data
  // without size has nowhere to read the buffer length.
  if (data != nullptr && size == nullptr) return kRegistryInvalidParameter;
  OpenKey open;
  if (RegistryStatus status = Resolve(key, kRegistryQueryValue, open)) return status;
  return ReadKey(open, [&](const SettingsKey& node) {
    const SettingsValue* value = node.Value(name);
    if (value == nullptr) return kRegistryNotFound;
    if (type != nullptr) *type = value->type;
    auto count = static_cast<std::uint32_t>(value->data.size());
    if (data == nullptr) {
      if (size != nullptr) *size = count;
      return kRegistryOk;
    }
    // Too small a buffer is left untouched and size gets the length needed: a 4-byte buffer for an
    // 8-byte value returns kRegistryMoreData with size 8.
    if (*size < count) {
      *size = count;
      return kRegistryMoreData;
    }
    std::memcpy(data, value->data.data(), count);
    *size = count;
    return kRegistryOk;
  });
}

RegistryStatus RegistrySetValue(RegistryHandle key, std::string_view name, std::uint32_t type,
                                const std::uint8_t* data, std::uint32_t size) {
  // Strings may be any length; DWORD values must be exactly 4 bytes and QWORD values 8; any other
  // type is refused.
  bool sizeFits = (type == kRegistryString) || (type == kRegistryDword && size == 4) ||
                  (type == kRegistryQword && size == 8);
  if (!sizeFits || (data == nullptr && size > 0)) return kRegistryInvalidParameter;
  OpenKey open;
  if (RegistryStatus status = Resolve(key, kRegistrySetValue, open)) return status;
  // A size of 0 stores an empty value without reading data, which may then be null.
  std::string bytes = size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
  return ChangeKey(open, [&](SettingsKey& node, bool& changed) {
    node.SetValue(name, type, bytes);
    changed = true;
    return kRegistryOk;
  });
}

RegistryStatus RegistryDeleteKey(RegistryHandle key, std::string_view subKey) {
  OpenKey open;
  if (RegistryStatus status = Resolve(key, 0, open)) return status;
  auto below = SplitKeyPath(subKey);
  // An empty sub-key path would name the key itself and is refused; for segments a and b, b is
  // removed from under a.
  if (!below || below->empty()) return kRegistryInvalidParameter;
  std::string last = below->back();
  below->pop_back();
  return ChangeKey(open, [&](SettingsKey& node, bool& changed) {
    SettingsKey* parent = node.Find(*below);
    const SettingsKey* target = parent == nullptr ? nullptr : parent->Find({last});
    if (target == nullptr) return kRegistryNotFound;
    // Only a key with no sub-keys is removed; one that has any gives kRegistryAccessDenied.
    if (!target->children().empty()) return kRegistryAccessDenied;
    parent->RemoveChild(last);
    changed = true;
    return kRegistryOk;
  });
}

RegistryStatus RegistryDeleteValue(RegistryHandle key, std::string_view name) {
  OpenKey open;
  // Deleting a value needs the same right as setting one.
  if (RegistryStatus status = Resolve(key, kRegistrySetValue, open)) return status;
  return ChangeKey(open, [&](SettingsKey& node, bool& changed) {
    if (!node.RemoveValue(name)) return kRegistryNotFound;
    changed = true;
    return kRegistryOk;
  });
}

RegistryStatus RegistryEnumKey(RegistryHandle key, std::uint32_t index, std::string* name) {
  if (name == nullptr) return kRegistryInvalidParameter;
  OpenKey open;
  if (RegistryStatus status = Resolve(key, kRegistryEnumerateSubKeys, open)) return status;
  return ReadKey(open, [&](const SettingsKey& node) {
    // Indexes follow the order of children(); a caller counts up from 0 until
    // kRegistryNoMoreItems.
    if (index >= node.children().size()) return kRegistryNoMoreItems;
    *name = node.children()[index].name();
    return kRegistryOk;
  });
}

RegistryStatus RegistryCloseKey(RegistryHandle key) {
  // Predefined roots were never added to the table, so closing one does nothing and succeeds.
  if (IsPredefinedRoot(key)) return kRegistryOk;
  return Handles().Remove(key) ? kRegistryOk : kRegistryInvalidHandle;
}

}  // namespace ornivel::platform
