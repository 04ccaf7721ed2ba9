// The main of a fuzz target built without libFuzzer: runs the target on
// given files, each in a child process of its own, so that a fault of a
// library that is not instrumented (and so hidden from the sanitizers)
// shows as a child killed by a signal. Used on builds without sanitizers.
//
//   replay_<target> PATH...   each PATH a file, or a folder whose files
//                             (not its sub-folders) are run in name order
//
// Prints one line per input that failed and a summary; exits 1 when an input
// killed its child, made it exit non-zero or ran longer than kSecondsPerInput.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// As long as libFuzzer lets one input take in the fuzz runs.
constexpr unsigned kSecondsPerInput = 20;

// The files named by the arguments, folders expanded to their files.
std::vector<std::string> Inputs(int argc, char** argv) {
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
      inputs.push_back(path.string());
      continue;
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
      if (entry.is_regular_file(error)) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    inputs.insert(inputs.end(), files.begin(), files.end());
  }
  return inputs;
}

// In the child: reads the file and runs the target on it.
[[noreturn]] void RunOne(const std::string& path) {
  alarm(kSecondsPerInput);
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (!file.good() && !file.eof()) {
    std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
    std::exit(2);
  }
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::exit(0);
}

// Runs one input in a child; true when the child ended normally with 0.
bool Replay(const std::string& path) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "%s: no child process: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  if (child == 0) RunOne(path);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "%s: child lost: %s\n", path.c_str(), std::strerror(errno));
      return false;
    }
  }
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    if (signal == SIGALRM) {
      std::fprintf(stderr, "%s: ran longer than %u s\n", path.c_str(), kSecondsPerInput);
    } else {
      std::fprintf(stderr, "%s: killed by signal %d (%s)\n", path.c_str(), signal, strsignal(signal));
    }
    return false;
  }
  if (WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s: exited with %d\n", path.c_str(), WEXITSTATUS(status));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> inputs = Inputs(argc, argv);
  if (inputs.empty()) {
    std::fprintf(stderr, "usage: %s PATH...\n", argv[0]);
    return 2;
  }
  std::size_t failed = 0;
  for (const std::string& input : inputs) {
    if (!Replay(input)) ++failed;
  }
  std::printf("%s: %zu inputs, %zu failed\n", std::filesystem::path(argv[0]).filename().c_str(),
              inputs.size(), failed);
  return failed == 0 ? 0 : 1;
}
