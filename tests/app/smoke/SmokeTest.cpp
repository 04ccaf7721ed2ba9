// Starts the real program as a user would, on Qt's offscreen platform, with
// a settings store in a temporary folder: it must reopen the remembered
// project and keep running, and it must end with status 0 and nothing on
// standard error when the user quits it (by the menu, the close box, or the
// quit confirmation), after answering the confirmation of "&New Project" or
// "&Open Project" included. The user is a small library preloaded into the
// program (driver/QuitDriver.cpp), so the program carries nothing for tests.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
// Start-up and the quitting user's steps, in a sanitised build on a busy
// machine included.
constexpr auto kQuitTimeout = 120s;

std::optional<std::string> StoredSetting(const std::string& name) {
  std::unique_ptr<QuorRegistryKey> key = OpenRegistryKey(kSettingsKeyPath);
  if (!key || !key->HasString(name)) return std::nullopt;
  return key->GetString(name);
}

// A child process started from a program path, ended when the object goes
// if it still runs.
class ChildProcess {
 public:
  // errorsPath: the file that takes the process's standard error (empty:
  // the test's own).
  explicit ChildProcess(const std::string& program, const std::string& errorsPath = "") {
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorsPath.empty()) {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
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

  // Waits up to timeout for the process to end; true when it has.
  bool WaitForEnd(std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
    }
    return !Running();
  }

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

// One start of the program: offscreen, with a settings store of its own.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platform::FileType(kProgram), platform::PathType::File)
        << "build the program first; tests run from the build folder";
  }

  test::TempDir temp;
  test::ScopedEnvironment store{"ORNIVEL_REGISTRY_DIR", temp.File("settings")};
  test::ScopedEnvironment platform{"QT_QPA_PLATFORM", "offscreen"};
};

TEST_F(Program, StartsWithTheRememberedProjectAndKeepsRunning) {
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

// The text without the lines in which Qt's offscreen platform says that it
// lacks a window-system feature asked for ("This plugin does not support
// raise()"): notes of the test's platform, which a desktop does not print.
std::string WithoutOffscreenNotes(const std::string& text) {
  constexpr std::string_view kNote = "This plugin does not support ";
  std::string kept;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string_view line(text.data() + start, end - start);
    if (line.substr(0, kNote.size()) != kNote) kept.append(line);
    start = end;
  }
  return kept;
}

// The program started with the preloaded user (driver/QuitDriver.cpp) who
// goes the way named (ORNIVEL_TEST_QUIT) and quits.
class DrivenProgram : public Program {
 protected:
  // Runs the program to its end; it must end with status 0 and nothing on
  // standard error.
  void RunToTheEnd(const std::string& way) {
    test::ScopedEnvironment driver("LD_PRELOAD", std::string(ORNIVEL_QUIT_DRIVER));
    test::ScopedEnvironment quit("ORNIVEL_TEST_QUIT", way);
    // A sanitised program wants its runtime first among the libraries
    // loaded; the preloaded user comes before it. Without a sanitiser this
    // is unread.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    test::ScopedEnvironment asan(
        "ASAN_OPTIONS",
        std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0");
    // A desktop session has a private runtime folder; without one Qt warns.
    const std::string runtime = temp.File("runtime");
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    test::ScopedEnvironment session("XDG_RUNTIME_DIR", runtime);
    const std::string errors = temp.File("stderr.txt");

    ChildProcess program(kProgram, errors);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForEnd(kQuitTimeout)) << "the program did not end";

    const std::string written =
        WithoutOffscreenNotes(platform::ReadWholeFile(errors).value_or("(no file)"));
    EXPECT_TRUE(WIFEXITED(program.Status()))
        << "ended by signal " << (WIFSIGNALED(program.Status()) ? WTERMSIG(program.Status()) : 0);
    if (WIFEXITED(program.Status())) {
      EXPECT_EQ(WEXITSTATUS(program.Status()), 0);
    }
    EXPECT_EQ(written, "");
  }
};

// How the preloaded user quits.
struct QuitWay {
  const char* name;
  const char* way;
};

void PrintTo(const QuitWay& quit, std::ostream* out) { *out << quit.name; }

class Quitting : public DrivenProgram, public ::testing::WithParamInterface<QuitWay> {};

TEST_P(Quitting, EndsWithStatusZeroAndNothingOnStandardError) { RunToTheEnd(GetParam().way); }

INSTANTIATE_TEST_SUITE_P(
    Ways, Quitting,
    ::testing::Values(QuitWay{"ExitInTheFileMenu", "menu"}, QuitWay{"CloseBox", "closebox"},
                      QuitWay{"UnsavedChangesConfirmed", "confirm"}),
    [](const ::testing::TestParamInfo<QuitWay>& info) { return std::string(info.param.name); });

// "&New Project" or "&Open Project" with unsaved changes, answered Cancel
// and then OK: the user saves in between, so the project file shows what
// Cancel kept, and the remembered project shows what OK opened.
struct ReplaceWay {
  const char* name;
  const char* way;
  // The project remembered at the end: the other one that OK opened, or
  // the first one still (a new project is not remembered).
  bool opensOther;
};

void PrintTo(const ReplaceWay& replace, std::ostream* out) { *out << replace.name; }

class ReplacingAChangedProject : public DrivenProgram,
                                 public ::testing::WithParamInterface<ReplaceWay> {};

TEST_P(ReplacingAChangedProject, AsksFirstAndCancelKeepsTheProject) {
  const ReplaceWay& replace = GetParam();
  const std::string first = temp.Write(
      "first.ornivel", "<?xml version=\"1.0\"?>\n<project><atlases><atlas name=\"First\"/>"
                       "</atlases></project>\n");
  const std::string other = temp.Write(
      "other.ornivel", "<?xml version=\"1.0\"?>\n<project><atlases><atlas name=\"Second\"/>"
                       "</atlases></project>\n");
  {
    std::unique_ptr<QuorRegistryKey> key = CreateRegistryKey(kSettingsKeyPath);
    ASSERT_TRUE(key);
    ASSERT_EQ(key->SetString("lastProjectPath", first), 1);
  }
  test::ScopedEnvironment open("ORNIVEL_TEST_OPEN", other);

  RunToTheEnd(replace.way);

  // Saved after Cancel: the first atlas and the change made before it; the
  // change made before OK was let go.
  const std::string saved = platform::ReadWholeFile(first).value_or("");
  EXPECT_NE(saved.find("<atlas name=\"First\">"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<atlas name=\"Unsaved\">"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Dropped"), std::string::npos) << saved;
  EXPECT_EQ(StoredSetting("lastProjectPath"), replace.opensOther ? other : first);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ReplacingAChangedProject,
    ::testing::Values(ReplaceWay{"NewProject", "new", false},
                      ReplaceWay{"OpenProject", "open", true}),
    [](const ::testing::TestParamInfo<ReplaceWay>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ornivel
