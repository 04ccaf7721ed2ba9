// Loading many files on the workers of a pool, measured first and decoded
// after: the images come back in path order up to the first file that gives
// none, whatever the number of workers, and the debug log hears only the
// files a one-by-one load would have read, on the calling thread.
#include "toolkit/image/ImageBatchLoad.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/text/DebugLog.h"
#include "tests/support/ImageTestFiles.h"
#include "tests/support/TempDir.h"
#include "toolkit/image/ImageToolKit.h"

namespace ornivel {
namespace {

// The budget of a make, as large as its images ever need here.
constexpr std::int64_t kBatchBudget = std::int64_t{1} << 30;

class ImageBatch : public ::testing::Test {
 protected:
  // File i is a PNG of (i + 1) x 2 pixels, or the given bytes for the
  // indices in `broken`.
  std::vector<std::string> Files(int count, const std::vector<std::pair<int, std::string>>& broken) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      std::string bytes;
      for (const auto& [index, content] : broken) {
        if (index == i) bytes = content;
      }
      if (bytes.empty()) bytes = test::EncodePng(*test::MakeImage(i + 1, 2, [i](int x, int) { return test::Argb(255, i, x, 7); }));
      paths.push_back(dir.Write("f" + std::to_string(100 + i) + ".png", bytes));
    }
    return paths;
  }
  test::TempDir dir;
  SharedBudget budget{kBatchBudget};
};

// The tasks that keep every measured image.
std::vector<QuorDecodeTask> KeepAll(const QuorImageBatch& batch) {
  std::vector<QuorDecodeTask> tasks;
  for (const QuorBatchImage& image : batch.images) tasks.push_back(QuorDecodeTask{image.origin, true});
  return tasks;
}

TEST_F(ImageBatch, ImagesComeInPathOrderUpToTheFirstFileThatGivesNone) {
  const std::vector<std::string> paths = Files(40, {{13, "not an image"}, {30, "neither"}});
  for (const unsigned workers : {1u, 3u, 8u}) {
    WorkerPool pool(workers);
    const QuorImageBatch batch = MeasureImageFiles(paths, pool, {}, budget);
    ASSERT_EQ(batch.firstFailure, std::optional<std::size_t>(13)) << workers;
    ASSERT_EQ(batch.images.size(), 13u) << workers;
    const QuorDecodeBatch decoded = DecodeOrigins(KeepAll(batch), pool, budget);
    ASSERT_FALSE(decoded.firstFailure) << workers;
    ASSERT_EQ(decoded.images.size(), 13u) << workers;
    for (std::size_t i = 0; i < batch.images.size(); ++i) {
      // Measured only: the pixels come from the decode.
      EXPECT_FALSE(batch.images[i].image);
      EXPECT_EQ(batch.images[i].width, static_cast<int>(i) + 1);
      const QuorImageToolKit& image = *decoded.images[i].image;
      EXPECT_EQ(image.Width(), static_cast<int>(i) + 1) << workers;
      EXPECT_EQ(test::PixelAt(image, 0, 0), test::Argb(255, static_cast<unsigned>(i), 0, 7)) << workers;
      // Stored as a one-by-one load stores it.
      const auto alone = LoadImageToolKit(paths[i], 0, 0);
      EXPECT_EQ(image.path, alone->path);
      EXPECT_EQ(image.Frame, 0);
      EXPECT_EQ(image.shared, 0);
    }
  }
}

TEST_F(ImageBatch, EveryFileGivesAnImageOrNoneAreAsked) {
  WorkerPool pool(4);
  const QuorImageBatch all = MeasureImageFiles(Files(25, {}), pool, {}, budget);
  EXPECT_FALSE(all.firstFailure);
  EXPECT_EQ(all.images.size(), 25u);
  const QuorImageBatch none = MeasureImageFiles({}, pool, {}, budget);
  EXPECT_FALSE(none.firstFailure);
  EXPECT_TRUE(none.images.empty());
}

TEST_F(ImageBatch, TheDebugLogHearsTheFilesUpToTheFirstFailureOnTheCallingThread) {
  // A JPEG whose scan keeps one byte of its data passes the gate (a bit
  // for each of its six blocks), and the decoder reports it while it
  // decodes (each block takes two bits at least): one line for each such
  // file, as it is decoded.
  const std::string jpeg = test::EncodeJpeg(*test::MakeImage(16, 8, [](int, int) { return test::Argb(255, 9, 9, 9); }));
  const std::size_t scan = jpeg.rfind("\xFF\xDA");
  const std::size_t scanHeader = 2 + (static_cast<std::uint8_t>(jpeg[scan + 2]) << 8 | static_cast<std::uint8_t>(jpeg[scan + 3]));
  const std::string cut = jpeg.substr(0, scan + scanHeader + 1) + "\xFF\xD9";
  const std::vector<std::string> paths = Files(30, {{6, cut}, {20, cut}});
  std::vector<std::string> lines;
  std::vector<std::thread::id> threads;
  const platform::DebugLogSink previous = platform::SetDebugLogSink([&](std::string_view line) {
    lines.emplace_back(line);
    threads.push_back(std::this_thread::get_id());
  });
  WorkerPool pool(4);
  const QuorImageBatch batch = MeasureImageFiles(paths, pool, {}, budget);
  EXPECT_FALSE(batch.firstFailure);
  EXPECT_TRUE(lines.empty()) << "measured, not decoded";
  const QuorDecodeBatch decoded = DecodeOrigins(KeepAll(batch), pool, budget);
  platform::SetDebugLogSink(previous);
  EXPECT_EQ(decoded.firstFailure, std::optional<std::size_t>(6));
  EXPECT_EQ(decoded.images.size(), 6u);
  ASSERT_EQ(lines.size(), 1u) << "the lines of file 20, after the first failure, are dropped";
  EXPECT_TRUE(lines[0].starts_with("libjpeg: ")) << lines[0];
  for (const std::thread::id thread : threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace ornivel
