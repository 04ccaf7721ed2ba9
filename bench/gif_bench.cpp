// Speed of loading an animation of many tiny frames: a GIF of a 16 x 16
// screen whose frames are one pixel each with a graphic control (23 bytes a
// frame), loaded whole as an animation toolkit. The file is written into a
// temporary folder at start and removed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "toolkit/image/AnimationToolKit.h"

namespace {

void Short(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

std::string TinyFramesGif(int frames) {
  std::string gif = "GIF89a";
  Short(gif, 16);
  Short(gif, 16);
  gif += std::string("\x80\x00\x00", 3);
  gif += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
  for (int i = 0; i < frames; ++i) {
    gif += std::string("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8);  // leave in place, delay 10
    gif.push_back(',');
    Short(gif, static_cast<unsigned>(i % 16));
    Short(gif, static_cast<unsigned>(i / 16 % 16));
    Short(gif, 1);
    Short(gif, 1);
    gif.push_back('\0');
    // Code size 2: clear (4), index 1, end (5), three bits each.
    gif += std::string("\x02\x02\x4C\x01\x00", 5);
  }
  gif.push_back(';');
  return gif;
}

void BM_LoadTinyFramesAnimation(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ornivel-gif-bench-" + std::to_string(frames));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "tiny.gif").string();
  std::ofstream(path, std::ios::binary) << TinyFramesGif(frames);
  for (auto _ : state) {
    ornivel::QuorAnimationToolKit animation;
    if (animation.Load(path, 0) != 1 || animation.Length != frames) {
      state.SkipWithError("the animation did not load");
      break;
    }
    benchmark::DoNotOptimize(animation.frames.back()->Width());
  }
  std::filesystem::remove_all(folder);
}

BENCHMARK(BM_LoadTinyFramesAnimation)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
