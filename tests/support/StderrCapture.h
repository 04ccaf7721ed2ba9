// Catches everything written to the process's standard error (file
// descriptor 2, so also what C libraries print) while it lives, in a file in
// a temporary folder; Text() ends the capture and gives what was written.
#pragma once

#include <string>

#include "tests/support/TempDir.h"

namespace ornivel::test {

class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Puts standard error back (once) and returns what was written to it.
  std::string Text();

 private:
  void Restore();
  TempDir dir_;
  std::string path_;
  int saved_ = -1;
};

}  // namespace ornivel::test
