// Include once in a test executable whose cases make real file-system calls
// fail: it defines rename(), renameat2() and link() for the executable, each
// passed on to the C library unless a failure armed by a FailingFileCalls
// matches it. A matched call fails with the armed error number and changes
// nothing, as the system's own failure would.
#pragma once

#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ornivel::test {

enum class FileCall { Rename, Exchange, Link };

// One armed failure: calls of `call` whose name ends in `nameEnd` pass
// `skip` times, then fail `times` times with `error`. The name is the new
// name of a rename or exchange, and the file linked of a link.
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

// True when an armed failure takes this call; errno is then set.
inline bool FailsHere(FileCall call, const char* callName) {
  std::vector<CallFailure>* armed = ArmedCallFailures();
  if (armed == nullptr || callName == nullptr) return false;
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

extern "C" int rename(const char* from, const char* to) noexcept {
  using Rename = int (*)(const char*, const char*);
  static const Rename next = ornivel::test::NextDefinition<Rename>("rename");
  if (ornivel::test::FailsHere(ornivel::test::FileCall::Rename, to)) return -1;
  return next(from, to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept {
  using Renameat2 = int (*)(int, const char*, int, const char*, unsigned int);
  static const Renameat2 next = ornivel::test::NextDefinition<Renameat2>("renameat2");
  const auto call = (flags & RENAME_EXCHANGE) != 0 ? ornivel::test::FileCall::Exchange : ornivel::test::FileCall::Rename;
  if (ornivel::test::FailsHere(call, to)) return -1;
  return next(fromFolder, from, toFolder, to, flags);
}

extern "C" int link(const char* from, const char* to) noexcept {
  using Link = int (*)(const char*, const char*);
  static const Link next = ornivel::test::NextDefinition<Link>("link");
  if (ornivel::test::FailsHere(ornivel::test::FileCall::Link, from)) return -1;
  return next(from, to);
}
