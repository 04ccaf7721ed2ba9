// The memory and time a make costs on folders whose files cost far more
// than their images can give: sixteen copies of a one-bit 8192 x 8192 PNG
// (8 KB each) for pages of at most 4096 x 4096, which no page can hold, a
// 4 x 4 PNG followed by a sparse 3 GB tail, which the image ends long
// before, and each crafted shape of tests/support/CraftedImages.h alone and
// as sixteen copies, with trimming off and on (an image too large for any
// page is then read for its content, which may fit), and for the large PNGs
// of one opaque pixel the CPU time of only inflating their data. Then what
// a make holds of images that do fit: sixteen one-bit 8180 x 8180 PNGs for
// pages of 8192, each filling a page, made with splitting on (sixteen pages,
// within the budget and one page: goal under 1.5 GB) and off (the measured
// sizes cannot share one page: goal under 2 s and 256 MB), and sixteen
// links to one 16-bit RGBA 8192 x 4096 PNG stored without compression
// (268 MB), too wide for a page of 8192, whose copies the budget counts
// (goal under 1.5 GB). Each make runs in a child process of its own, so
// that its peak resident size is its own: the counters give that peak
// (peak_MiB) and the CPU seconds of the whole make (cpu_s), and the message
// the make ended with is checked. Then small files whose headers claim
// 8180 x 8180, a page of 8192 with its border, over data that run out at
// once (a GIF frame without data, baseline and progressive JPEGs of
// 64 x 64 with their frame headers patched), made at size 8192 with
// trimming off and on: each is no image (goal under 0.5 s and 64 MiB). The
// files are written into a temporary folder at start (the large ones are
// sparse, repeat one block or are links) and removed at the end.
//
// Then makes whose pages are random pixels, so that the encoder's output is
// as large as the pages (BM_NoiseMake/...): noise PNG sources for pages,
// split or not, trimmed or not, and GIF content under a .png name whose
// empty frames make the walk's table far larger than the file. Each
// reports its peak beside its bound (bound_MiB: the budget, one page and
// 64 MiB). By default they run at a quarter of the side (a sixteenth of the
// pixels and of the budget, the GIFs a sixteenth of the frames), so the
// whole benchmark stays quick; with ORNIVEL_MEMORY_ROWS=full in the
// environment they run at full size, under the make's real budget.
#include <FreeImage.h>
#include <benchmark/benchmark.h>
#include <zlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/build/MakePipeline.h"
#include "engine/build/MakePlan.h"
#include "engine/build/MakeState.h"
#include "engine/exporters/RegisterExporters.h"
#include "tests/support/CraftedImages.h"

