// Settings store files, their lock and their atomic replacement.
#include "platform/registry/SettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/filesystem/FileSystem.h"
#include "platform/text/TextConvert.h"

namespace ornivel::platform {
namespace {

// Unset and empty both give "", so every caller here treats an empty variable as unset.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// $HOME wins when not empty; otherwise the password database entry of the real user id supplies
// the folder, and "" comes back when neither is known.
std::string HomeFolder() {
  std::string home = Environment("HOME");
  if (!home.empty()) return home;
  const passwd* entry = ::getpwuid(::getuid());
  return entry == nullptr || entry->pw_dir == nullptr ? std::string() : std::string(entry->pw_dir);
}

// Holds an exclusive flock on the store's lock file while it lives; other
// stores of this or any other process wait for it.
class StoreLock {
 public:
  // Opens the lock file (creating it), then blocks in flock until the exclusive lock is granted,
  // retrying when a signal interrupts the wait. If the open or the lock fails, fd_ ends at -1, so
  // held() is false and Update gives up.
  explicit StoreLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    int result;
    do {
      result = ::flock(fd_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  // Closing the descriptor also releases the flock, so the lock lasts exactly as long as this
  // object.
  ~StoreLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Renames an unreadable store file to the first free <file>.corrupt-<n>.
bool MoveAside(const std::string& file) {
  // Takes the lowest free suffix: with file.corrupt-1 and file.corrupt-2 present, the file becomes
  // file.corrupt-3. It returns false when all 999999 names are taken or the rename fails.
  for (int n = 1; n < 1000000; ++n) {
    std::string aside = file + ".corrupt-" + IntToText(n);
    if (FileType(aside) != PathType::None) continue;
    return std::rename(file.c_str(), aside.c_str()) == 0;
  }
  return false;
}

}  // namespace

std::string SettingsFolderFromEnvironment() {
  std::string overridden = Environment("ORNIVEL_REGISTRY_DIR");
  if (!overridden.empty()) return overridden;
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules ask.
  std::string config = Environment("XDG_CONFIG_HOME");
  if (!config.empty() && config[0] == '/') return config + "/ornivel";
  std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.config/ornivel";
}

SettingsStore::SettingsStore(std::string folder) : folder_(std::move(folder)) {}

// With an empty folder every root maps to "", so Read gives nothing and Update reports a write
// fault.
std::string SettingsStore::RootFile(RegistryHandle root) const {
  if (folder_.empty()) return {};
  switch (root) {
    case kHkeyClassesRoot: return folder_ + "/classes_root.settings";
    case kHkeyCurrentUser: return folder_ + "/current_user.settings";
    case kHkeyLocalMachine: return folder_ + "/local_machine.settings";
    case kHkeyUsers: return folder_ + "/users.settings";
    default: return {};
  }
}

// Reads without taking the lock and checks for a missing file first, so a missing file counts as
// an empty root rather than a read failure.
std::optional<SettingsKey> SettingsStore::Read(RegistryHandle root) const {
  std::string file = RootFile(root);
  if (file.empty()) return std::nullopt;
  if (FileType(file) == PathType::None) return SettingsKey();
  auto bytes = ReadWholeFile(file);
  if (!bytes) return std::nullopt;
  auto tree = ParseSettings(*bytes);
  return tree ? std::move(*tree) : SettingsKey();
}

RegistryStatus SettingsStore::Update(RegistryHandle root, const Change& change) const {
  if (!IsPredefinedRoot(root)) return kRegistryInvalidHandle;
  std::string file = RootFile(root);
  if (file.empty() || !CreateFolder(folder_)) return kRegistryWriteFault;
  // The folder must exist before the lock file can be made in it. Holding the lock across the
  // re-read, the change and the write keeps updates from other stores on the same folder from
  // interleaving.
  StoreLock lock(folder_ + "/settings.lock");
  if (!lock.held()) return kRegistryWriteFault;

  SettingsKey tree;
  if (FileType(file) != PathType::None) {
    auto bytes = ReadWholeFile(file);
    if (!bytes) return kRegistryReadFault;
    auto parsed = ParseSettings(*bytes);
    if (parsed) {
      tree = std::move(*parsed);
    } else if (!MoveAside(file)) {
      return kRegistryWriteFault;
    }
  }
  bool changed = false;
  // changed starts false, so a change that leaves it alone makes no write, even when it returns
  // kRegistryOk.
  RegistryStatus status = change(tree, changed);
  if (status != kRegistryOk || !changed) return status;
  return WriteFileAtomically(file, SerialiseSettings(tree)) ? kRegistryOk : kRegistryWriteFault;
}

}  // namespace ornivel::platform
