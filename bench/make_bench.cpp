// A whole make of a fixed-seed folder of 2,000 sprite PNGs (trimming on,
// bleeding 2, generic XML) beside the bare FreeImage work it cannot avoid:
// decoding those files and encoding the pages the make wrote. The sprites
// are written into a temporary folder at start and removed at the end; the
// closing line gives the make's cost as a multiple of decode plus encode.
#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/build/MakePipeline.h"
#include "engine/build/MakeState.h"
#include "engine/exporters/RegisterExporters.h"
#include "platform/filesystem/FileSystem.h"
#include "tests/engine/build/ImageFixtures.h"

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

// One "Make This" of the sprite folder; the outcome message.
std::string MakeOnce() {
  const std::string& root = workspace().root;
  ResetMakeState();
  RegisterExporters(exporters());
  auto atlas = std::make_shared<TAtlas>();
  atlas->sourcePaths = {root + "/sprites"};
  atlas->destinationPath = root + "/out/atlas.xml";
  atlas->size = 2048;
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

BENCHMARK(BM_Make)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_FreeImageDecodeAndEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The console report, with the mean real time of each benchmark kept.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    const auto make = times_.find("BM_Make/min_time:3.000/real_time");
    const auto bare = times_.find("BM_FreeImageDecodeAndEncode/min_time:3.000/real_time");
    if (make == times_.end() || bare == times_.end() || bare->second <= 0) return;
    std::printf("make / (decode + encode) = %.2f (target at most 1.50)\n", make->second / bare->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace ornivel

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ornivel::WriteSprites();
  if (ornivel::MakeOnce() != "Success!") return 1;
  ornivel::LoadPages();
  ornivel::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  for (FIBITMAP* page : ornivel::workspace().pages) FreeImage_Unload(page);
  ornivel::ResetMakeState();
  std::filesystem::remove_all(ornivel::workspace().root);
  benchmark::Shutdown();
  return 0;
}