namespace ornivel {
namespace {

constexpr int kTooLargeCopies = 16;
constexpr int kTooLargeSide = 8192;
constexpr int kPageSide = 4096;
constexpr long long kSparseSize = 3LL << 30;
// Images that fill a page of kFullPageSide with its border and spacing.
constexpr int kFullPageSide = 8192;
constexpr int kPageFillingSide = 8180;
constexpr int kPageFillingCopies = 16;
constexpr int kWideLinks = 16;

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

// A 16-bit RGBA image of width x height, all zero, as a PNG at path whose
// image data are stored without compression.
bool WriteStoredRgba16Png(const std::string& path, int width, int height) {
  FIBITMAP* bitmap = FreeImage_AllocateT(FIT_RGBA16, width, height);
  if (!bitmap) return false;
  const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_Z_NO_COMPRESSION) != 0;
  FreeImage_Unload(bitmap);
  return saved;
}

// copies - 1 copies of the file folder/copy00.png beside it.
void CopyBeside(const std::string& folder, int copies) {
  for (int i = 1; i < copies; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/copy%02d.png", i);
    std::filesystem::copy_file(folder + "/copy00.png", folder + name);
  }
}

bool WriteFittingFixtures() {
  const std::string filling = root() + "/page-filling";
  std::filesystem::create_directories(filling);
  if (!WriteOneBitPng(filling + "/copy00.png", kPageFillingSide)) return false;
  CopyBeside(filling, kPageFillingCopies);
  const std::string wide = root() + "/wide-links";
  std::filesystem::create_directories(wide);
  const std::string target = root() + "/wide-rgba16.png";
  if (!WriteStoredRgba16Png(target, 8192, 4096)) return false;
  for (int i = 0; i < kWideLinks; ++i) {
    std::filesystem::create_symlink(target, wide + "/link" + std::to_string(10 + i) + ".png");
  }
  return true;
}

// The files of a large size claimed over data that run out at once, each
// in a folder of its own.
struct LargeClaim {
  const char* name;
  std::function<std::string()> file;
};

// A JPEG of a 64 x 64 gradient saved with flags, its frame header claiming
// width x height.
std::string JpegClaiming(int flags, unsigned width, unsigned height) {
  FIBITMAP* bitmap = FreeImage_Allocate(64, 64, 24);
  if (!bitmap) return {};
  for (unsigned y = 0; y < 64; ++y) {
    BYTE* row = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
    for (unsigned x = 0; x < 64; ++x) {
      row[3 * x] = static_cast<BYTE>(4 * x);
      row[3 * x + 1] = static_cast<BYTE>(4 * y);
      row[3 * x + 2] = static_cast<BYTE>(x ^ y);
    }
  }
  FIMEMORY* memory = FreeImage_OpenMemory();
  std::string jpeg;
  if (FreeImage_SaveToMemory(FIF_JPEG, bitmap, memory, flags)) {
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    jpeg.assign(reinterpret_cast<const char*>(data), size);
  }
  FreeImage_CloseMemory(memory);
  FreeImage_Unload(bitmap);
  return crafted::WithFrameSize(jpeg, width, height);
}

const std::vector<LargeClaim>& LargeClaims() {
  static const std::vector<LargeClaim> claims = {
      {"GifFrameWithoutData", [] { return crafted::GifOfOneFrame(8180, 8180, ""); }},
      {"BaselineJpeg", [] { return JpegClaiming(90, 8180, 8180); }},
      {"ProgressiveJpeg", [] { return JpegClaiming(90 | JPEG_PROGRESSIVE, 8180, 8180); }},
  };
  return claims;
}

bool WriteLargeClaims() {
  for (const LargeClaim& claim : LargeClaims()) {
    const std::string folder = root() + "/claim-" + claim.name;
    std::filesystem::create_directories(folder);
    const std::string file = claim.file();
    std::ofstream out(folder + "/claim.png", std::ios::binary);
    if (file.empty() || !out.write(file.data(), static_cast<std::streamsize>(file.size()))) return false;
  }
  return true;
}

bool WriteFixtures() {
  const std::string tooLarge = root() + "/too-large";
  const std::string sparse = root() + "/sparse";
  std::filesystem::create_directories(tooLarge);
  std::filesystem::create_directories(sparse);
  if (!WriteOneBitPng(tooLarge + "/copy00.png", kTooLargeSide)) return false;
  CopyBeside(tooLarge, kTooLargeCopies);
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
  return WriteFittingFixtures() && WriteLargeClaims();
}

// One "Make This" of the folder into out/atlas.xml with pages of at most
// side (kPageSide unless given), splitting and trimming as asked, within a
// budget of limit bytes, with the atlas's border and spacing or, tight,
// none; the message it ends with.
std::string MakeFolder(const std::string& folder, int side = kPageSide, int split = 1, int trim = 0,
                       std::int64_t limit = kMakeByteBudget, bool tight = false) {
  ResetMakeState();
  makeByteLimit() = limit;
  RegisterExporters(exporters());
  auto atlas = std::make_shared<TAtlas>();
  atlas->sourcePaths = {root() + "/" + folder};
  std::filesystem::create_directories(root() + "/out-" + folder);
  atlas->destinationPath = root() + "/out-" + folder + "/atlas.xml";
  atlas->size = side;
  atlas->multiplePages = atlas->multiplePagesReal = split;
  atlas->trimImages = atlas->trimImagesReal = trim;
  if (tight) atlas->border = atlas->spacing = 0;
  currentAtlas() = atlas;
  std::string message;
  if (CollectImages(message)) BuildAtlas(message);
  FreeImages();
  ResetMakeState();
  return message;
}

// What a make run in a child process cost: its peak resident size and the
// CPU seconds it took, user and system.
struct ChildCost {
  long peakKiB = 0;
  double cpuSeconds = 0;
};

// Runs make in a child process; its cost, or nullopt when it did not end
// as expected (make gave false).
std::optional<ChildCost> CostOfMakeInChild(const std::function<bool()>& make) {
  const pid_t child = ::fork();
  if (child == 0) _exit(make() ? 0 : 1);
  int status = 0;
  struct rusage usage {};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return ChildCost{usage.ru_maxrss, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// Runs the make in a child process once per iteration and reports its cost.
void Report(benchmark::State& state, const std::function<bool()>& make, const std::string& failure,
            double boundMiB = 0) {
  ChildCost cost;
  for (auto _ : state) {
    const std::optional<ChildCost> measured = CostOfMakeInChild(make);
    if (!measured) {
      state.SkipWithError(failure.c_str());
      return;
    }
    cost = *measured;
  }
  state.counters["peak_MiB"] = static_cast<double>(cost.peakKiB) / 1024.0;
  state.counters["cpu_s"] = cost.cpuSeconds;
  if (boundMiB > 0) state.counters["bound_MiB"] = boundMiB;
}

// The message a make of the shape's folder ends with: its outcome (with
// trimming or without), or for a file that gives no image the failure that
// names the first file read.
bool EndsAsExpected(const std::string& message, const crafted::Shape& shape, int trim) {
  const char* outcome = trim && shape.trimmedOutcome ? shape.trimmedOutcome : shape.outcome;
  if (*outcome) return message == outcome;
  return message.starts_with("Couldn't open source path '");
}

void RunCase(benchmark::State& state, const std::string& folder, const std::string& expected,
             int side = kPageSide, int split = 1) {
  Report(state, [&] { return MakeFolder(folder, side, split) == expected; },
         "the make did not end with \"" + expected + "\"");
}

void BM_MakeSixteenImagesTooLargeForAnyPage(benchmark::State& state) {
  RunCase(state, "too-large", "Failed: Not enough space, increase the size!");
}

void BM_MakeFourPixelsBeforeSparseTail(benchmark::State& state) {
  RunCase(state, "sparse", "Success!");
}

void RunShape(benchmark::State& state, const std::string& prefix, const crafted::Shape& shape, int trim) {
  Report(state, [&] { return EndsAsExpected(MakeFolder(prefix + shape.name, kPageSide, 1, trim), shape, trim); },
         "the make did not end as the shape's image gives");
}

// Only inflating the image data of the shape's files (a PNG of one IDAT
// chunk), with zlib alone: the least any decode of them costs, beside which
// the trimmed make of the same folder is read.
bool InflateFolder(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(root() + "/" + folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t data = 8 + 25 + 8;
    if (png.size() < data) return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(png.data() + data));
    stream.avail_in = static_cast<uInt>(png.size() - data);
    std::string out(65536, '\0');
    int result = Z_OK;
    while (result == Z_OK) {
      stream.next_out = reinterpret_cast<Bytef*>(out.data());
      stream.avail_out = static_cast<uInt>(out.size());
      result = inflate(&stream, Z_NO_FLUSH);
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) return false;
  }
  return true;
}

void BM_MakeSixteenPageFillingImagesSplit(benchmark::State& state) {
  RunCase(state, "page-filling", "Success!", kFullPageSide, 1);
}

void BM_MakeSixteenPageFillingImagesOnOnePage(benchmark::State& state) {
  RunCase(state, "page-filling", "Failed: Not enough space, increase the size!", kFullPageSide, 0);
}

void BM_MakeSixteenLinksToOneWide16BitImage(benchmark::State& state) {
  RunCase(state, "wide-links", "Failed: Not enough space, increase the size!", kFullPageSide, 1);
}

// A make of noise: count sources of side x side pixels (or GIFs of a
// screen of side x side and gifFrames empty frames) for pages of at most
// pageSide without border or spacing, at full size; the rows run at
// size / scale of it.
struct NoiseRow {
  const char* name;
  int count;
  int side;
  int pageSide;
  int split;
  int trim;
  const char* outcome;
  int gifFrames = 0;
};

constexpr NoiseRow kNoiseRows[] = {
    {"300Sources1024AtSize2048", 300, 1024, 2048, 1, 0, "Success!"},
    {"24Sources4096AtSize4096", 24, 4096, 4096, 1, 0, "Success!"},
    {"100Sources2048AtSize8192", 100, 2048, 8192, 1, 0, "Success!"},
    {"24Sources4096OnOnePageTrimmed", 24, 4096, 4096, 0, 1, "Failed: Not enough space, increase the size!"},
    {"16GifsOf2000000EmptyFramesAtSize64", 16, 100, 64, 1, 0, "Failed: Not enough space, increase the size!",
     2000000},
    {"48Sources2000AtSize4096", 48, 2000, 4096, 1, 0, "Success!"},
};

// The side divisor of the rows: 1 with ORNIVEL_MEMORY_ROWS=full, else 4.
int NoiseScale() {
  const char* rows = std::getenv("ORNIVEL_MEMORY_ROWS");
  return rows && std::string_view(rows) == "full" ? 1 : 4;
}

// A noise PNG of side x side opaque random pixels at path, stored without
// compression (noise does not compress anyway).
bool WriteNoisePng(const std::string& path, int side, std::uint32_t seed) {
  FIBITMAP* bitmap = FreeImage_Allocate(side, side, 32);
  if (!bitmap) return false;
  std::mt19937 random(seed);
  for (int y = 0; y < side; ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(FreeImage_GetScanLine(bitmap, y));
    for (int x = 0; x < side; ++x) line[x] = static_cast<std::uint32_t>(random()) | 0xFF000000u;
  }
  const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_Z_NO_COMPRESSION) != 0;
  FreeImage_Unload(bitmap);
  return saved;
}

// A GIF of a side x side screen without colour table and `frames` frames of
// 0 x 0 without data (12 bytes each) at path.
bool WriteEmptyFramesGif(const std::string& path, int side, int frames) {
  std::string gif = "GIF89a";
  gif += {static_cast<char>(side & 255), static_cast<char>(side >> 8), static_cast<char>(side & 255),
          static_cast<char>(side >> 8), '\0', '\0', '\0'};
  const std::string frame("\x2C\0\0\0\0\0\0\0\0\0\x02\0", 12);
  gif.reserve(gif.size() + frame.size() * static_cast<std::size_t>(frames) + 1);
  for (int i = 0; i < frames; ++i) gif += frame;
  gif += '\x3B';
  std::ofstream out(path, std::ios::binary);
  out.write(gif.data(), static_cast<std::streamsize>(gif.size()));
  return static_cast<bool>(out);
}

// The folder of the row's sources: a few distinct noise files and links
// to them, so that writing them stays quick; every one is read on its own.
bool WriteNoiseRow(const NoiseRow& row, int scale) {
  const std::string folder = root() + "/noise-" + row.name;
  std::filesystem::create_directories(folder);
  constexpr int kDistinct = 4;
  for (int i = 0; i < row.count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/n%03d.png", i);
    const std::string path = folder + name;
    if (i >= kDistinct) {
      char first[32];
      std::snprintf(first, sizeof first, "/n%03d.png", i % kDistinct);
      std::filesystem::create_hard_link(folder + first, path);
      continue;
    }
    const bool written = row.gifFrames > 0
                             ? WriteEmptyFramesGif(path, row.side, row.gifFrames / (scale * scale))
                             : WriteNoisePng(path, row.side / scale, 1000u + static_cast<std::uint32_t>(i));
    if (!written) return false;
  }
  return true;
}

void RunNoiseRow(benchmark::State& state, const NoiseRow& row, int scale) {
  const std::int64_t limit = kMakeByteBudget / (scale * scale);
  const int pageSide = row.pageSide / scale;
  const std::string folder = "noise-" + std::string(row.name);
  const double bound = static_cast<double>(limit + 4 * std::int64_t{pageSide} * pageSide) / (1 << 20) + 64;
  Report(
      state, [&] { return MakeFolder(folder, pageSide, row.split, row.trim, limit, true) == row.outcome; },
      "the make did not end with \"" + std::string(row.outcome) + "\"", bound);
}

}  // namespace

