// Starts the real program as a user would, on Qt's offscreen platform, with
// a settings store in a temporary folder that names the demo project as the
// last project: the program must still run once it has started, and must
// have reopened the project (which writes both remembered paths back).
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/filesystem/FileSystem.h"
#include "tests/platform/registry/StoreFolderFixture.h"
#include "toolkit/registry/RegistryKey.h"

extern char** environ;

namespace ornivel {
namespace {

using namespace std::chrono_literals;

// The program as the build makes it, seen from the build folder (the tests'
// working folder).
constexpr const char* kProgram = "app/ornivel";
constexpr const char* kSettingsKeyPath = "HKEY_CURRENT_USER\\Software\\quor\\ornivel";
constexpr auto kStartUpTimeout = 60s;

std::optional<std::string> StoredSetting(const std::string& name) {
  std::unique_ptr<QuorRegistryKey> key = OpenRegistryKey(kSettingsKeyPath);
  if (!key || !key->HasString(name)) return std::nullopt;
  return key->GetString(name);
}

// A child process started from a program path, ended when the object goes
// if it still runs.
class ChildProcess {
 public:
  explicit ChildProcess(const std::string& program) {
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = 0;
  }
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ != 0; }

  // True while the process has not ended.
  bool Running() {
    if (pid_ == 0 || exited_) return false;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return !exited_;
  }
  int Status() const { return status_; }

  // Ends the process (politely first) and collects it.
  void Stop() {
    if (!Running()) return;
    kill(pid_, SIGTERM);
    for (int wait = 0; wait < 50 && Running(); ++wait) std::this_thread::sleep_for(100ms);
    if (Running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      exited_ = true;
    }
  }

 private:
  pid_t pid_ = 0;
  bool exited_ = false;
  int status_ = 0;
};

TEST(Program, StartsWithTheRememberedProjectAndKeepsRunning) {
  ASSERT_EQ(platform::FileType(kProgram), platform::PathType::File)
      << "build the program first; tests run from the build folder";
  test::TempDir temp;
  test::ScopedEnvironment store("ORNIVEL_REGISTRY_DIR", temp.File("settings"));
  test::ScopedEnvironment platform("QT_QPA_PLATFORM", "offscreen");
  const std::string project = ORNIVEL_SOURCE_DIR "/examples/demo.ornivel";
  {
    std::unique_ptr<QuorRegistryKey> key = CreateRegistryKey(kSettingsKeyPath);
    ASSERT_TRUE(key);
    ASSERT_EQ(key->SetString("lastProjectPath", project), 1);
  }
  ASSERT_FALSE(StoredSetting("lastSourcePath"));

  ChildProcess program(kProgram);
  ASSERT_TRUE(program.Started());

  // Loading the project writes both remembered paths; the second one is new.
  const auto deadline = std::chrono::steady_clock::now() + kStartUpTimeout;
  while (!StoredSetting("lastSourcePath") && program.Running() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
  }
  std::this_thread::sleep_for(500ms);

  ASSERT_TRUE(program.Running()) << "the program ended with status " << program.Status();
  EXPECT_EQ(StoredSetting("lastSourcePath"), "");
  EXPECT_EQ(StoredSetting("lastProjectPath"), project);
  program.Stop();
}

}  // namespace
}  // namespace ornivel
