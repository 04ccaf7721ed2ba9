// Standard error redirected into a file for a test.
#include "tests/support/StderrCapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ornivel::test {

StderrCapture::StderrCapture() : path_(dir_.File("stderr.txt")) {
  // Flushing first sends output buffered before the capture to the old standard error rather than
  // into the file.
  std::fflush(stderr);
  const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) throw std::runtime_error("cannot create " + path_);
  // The duplicate keeps the original standard error open so Restore can put it back.
  saved_ = ::dup(STDERR_FILENO);
  const bool redirected = saved_ >= 0 && ::dup2(file, STDERR_FILENO) >= 0;
  ::close(file);
  // file is closed whether or not dup2 worked, because descriptor 2 then holds its own reference
  // to the file.
  if (!redirected) throw std::runtime_error("cannot redirect standard error");
}

StderrCapture::~StderrCapture() { Restore(); }

void StderrCapture::Restore() {
  // saved_ of -1 marks standard error as already restored, so Text and the destructor together
  // restore it only once.
  if (saved_ < 0) return;
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  saved_ = -1;
}

std::string StderrCapture::Text() {
  // Restoring first flushes what is still buffered into the file, so the read below sees all of
  // it.
  Restore();
  std::ifstream in(path_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace ornivel::test
