// Running a piece of work as another user, for tests of what one user's
// process may do to another user's files: a forked child enters a folder,
// drops to the user's ids and runs the work there. Only root can drop to
// another user; callers skip otherwise.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/support/ChildProcess.h"

namespace ornivel::test {

// The user and group that own nothing on the system ("nobody", "nogroup").
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

// Runs work in a child that has entered `folder` (as root, so that the
// folders above it need not be open to the user) and then runs as uid and
// gid with no other groups. What work returns, or nothing when the child
// could not be started, could not take the ids or died. work must not use
// gtest assertions: the child ends with _exit.
inline std::optional<std::string> RunAsUser(uid_t uid, gid_t gid, const std::string& folder,
                                            const std::function<std::string()>& work) {
  const ChildRun run = RunInChild([&] {
    if (::chdir(folder.c_str()) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 ||
        ::geteuid() != uid) {
      ::_exit(2);
    }
    return work();
  });
  if (run.exitCode != 0) return std::nullopt;
  return run.output;
}

}  // namespace ornivel::test
