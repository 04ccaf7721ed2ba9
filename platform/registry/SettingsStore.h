// The settings store on disk: one file per predefined root in one folder,
// read afresh for every operation and changed only under a lock, by writing a
// new file and renaming it into place. Key names never become file names. The
// tree in memory is SettingsTree; handles and the registry calls are Registry.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/registry/RegistryTypes.h"
#include "platform/registry/SettingsTree.h"

namespace ornivel::platform {

// The store folder: $ORNIVEL_REGISTRY_DIR when set and not empty, else
// $XDG_CONFIG_HOME/ornivel when that is an absolute path, else
// <home>/.config/ornivel; "" when no home is known. Asked afresh at every
// call.
std::string SettingsFolderFromEnvironment();

class SettingsStore {
 public:
  // A change to one root's tree. It returns kRegistryOk, or the status the
  // update should report; it sets `changed` when the tree must be written.
  using Change = std::function<RegistryStatus(SettingsKey& root, bool& changed)>;

  explicit SettingsStore(std::string folder);

  // The file that holds a predefined root ("" for any other handle).
  std::string RootFile(RegistryHandle root) const;

  // What the root holds now. A missing file is an empty root, and so is a file
  // that cannot be parsed (the next update moves it aside). Nothing when the
  // file exists but cannot be read, or the handle is no predefined root.
  std::optional<SettingsKey> Read(RegistryHandle root) const;

  // Takes the store's lock, re-reads the root (moving a file that cannot be
  // parsed aside as <file>.corrupt-<n>, never overwriting it), runs the
  // change and, when it succeeded and changed the tree, writes the file
  // atomically. Returns the change's status, kRegistryWriteFault when the
  // folder, lock or file cannot be written, kRegistryReadFault when the file
  // cannot be read, kRegistryInvalidHandle for no predefined root.
  RegistryStatus Update(RegistryHandle root, const Change& change) const;

 private:
  std::string folder_;
};

}  // namespace ornivel::platform
