// Speed of the image toolkit on the make pipeline's path (load, trim, cut,
// bleed, save) over a fixed-seed set of 2,000 sprite PNGs, next to the bare
// FreeImage load and save of the same files in the same run. The sprites are
// written into a temporary folder at start and removed at the end.
#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/image/ImageToolKit.h"

namespace {

constexpr int kSpriteCount = 2000;
constexpr int kBleeding = 2;

struct SpriteSet {
  std::string folder;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

// A sprite of random size with transparent margins around a body of noisy
// colour, so trimming has edges to find and PNG has something to compress.
FIBITMAP* MakeSprite(std::mt19937& random) {
  std::uniform_int_distribution<int> side(16, 96);
  std::uniform_int_distribution<int> byte(0, 255);
  const int width = side(random);
  const int height = side(random);
  std::uniform_int_distribution<int> marginX(0, width / 4);
  std::uniform_int_distribution<int> marginY(0, height / 4);
  const int left = marginX(random), right = marginX(random);
  const int top = marginY(random), bottom = marginY(random);
  const int red = byte(random), green = byte(random), blue = byte(random);
  std::uniform_int_distribution<int> noise(-24, 24);
  FIBITMAP* sprite = FreeImage_Allocate(width, height, 32);
  for (int y = 0; y < height; ++y) {
    BYTE* row = FreeImage_GetScanLine(sprite, height - 1 - y);
    for (int x = 0; x < width; ++x) {
      BYTE* pixel = row + 4 * x;
      const bool body = x >= left && x < width - right && y >= top && y < height - bottom;
      auto shade = [&](int base) { return static_cast<BYTE>(std::clamp(base + noise(random), 0, 255)); };
      pixel[FI_RGBA_RED] = body ? shade(red) : 0;
      pixel[FI_RGBA_GREEN] = body ? shade(green) : 0;
      pixel[FI_RGBA_BLUE] = body ? shade(blue) : 0;
      pixel[FI_RGBA_ALPHA] = body ? static_cast<BYTE>(byte(random) | 0x80) : 0;
    }
  }
  return sprite;
}

SpriteSet& Sprites() {
  static SpriteSet set = [] {
    SpriteSet made;
    std::string pattern = (std::filesystem::temp_directory_path() / "ornivel-image-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    made.folder = pattern;
    std::filesystem::create_directory(made.folder + "/out");
    std::mt19937 random(20240601);
    for (int i = 0; i < kSpriteCount; ++i) {
      const std::string name = "sprite" + std::to_string(i) + ".png";
      FIBITMAP* sprite = MakeSprite(random);
      made.inputs.push_back(made.folder + "/" + name);
      made.outputs.push_back(made.folder + "/out/" + name);
      FreeImage_Save(FIF_PNG, sprite, made.inputs.back().c_str(), PNG_DEFAULT);
      FreeImage_Unload(sprite);
    }
    return made;
  }();
  return set;
}

void BareFreeImageLoadSave(benchmark::State& state) {
  const SpriteSet& set = Sprites();
  for (auto _ : state) {
    for (std::size_t i = 0; i < set.inputs.size(); ++i) {
      const char* input = set.inputs[i].c_str();
      FIBITMAP* bitmap = FreeImage_Load(FreeImage_GetFileType(input), input, 0);
      benchmark::DoNotOptimize(FreeImage_Save(FIF_PNG, bitmap, set.outputs[i].c_str(), PNG_DEFAULT));
      FreeImage_Unload(bitmap);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set.inputs.size()));
}

// The toolkit's load and save alone, the same work as the bare run, so the
// toolkit's own cost (whole-file checks, the copy into memory) shows.
void ToolkitLoadSave(benchmark::State& state) {
  const SpriteSet& set = Sprites();
  for (auto _ : state) {
    for (std::size_t i = 0; i < set.inputs.size(); ++i) {
      const auto image = ornivel::LoadImageToolKit(set.inputs[i], 0, 0);
      benchmark::DoNotOptimize(image->save(set.outputs[i]));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set.inputs.size()));
}

void ToolkitLoadTrimBleedSave(benchmark::State& state) {
  const SpriteSet& set = Sprites();
  for (auto _ : state) {
    for (std::size_t i = 0; i < set.inputs.size(); ++i) {
      const auto image = ornivel::LoadImageToolKit(set.inputs[i], 0, 0);
      const ornivel::TrimProps trim = image->GetTrimProps(1, 0, 0, 0, 0, 0, 0, -1, -1);
      const auto cut = image->Cut(trim[ornivel::kTrimLeft], trim[ornivel::kTrimTop],
                                  image->Width() - trim[ornivel::kTrimLeft] - trim[ornivel::kTrimRight],
                                  image->Height() - trim[ornivel::kTrimTop] - trim[ornivel::kTrimBottom]);
      cut->Bleed(kBleeding, 0, 0, 0, 0);
      benchmark::DoNotOptimize(cut->save(set.outputs[i]));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set.inputs.size()));
}

BENCHMARK(BareFreeImageLoadSave)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ToolkitLoadSave)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ToolkitLoadTrimBleedSave)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(Sprites().folder, ignored);
  return 0;
}
