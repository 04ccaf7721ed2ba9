// Speed of reading XML files with very many attributes on one element: a
// translation file of 200,000 attributes on its root and a project file of
// 100,000 on its atlas, as the tool meets them, beside files of the same
// attributes spread over elements of ten. The translation files are written
// into a temporary folder at start and removed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/project/ProjectFile.h"
#include "toolkit/xml/Language.h"

namespace {

// Attributes a<from>="v" up to a<to - 1>.
std::string Attributes(int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i) text += " a" + std::to_string(i) + "=\"v\"";
  return text;
}

// count attributes on elements named name, perElement on each.
std::string Elements(const std::string& name, int count, int perElement) {
  std::string text;
  for (int i = 0; i < count; i += perElement) text += "<" + name + Attributes(i, std::min(i + perElement, count)) + "/>";
  return text;
}

// The attributes on the root, or spread over sentences.
std::string TranslationFile(int count, bool onTheRoot) {
  if (onTheRoot) return "<language id=\"en\" version=\"1.0\"" + Attributes(0, count) + "><sentances/></language>";
  return "<language id=\"en\" version=\"1.0\"><sentances>" + Elements("sentance", count, 10) + "</sentances></language>";
}

std::string ProjectFile(int count, int perElement) {
  return "<project><atlases>" + Elements("atlas", count, perElement) + "</atlases></project>";
}

void ParseTranslation(benchmark::State& state, bool onTheRoot) {
  ornivel::InitLanguageModule();
  const std::string folder = (std::filesystem::temp_directory_path() / "ornivel-xml-bench").string();
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/language.xml";
  std::ofstream(path, std::ios::binary) << TranslationFile(200000, onTheRoot);
  for (auto _ : state) {
    ornivel::TLanguageSentences map;
    benchmark::DoNotOptimize(ornivel::ParseLanguageFile(path, map));
  }
  std::filesystem::remove_all(folder);
}

void ParseProject(benchmark::State& state, int perElement) {
  const std::string bytes = ProjectFile(100000, perElement);
  for (auto _ : state) benchmark::DoNotOptimize(ornivel::app::ParseProjectFile(bytes));
}

BENCHMARK_CAPTURE(ParseTranslation, OneElementOf200000, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ParseTranslation, ElementsOf10, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseProject, OneElementOf100000, 100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ParseProject, ElementsOf10, 10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
