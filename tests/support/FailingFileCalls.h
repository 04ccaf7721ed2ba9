// Include in the test files of an executable whose cases make real
// file-system calls fail or watch them: it defines rename(), renameat2(),
// link(), unlink() and fsync() for the executable (weak definitions, so
// that several test files may include it and the linker keeps one). Each
// but fsync() is shown to the FileCallWatch that is set and then passed on
// to the C library unless a failure armed by a FailingFileCalls matches it.
// A matched call fails with the armed error number and changes nothing, as
// the system's own failure would. fsync() is passed on unless a
// SkippingFileSyncs lives.
#pragma once

#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ornivel::test {

enum class FileCall { Rename, Exchange, Link, Unlink };

// One armed failure: calls of `call` whose name ends in `nameEnd` pass
// `skip` times, then fail `times` times with `error`. The name is the new
// name of a rename or exchange, the file linked of a link and the name
// removed by an unlink.
struct CallFailure {
  FileCall call;
  std::string nameEnd;
  int skip = 0;
  int times = 1;
  int error = EIO;
  // How many calls it failed so far.
  int failed = 0;
};

inline std::vector<CallFailure>*& ArmedCallFailures() {
  static std::vector<CallFailure>* armed = nullptr;
  return armed;
}

// Arms the failures while it lives (one at a time).
class FailingFileCalls {
 public:
  explicit FailingFileCalls(std::vector<CallFailure> failures) : failures_(std::move(failures)) {
    ArmedCallFailures() = &failures_;
  }
  ~FailingFileCalls() { ArmedCallFailures() = nullptr; }
  FailingFileCalls(const FailingFileCalls&) = delete;
  FailingFileCalls& operator=(const FailingFileCalls&) = delete;

  // How many calls the failure at `index` failed.
  int Failed(std::size_t index) const { return failures_.at(index).failed; }

 private:
  std::vector<CallFailure> failures_;
};

// Sees every call of the interposed functions before it is passed on or
// failed, with its name as a failure matches it (never null).
using FileCallWatcher = std::function<void(FileCall call, std::string_view name)>;

inline FileCallWatcher*& WatchingFileCalls() {
  static FileCallWatcher* watcher = nullptr;
  return watcher;
}

// Sets the watcher while it lives (one at a time). In a child process that
// the watcher ends (_exit), the object is never destroyed, which is fine.
class FileCallWatch {
 public:
  explicit FileCallWatch(FileCallWatcher watcher) : watcher_(std::move(watcher)) { WatchingFileCalls() = &watcher_; }
  ~FileCallWatch() { WatchingFileCalls() = nullptr; }
  FileCallWatch(const FileCallWatch&) = delete;
  FileCallWatch& operator=(const FileCallWatch&) = delete;

 private:
  FileCallWatcher watcher_;
};

inline bool& FileSyncsSkipped() {
  static bool skipped = false;
  return skipped;
}

// While it lives, fsync() returns 0 at once without syncing: for tests of
// what a process that dies leaves, which no sync changes (the kernel keeps
// what the process wrote), that would otherwise wait for the disk.
class SkippingFileSyncs {
 public:
  SkippingFileSyncs() { FileSyncsSkipped() = true; }
  ~SkippingFileSyncs() { FileSyncsSkipped() = false; }
  SkippingFileSyncs(const SkippingFileSyncs&) = delete;
  SkippingFileSyncs& operator=(const SkippingFileSyncs&) = delete;
};

// Shows the call to the watcher, then tells whether an armed failure takes
// it; errno is then set.
inline bool FailsHere(FileCall call, const char* callName) {
  if (callName == nullptr) return false;
  if (FileCallWatcher* watcher = WatchingFileCalls()) (*watcher)(call, callName);
  std::vector<CallFailure>* armed = ArmedCallFailures();
  if (armed == nullptr) return false;
  const std::string_view name(callName);
  for (CallFailure& failure : *armed) {
    if (failure.call != call || name.size() < failure.nameEnd.size() ||
        name.substr(name.size() - failure.nameEnd.size()) != failure.nameEnd) {
      continue;
    }
    if (failure.skip > 0) {
      --failure.skip;
      continue;
    }
    if (failure.failed >= failure.times) continue;
    ++failure.failed;
    errno = failure.error;
    return true;
  }
  return false;
}

template <typename Function>
Function NextDefinition(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace ornivel::test

extern "C" __attribute__((weak)) int rename(const char* from, const char* to) noexcept {
  using Rename = int (*)(const char*, const char*);
  static const Rename next = ornivel::test::NextDefinition<Rename>("rename");
  if (ornivel::test::FailsHere(ornivel::test::FileCall::Rename, to)) return -1;
  return next(from, to);
}

extern "C" __attribute__((weak)) int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept {
  using Renameat2 = int (*)(int, const char*, int, const char*, unsigned int);
  static const Renameat2 next = ornivel::test::NextDefinition<Renameat2>("renameat2");
  const auto call = (flags & RENAME_EXCHANGE) != 0 ? ornivel::test::FileCall::Exchange : ornivel::test::FileCall::Rename;
  if (ornivel::test::FailsHere(call, to)) return -1;
  return next(fromFolder, from, toFolder, to, flags);
}

extern "C" __attribute__((weak)) int link(const char* from, const char* to) noexcept {
  using Link = int (*)(const char*, const char*);
  static const Link next = ornivel::test::NextDefinition<Link>("link");
  if (ornivel::test::FailsHere(ornivel::test::FileCall::Link, from)) return -1;
  return next(from, to);
}

extern "C" __attribute__((weak)) int unlink(const char* path) noexcept {
  using Unlink = int (*)(const char*);
  static const Unlink next = ornivel::test::NextDefinition<Unlink>("unlink");
  if (ornivel::test::FailsHere(ornivel::test::FileCall::Unlink, path)) return -1;
  return next(path);
}

extern "C" __attribute__((weak)) int fsync(int descriptor) {
  using Fsync = int (*)(int);
  static const Fsync next = ornivel::test::NextDefinition<Fsync>("fsync");
  return ornivel::test::FileSyncsSkipped() ? 0 : next(descriptor);
}
