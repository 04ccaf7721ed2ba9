// Speed of reading XML files with very many attributes on one element: a
// translation file of 200,000 attributes on its root and a project file of
// 100,000 on its atlas, as the tool meets them, beside files of the same
// attributes spread over elements of ten. Then files under many namespace
// declarations: 100 nested elements declaring 999 prefixes each with 100
// elements of 999 attributes of the outermost prefix (refused), and files
// of about 3 MB at the bound (one element declaring as many prefixes as the
// bound lets, then small elements or attributes all of its first prefix),
// and a file that declares 100,000 defaults for one element after a fault.
// The translation files are written into a temporary folder at start and
// removed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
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

// levels nested elements declaring perLevel prefixes each, holding elements
// of attributes attributes, all with the outermost element's first prefix
// (prefixed itself when prefixedName is set), until bytes are written.
std::string NamespaceNest(int levels, int perLevel, int attributes, bool prefixedName, std::size_t bytes) {
  std::string text;
  for (int level = 0; level < levels; ++level) {
    text += "<n";
    for (int i = 0; i < perLevel; ++i) text += " xmlns:p" + std::to_string(level) + "_" + std::to_string(i) + "=\"urn:x\"";
    text += ">";
  }
  std::string element = prefixedName ? "<p0_0:a" : "<a";
  for (int i = 0; i < attributes; ++i) element += " p0_0:a" + std::to_string(i) + "=\"v\"";
  element += "/>";
  while (text.size() < bytes) text += element;
  for (int level = 0; level < levels; ++level) text += "</n>";
  return text;
}

// The 2.77 MB file: 100 elements of 999 attributes under 100 levels.
std::string DeepNamespaces() { return NamespaceNest(100, 999, 999, false, 2700000); }

void ParseTranslationText(benchmark::State& state, const std::string& body) {
  ornivel::InitLanguageModule();
  const std::string folder = (std::filesystem::temp_directory_path() / "ornivel-xml-bench").string();
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/language.xml";
  std::ofstream(path, std::ios::binary) << "<language id=\"en\" version=\"1.0\"><sentances>" << body
                                        << "</sentances></language>";
  for (auto _ : state) {
    ornivel::TLanguageSentences map;
    benchmark::DoNotOptimize(ornivel::ParseLanguageFile(path, map));
  }
  std::filesystem::remove_all(folder);
}

std::string InAtlas(const std::string& body) {
  return "<project><atlases><atlas name=\"sheet\">" + body + "</atlas></atlases></project>";
}

// A comment that is not well-formed (libxml2 then reads on without building
// the tree), then a document type declaring 100,000 defaults for the
// element atlas, and 100,000 atlas elements.
std::string DefaultsAfterAFault() {
  std::string text = "<!-- a -- b --><!DOCTYPE project [";
  for (int i = 0; i < 100000; ++i) text += "<!ATTLIST atlas d" + std::to_string(i) + " CDATA \"v\">";
  text += "]><project><atlases>";
  for (int i = 0; i < 100000; ++i) text += "<atlas/>";
  return text + "</atlases></project>";
}

void ParseProjectText(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) benchmark::DoNotOptimize(ornivel::app::ParseProjectFile(bytes));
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
BENCHMARK_CAPTURE(ParseTranslationText, DeepNamespaces, DeepNamespaces())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseProjectText, DeepNamespaces, InAtlas(DeepNamespaces()))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseProjectText, SmallPrefixedElementsUnder999, InAtlas(NamespaceNest(1, 999, 0, true, 3000000)))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseProjectText, SmallElementsUnder999, InAtlas(NamespaceNest(1, 999, 0, false, 3000000)))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseProjectText, Attributes500Under500, InAtlas(NamespaceNest(1, 500, 500, true, 3000000)))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseProjectText, DefaultsAfterAFault, DefaultsAfterAFault())->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
