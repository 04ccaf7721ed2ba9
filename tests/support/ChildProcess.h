// Running a piece of work in a forked child, for tests whose work changes
// the process for good (its mounts, its user): what the work returns comes
// back through a pipe, with the child's exit status.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace ornivel::test {

struct ChildRun {
  // The child's exit code; -1 when it could not be started or died of a
  // signal.
  int exitCode = -1;
  // What work returned (as far as the child sent it).
  std::string output;
};

// In a child of RunInChild: the pipe to the parent.
inline int& ParentChannel() {
  static int channel = -1;
  return channel;
}

// In a child of RunInChild: sends text to the parent now, for work that may
// end the child itself (with _exit) and must first say where it stood.
// False when the text cannot be sent whole.
inline bool SendToParent(std::string_view text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t written = ::write(ParentChannel(), text.data() + sent, text.size() - sent);
    if (written <= 0) return false;
    sent += static_cast<std::size_t>(written);
  }
  return true;
}

// Forks a child that runs work and sends back what it returns, then exits
// with 0 (1 when the text cannot be sent). work may end the child itself
// with _exit and a code of its own; it must not use gtest assertions.
inline ChildRun RunInChild(const std::function<std::string()>& work) {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return {};
  }
  if (child == 0) {
    ::close(channel[0]);
    ParentChannel() = channel[1];
    ::_exit(SendToParent(work()) ? 0 : 1);
  }
  ::close(channel[1]);
  ChildRun run;
  char buffer[65536];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    run.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

}  // namespace ornivel::test
