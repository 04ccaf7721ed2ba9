// A small real file system for tests of full disks: a tmpfs mounted in a
// child process of its own mount namespace, so the mount is private to the
// child and ends with it. Where the system allows no mount, the caller skips
// the test variant that needs it.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace ornivel::test {

struct SmallDiskRun {
  enum class Status {
    Ran,          // the work ran; output holds what it returned
    CannotMount,  // no tmpfs could be mounted here
    ChildFailed,  // the child died or could not be started
  };
  Status status = Status::ChildFailed;
  std::string output;
};

// Mounts a tmpfs of `bytes` at mountPoint (an existing empty folder) in a
// forked child and runs work there; the child's result comes back through
// a pipe. work must not use gtest assertions: the child ends with _exit.
inline SmallDiskRun RunOnSmallDisk(const std::string& mountPoint, std::size_t bytes,
                                   const std::function<std::string()>& work) {
  constexpr int kCannotMount = 77;
  ChildRun child = RunInChild([&] {
    // As root a mount namespace of its own is enough; without that right a
    // user namespace may still grant it.
    const bool separated = ::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
    // Private, so the mount is never propagated to the parent's namespace.
    const std::string options = "size=" + std::to_string(bytes);
    if (!separated || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      ::_exit(kCannotMount);
    }
    return work();
  });
  SmallDiskRun run;
  run.output = std::move(child.output);
  if (child.exitCode == 0) {
    run.status = SmallDiskRun::Status::Ran;
  } else if (child.exitCode == kCannotMount) {
    run.status = SmallDiskRun::Status::CannotMount;
  }
  return run;
}

// Fills the file system of folder with a file at fillerPath, so that only
// `blocks` of its blocks stay free. False when it cannot.
inline bool LeaveFreeBlocks(const std::string& folder, const std::string& fillerPath, unsigned long blocks) {
  struct statvfs disk {};
  if (::statvfs(folder.c_str(), &disk) != 0 || disk.f_bavail < blocks) return false;
  std::FILE* filler = std::fopen(fillerPath.c_str(), "wb");
  if (!filler) return false;
  const std::vector<char> block(disk.f_frsize, 'f');
  bool ok = true;
  for (unsigned long i = 0; ok && i < disk.f_bavail - blocks; ++i) {
    ok = std::fwrite(block.data(), 1, block.size(), filler) == block.size();
  }
  ok = std::fclose(filler) == 0 && ok;
  return ok && ::statvfs(folder.c_str(), &disk) == 0 && disk.f_bavail == blocks;
}

}  // namespace ornivel::test
