// A whole make of a fixed-seed folder of 2,000 sprite PNGs (trimming on,
// bleeding 2, generic XML) beside the bare single-threaded FreeImage work it
// would cost on one core: decoding those files and encoding the pages the
// make wrote. Beside it, the encode of one 4096 x 4096 page of the same
// sprites by the banded encoder on every core and by one thread (FreeImage's
// zlib level 6 save, and the banded encoder as one stream on one worker).
// The sprites are written into a temporary folder at start and removed at
// the end; the closing lines give the ratios against their targets.
#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/build/MakePipeline.h"
#include "engine/build/MakeState.h"
#include "engine/exporters/RegisterExporters.h"
#include "platform/filesystem/FileSystem.h"
#include "tests/engine/build/ImageFixtures.h"
#include "toolkit/parallel/WorkerPool.h"
#include "toolkit/png/PngEncoder.h"

namespace ornivel {
namespace {

constexpr int kSpriteCount = 2000;
constexpr std::uint32_t kSeed = 20240611u;

// The folder the benchmark works in, with the sprites and the make's output.
struct Workspace {
  std::string root;
  std::vector<std::string> sprites;
  // The pages of one make, decoded once, for the encode half.
  std::vector<FIBITMAP*> pages;
  // The one page of the same sprites made at 4096 x 4096.
  FIBITMAP* largePage = nullptr;
};

Workspace& workspace() {
  static Workspace space;
  return space;
}

// A sprite: a soft-edged blob of shaded colour with some grain, inside a
// transparent margin, so trimming, PNG filtering and compression all work as
// they would on drawn art.
test::TestImage Sprite(std::mt19937& random, int index) {
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const int width = pick(12, 96);
  const int height = pick(12, 96);
  const int margin = pick(0, 8);
  const double cx = width / 2.0;
  const double cy = height / 2.0;
  const double rx = std::max(1.0, cx - margin);
  const double ry = std::max(1.0, cy - margin);
  const int hue = pick(0, 255);
  std::uniform_int_distribution<int> grain(0, 15);
  return test::MakeImage(width, height, [&](int x, int y) {
    const double dx = (x + 0.5 - cx) / rx;
    const double dy = (y + 0.5 - cy) / ry;
    const double d = dx * dx + dy * dy;
    if (d > 1.0) return test::Argb(0, 0, 0, 0);
    const int alpha = d > 0.8 ? static_cast<int>(255 * (1.0 - d) / 0.2) : 255;
    const int shade = static_cast<int>(200 * (1.0 - d)) + grain(random);
    return test::Argb(alpha, (hue + shade) & 255, (index * 7 + shade / 2) & 255, (255 - hue + y) & 255);
  });
}

void WriteSprites() {
  Workspace& space = workspace();
  std::string pattern = (std::filesystem::temp_directory_path() / "ornivel-make-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "cannot make a temporary folder\n");
    std::exit(1);
  }
  space.root = pattern;
  platform::CreateFolder(space.root + "/sprites");
  platform::CreateFolder(space.root + "/out");
  std::mt19937 random(kSeed);
  for (int i = 0; i < kSpriteCount; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "sprite_%04d.png", i);
    const std::string path = space.root + "/sprites/" + name;
    if (!test::WriteImageFile(path, Sprite(random, i))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(1);
    }
    space.sprites.push_back(path);
  }
}

// One "Make This" of the sprite folder with pages of at most side x side
// pixels into the folder out; the outcome message.
std::string MakeOnce(int side = 2048, const std::string& out = "out") {
  const std::string& root = workspace().root;
  ResetMakeState();
  RegisterExporters(exporters());
  auto atlas = std::make_shared<TAtlas>();
  atlas->sourcePaths = {root + "/sprites"};
  atlas->destinationPath = root + "/" + out + "/atlas.xml";
  atlas->size = side;
  atlas->trimImages = 1;
  atlas->bleeding = 2;
  currentAtlas() = atlas;
  std::string message;
  if (CollectImages(message)) BuildAtlas(message);
  FreeImages();
  return message;
}

void LoadPages() {
  Workspace& space = workspace();
  for (int page = 0;; ++page) {
    const std::string path = space.root + "/out/atlas_" + std::to_string(page) + ".png";
    if (platform::FileType(path) != platform::PathType::File) break;
    space.pages.push_back(FreeImage_Load(FIF_PNG, path.c_str(), 0));
  }
}

// The sprites do not fit one page of 2048: made at 4096 they give one page
// of that size.
void LoadLargePage() {
  Workspace& space = workspace();
  platform::CreateFolder(space.root + "/large");
  if (MakeOnce(4096, "large") != "Success!") return;
  FIBITMAP* page = FreeImage_Load(FIF_PNG, (space.root + "/large/atlas_0.png").c_str(), 0);
  if (page && FreeImage_GetWidth(page) == 4096 && FreeImage_GetBPP(page) == 32) {
    space.largePage = page;
  } else if (page) {
    FreeImage_Unload(page);
  }
}

BgraPixels LargePagePixels() {
  FIBITMAP* page = workspace().largePage;
  const int height = static_cast<int>(FreeImage_GetHeight(page));
  return BgraPixels{FreeImage_GetScanLine(page, height - 1), -static_cast<std::ptrdiff_t>(FreeImage_GetPitch(page)),
                    static_cast<int>(FreeImage_GetWidth(page)), height};
}

void BM_Make(benchmark::State& state) {
  for (auto _ : state) {
    const std::string message = MakeOnce();
    if (message != "Success!") state.SkipWithError(message.c_str());
  }
  state.counters["pages"] = static_cast<double>(workspace().pages.size());
}

void BM_FreeImageDecodeAndEncode(benchmark::State& state) {
  const Workspace& space = workspace();
  const std::string encoded = space.root + "/encoded.png";
  for (auto _ : state) {
    for (const std::string& path : space.sprites) {
      FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, path.c_str(), 0);
      benchmark::DoNotOptimize(bitmap);
      FreeImage_Unload(bitmap);
    }
    for (FIBITMAP* page : space.pages) FreeImage_Save(FIF_PNG, page, encoded.c_str(), 0);
  }
}

