// A pipe for tests that must not hang: a writer that frees a reader which
// would otherwise wait for a writer for ever.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace ornivel::test {

// While it lives, opens the writing end of the pipe at path whenever a
// reader has it open, writes content into it and closes it, so code that
// opens the pipe to read gets content and an end instead of waiting for
// ever. Code that never opens the pipe is not affected.
class PipeOpener {
 public:
  explicit PipeOpener(std::string path, std::string content = "")
      : path_(std::move(path)), content_(std::move(content)), thread_([this] { Run(); }) {}
  ~PipeOpener() {
    done_ = true;
    thread_.join();
  }
  PipeOpener(const PipeOpener&) = delete;
  PipeOpener& operator=(const PipeOpener&) = delete;

 private:
  void Run() {
    // A reader that closes first makes the write fail (EPIPE) instead of
    // ending the process.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    while (!done_) {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, content_.data(), content_.size());
        ::close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::string path_;
  std::string content_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace ornivel::test
