// Desktop services for the system-extras tests: keys held down by the test,
// a pointer position or none, and file requesters that record what they
// were asked and answer with queued files. Installed while it lives.
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <set>
#include <vector>

#include "toolkit/system/DesktopServices.h"

namespace ornivel::test {

class FakeDesktop : public DesktopServices {
 public:
  FakeDesktop() : previous_(InstallDesktopServices(this)) {}
  ~FakeDesktop() override { InstallDesktopServices(previous_); }
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;

  std::vector<platform::ChosenFile> RequestFiles(const platform::FileRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) return {};
    std::vector<platform::ChosenFile> answer = answers.front();
    answers.pop_front();
    return answer;
  }
  bool VirtualKeyDown(int virtualKey) override {
    asked.push_back(virtualKey);
    return down.count(virtualKey) != 0;
  }
  std::optional<std::array<int, 2>> CursorPosition() override { return cursor; }

  std::vector<platform::FileRequest> requests;
  std::deque<std::vector<platform::ChosenFile>> answers;
  std::set<int> down;
  std::vector<int> asked;
  std::optional<std::array<int, 2>> cursor;

 private:
  DesktopServices* previous_;
};

}  // namespace ornivel::test