// The page encode as the make runs it: a pool for the one call, every core.
void BM_EncodeLargePageOnEveryCore(benchmark::State& state) {
  const BgraPixels pixels = LargePagePixels();
  std::size_t bytes = 0;
  for (auto _ : state) {
    WorkerPool pool(HardwareWorkerCount());
    const std::optional<std::string> file = EncodePng(pixels, pool);
    if (!file) state.SkipWithError("the page was not encoded");
    bytes = file ? file->size() : 0;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["workers"] = HardwareWorkerCount();
}

// The same page as one deflate stream on the calling thread.
void BM_EncodeLargePageOneStream(benchmark::State& state) {
  const BgraPixels pixels = LargePagePixels();
  std::size_t bytes = 0;
  for (auto _ : state) {
    WorkerPool pool(1);
    const std::optional<std::string> file = PngEncoding(pixels, pool, kPngOneBand).Finish();
    if (!file) state.SkipWithError("the page was not encoded");
    bytes = file ? file->size() : 0;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// FreeImage's own PNG save (libpng, zlib level 6) of the page, into memory.
void BM_EncodeLargePageFreeImage(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    FIMEMORY* memory = FreeImage_OpenMemory();
    if (!FreeImage_SaveToMemory(FIF_PNG, workspace().largePage, memory, PNG_DEFAULT)) {
      state.SkipWithError("FreeImage did not save the page");
    }
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    bytes = size;
    FreeImage_CloseMemory(memory);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_Make)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_FreeImageDecodeAndEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_EncodeLargePageOnEveryCore)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_EncodeLargePageOneStream)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_EncodeLargePageFreeImage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The console report, with the mean real time of each benchmark kept.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred) times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("%u workers\n", HardwareWorkerCount());
    PrintRatio("make / (decode + encode)", "BM_Make", "BM_FreeImageDecodeAndEncode", 0.35);
    PrintRatio("page encode / FreeImage save", "BM_EncodeLargePageOnEveryCore", "BM_EncodeLargePageFreeImage", 0.25);
    PrintRatio("page encode / one stream", "BM_EncodeLargePageOnEveryCore", "BM_EncodeLargePageOneStream", 0.25);
  }

 private:
  void PrintRatio(const char* label, const char* measured, const char* floor, double target) const {
    const auto top = times_.find(measured);
    const auto bottom = times_.find(floor);
    if (top == times_.end() || bottom == times_.end() || bottom->second <= 0) return;
    std::printf("%s = %.3f (target at most %.2f)\n", label, top->second / bottom->second, target);
  }

  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace ornivel

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ornivel::WriteSprites();
  if (ornivel::MakeOnce() != "Success!") return 1;
  ornivel::LoadPages();
  ornivel::LoadLargePage();
  if (!ornivel::workspace().largePage) return 1;
  ornivel::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  for (FIBITMAP* page : ornivel::workspace().pages) FreeImage_Unload(page);
  FreeImage_Unload(ornivel::workspace().largePage);
  ornivel::ResetMakeState();
  std::filesystem::remove_all(ornivel::workspace().root);
  benchmark::Shutdown();
  return 0;
}
