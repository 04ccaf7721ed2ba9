// The memory and time a make costs on folders whose files cost far more
// than their images can give: sixteen copies of a one-bit 8192 x 8192 PNG
// (8 KB each) for pages of at most 4096 x 4096, which no page can hold, a
// 4 x 4 PNG followed by a sparse 3 GB tail, which the image ends long
// before, and each crafted shape of tests/support/CraftedImages.h alone and
// as sixteen copies. Each make runs in a child process of its own, so that
// its peak resident size is its own: the counters give that peak (peak_MiB)
// and the message the make ended with is checked. The files are written
// into a temporary folder at start (the large ones are sparse or repeat one
// block) and removed at the end.
#include <FreeImage.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/build/MakePipeline.h"
#include "engine/build/MakeState.h"
#include "engine/exporters/RegisterExporters.h"
#include "tests/support/CraftedImages.h"

namespace ornivel {
namespace {

constexpr int kTooLargeCopies = 16;
constexpr int kTooLargeSide = 8192;
constexpr int kPageSide = 4096;
constexpr long long kSparseSize = 3LL << 30;

std::string& root() {
  static std::string folder;
  return folder;
}

// A one-bit image of side x side pixels, all black, as a PNG at path.
bool WriteOneBitPng(const std::string& path, int side) {
  FIBITMAP* bitmap = FreeImage_Allocate(side, side, 1);
  if (!bitmap) return false;
  RGBQUAD* palette = FreeImage_GetPalette(bitmap);
  palette[1].rgbRed = palette[1].rgbGreen = palette[1].rgbBlue = 255;
  const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_Z_BEST_COMPRESSION) != 0;
  FreeImage_Unload(bitmap);
  return saved;
}

bool WriteFixtures() {
  const std::string tooLarge = root() + "/too-large";
  const std::string sparse = root() + "/sparse";
  std::filesystem::create_directories(tooLarge);
  std::filesystem::create_directories(sparse);
  if (!WriteOneBitPng(tooLarge + "/copy00.png", kTooLargeSide)) return false;
  for (int i = 1; i < kTooLargeCopies; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/copy%02d.png", i);
    std::filesystem::copy_file(tooLarge + "/copy00.png", tooLarge + name);
  }
  const std::string tail = sparse + "/tail.png";
  if (!WriteOneBitPng(tail, 4)) return false;
  std::filesystem::resize_file(tail, kSparseSize);
  for (const crafted::Shape& shape : crafted::Shapes()) {
    const std::string one = root() + "/one-" + shape.name;
    const std::string many = root() + "/many-" + shape.name;
    std::filesystem::create_directories(one);
    std::filesystem::create_directories(many);
    if (!shape.write(one + "/" + shape.fileName)) return false;
    for (int i = 0; i < kTooLargeCopies; ++i) {
      if (!shape.write(many + "/" + std::to_string(i) + "-" + shape.fileName)) return false;
    }
  }
  return true;
}

// One "Make This" of the folder into out/atlas.xml with pages of at most
// kPageSide, without trimming; the message it ends with.
std::string MakeFolder(const std::string& folder) {
  ResetMakeState();
  RegisterExporters(exporters());
  auto atlas = std::make_shared<TAtlas>();
  atlas->sourcePaths = {root() + "/" + folder};
  std::filesystem::create_directories(root() + "/out-" + folder);
  atlas->destinationPath = root() + "/out-" + folder + "/atlas.xml";
  atlas->size = kPageSide;
  currentAtlas() = atlas;
  std::string message;
  if (CollectImages(message)) BuildAtlas(message);
  FreeImages();
  ResetMakeState();
  return message;
}

// Makes the folder in a child process: its peak resident size in KiB, or -1
// when the child did not end with the expected message.
long PeakOfMakeInChild(const std::string& folder, const std::string& expected) {
  const pid_t child = ::fork();
  if (child == 0) _exit(MakeFolder(folder) == expected ? 0 : 1);
  int status = 0;
  struct rusage usage {};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// The message a make of the shape's folder ends with: its outcome, or for a
// file that gives no image the failure that names the first file read.
bool EndsAsExpected(const std::string& message, const crafted::Shape& shape) {
  if (*shape.outcome) return message == shape.outcome;
  return message.starts_with("Couldn't open source path '");
}

void RunCase(benchmark::State& state, const std::string& folder, const std::string& expected) {
  long peak = 0;
  for (auto _ : state) {
    peak = PeakOfMakeInChild(folder, expected);
    if (peak < 0) {
      state.SkipWithError(("the make did not end with \"" + expected + "\"").c_str());
      return;
    }
  }
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}

void BM_MakeSixteenImagesTooLargeForAnyPage(benchmark::State& state) {
  RunCase(state, "too-large", "Failed: Not enough space, increase the size!");
}

void BM_MakeFourPixelsBeforeSparseTail(benchmark::State& state) {
  RunCase(state, "sparse", "Success!");
}

// Makes the folder in a child process: its peak resident size in KiB, or -1
// when the child did not end as the shape's outcome says.
long PeakOfShapeMakeInChild(const std::string& folder, const crafted::Shape& shape) {
  const pid_t child = ::fork();
  if (child == 0) _exit(EndsAsExpected(MakeFolder(folder), shape) ? 0 : 1);
  int status = 0;
  struct rusage usage {};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

void RunShape(benchmark::State& state, const std::string& prefix, const crafted::Shape& shape) {
  long peak = 0;
  for (auto _ : state) {
    peak = PeakOfShapeMakeInChild(prefix + shape.name, shape);
    if (peak < 0) {
      state.SkipWithError("the make did not end as the shape's image gives");
      return;
    }
  }
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}

}  // namespace

// One case of each crafted shape alone and one of sixteen copies.
void RegisterShapes() {
  for (const crafted::Shape& shape : crafted::Shapes()) {
    for (const char* prefix : {"one-", "many-"}) {
      benchmark::RegisterBenchmark((std::string("BM_MakeCrafted/") + prefix + shape.name).c_str(),
                                   [prefix, &shape](benchmark::State& state) { RunShape(state, prefix, shape); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1);
    }
  }
}

namespace {

BENCHMARK(BM_MakeSixteenImagesTooLargeForAnyPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MakeFourPixelsBeforeSparseTail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace ornivel

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ornivel::RegisterShapes();
  const char* temporary = std::getenv("TMPDIR");
  std::string folder = std::string(temporary && *temporary ? temporary : "/tmp") + "/make-memory-XXXXXX";
  if (!::mkdtemp(folder.data())) return 1;
  ornivel::root() = folder;
  const bool written = ornivel::WriteFixtures();
  if (written) benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(folder);
  benchmark::Shutdown();
  return written ? 0 : 1;
}
