// Running a piece of work as another user, for tests of what one user's
// process may do to another user's files: a forked child enters a folder,
// drops to the user's ids and runs the work there; its text comes back
// through a pipe. Only root can drop to another user; callers skip
// otherwise.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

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
  int channel[2];
  if (::pipe(channel) != 0) return std::nullopt;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(channel[0]);
    if (::chdir(folder.c_str()) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 ||
        ::geteuid() != uid) {
      ::_exit(1);
    }
    const std::string output = work();
    std::size_t sent = 0;
    while (sent < output.size()) {
      const ssize_t written = ::write(channel[1], output.data() + sent, output.size() - sent);
      if (written <= 0) ::_exit(1);
      sent += static_cast<std::size_t>(written);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

}  // namespace ornivel::test