// The makes of noise, at the scale asked for.
bool RegisterNoiseRows() {
  const int scale = NoiseScale();
  for (const NoiseRow& row : kNoiseRows) {
    if (!WriteNoiseRow(row, scale)) return false;
    benchmark::RegisterBenchmark(("BM_NoiseMake/" + std::string(row.name)).c_str(),
                                 [&row, scale](benchmark::State& state) { RunNoiseRow(state, row, scale); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
  }
  return true;
}

// One case of each crafted shape alone and one of sixteen copies; for the
// large PNGs of little content, their inflate alone beside.
void RegisterShapes() {
  for (const char* name : {"RgbaOneOpaquePixel", "Rgba16OneOpaquePixel"}) {
    for (const char* prefix : {"one-", "many-"}) {
      const std::string folder = std::string(prefix) + name;
      benchmark::RegisterBenchmark(("BM_InflateOnly/" + folder).c_str(),
                                   [folder](benchmark::State& state) {
                                     Report(state, [&] { return InflateFolder(folder); }, "the data did not inflate");
                                   })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1);
    }
  }
  for (const crafted::Shape& shape : crafted::Shapes()) {
    for (int trim : {0, 1}) {
      for (const char* prefix : {"one-", "many-"}) {
        benchmark::RegisterBenchmark(
            (std::string(trim ? "BM_MakeCraftedTrimmed/" : "BM_MakeCrafted/") + prefix + shape.name).c_str(),
            [prefix, &shape, trim](benchmark::State& state) { RunShape(state, prefix, shape, trim); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
      }
    }
  }
}

// Each large claim made at size 8192, trimmed and not.
void RegisterLargeClaims() {
  for (const LargeClaim& claim : LargeClaims()) {
    for (int trim : {0, 1}) {
      const std::string folder = std::string("claim-") + claim.name;
      benchmark::RegisterBenchmark(
          (std::string(trim ? "BM_MakeLargeClaimTrimmed/" : "BM_MakeLargeClaim/") + claim.name).c_str(),
          [folder, trim](benchmark::State& state) {
            Report(state,
                   [&] {
                     return MakeFolder(folder, kFullPageSide, 1, trim).starts_with("Couldn't open source path '");
                   },
                   "the make did not fail on the file");
          })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1);
    }
  }
}

namespace {

BENCHMARK(BM_MakeSixteenImagesTooLargeForAnyPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MakeFourPixelsBeforeSparseTail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MakeSixteenPageFillingImagesSplit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MakeSixteenPageFillingImagesOnOnePage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MakeSixteenLinksToOneWide16BitImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace ornivel

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ornivel::RegisterShapes();
  ornivel::RegisterLargeClaims();
  const char* temporary = std::getenv("TMPDIR");
  std::string folder = std::string(temporary && *temporary ? temporary : "/tmp") + "/make-memory-XXXXXX";
  if (!::mkdtemp(folder.data())) return 1;
  ornivel::root() = folder;
  const bool written = ornivel::WriteFixtures() && ornivel::RegisterNoiseRows();
  if (written) benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(folder);
  benchmark::Shutdown();
  return written ? 0 : 1;
}
