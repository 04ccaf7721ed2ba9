// A disk that fills up, for tests of failed saves: while a FileSizeLimit
// lives, no file of the process can grow beyond the given number of bytes
// (writes past it fail as on a full disk), also for root, who ignores
// permissions. The limit and SIGXFSZ are put back when it goes.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace ornivel::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

}  // namespace ornivel::test
