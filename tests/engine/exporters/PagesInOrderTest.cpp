// Pages composed ahead and encoded side by side still reach the writer and
// the disk strictly in page order, with the pixels of a one-by-one save;
// the first page that cannot be saved (a full disk, or an encode that fails
// on a worker) stops the make with its message and leaves the pages after it
// unwritten, and nothing of the make stays once its output goes.
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/exporters/PageOutput.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/engine/build/ImageFixtures.h"
#include "tests/engine/exporters/ExporterFixture.h"
#include "toolkit/parallel/WorkerPool.h"

namespace ornivel {
namespace {

// Logs the writer calls, and at each BeginPage how many files the folder
// holds (the pages written so far, under their temporary names).
class LoggingWriter : public TPageWriter {
 public:
  explicit LoggingWriter(std::string folder) : folder_(std::move(folder)) {}
  void BeginPage(int, const std::string& pageFileName) override {
    const std::size_t files = platform::ListFolderSorted(folder_).value_or(std::vector<std::string>{}).size();
    log.push_back("begin " + pageFileName + " with " + std::to_string(files) + " on disk");
  }
  void WriteItem(const TImportedImage& item, const TItemGeometry&) override { log.push_back("item " + item.name); }

  std::vector<std::string> log;

 private:
  std::string folder_;
};

// The real encoder, except that one page's encode fails on a worker.
class FailingOnePage : public TPageEncoder {
 public:
  explicit FailingOnePage(int failing) : failing_(failing) {}
  std::unique_ptr<TPendingPage> Start(const QuorImageToolKit& page, WorkerPool& pool) override {
    if (started_++ != failing_) return BandedPngPages().Start(page, pool);
    return std::make_unique<FailedOnAWorker>(pool);
  }

 private:
  class FailedOnAWorker : public TPendingPage {
   public:
    explicit FailedOnAWorker(WorkerPool& pool) {
      pool.Submit([this] {
        ranOn_ = std::this_thread::get_id();
        done_.count_down();
      });
    }
    ~FailedOnAWorker() override { done_.wait(); }
    std::optional<std::string> Finish() override {
      done_.wait();
      // With workers, the failure really came from one of them.
      EXPECT_TRUE(ranOn_ != std::this_thread::get_id() || HardwareWorkerCount() == 1);
      return std::nullopt;
    }

   private:
    std::latch done_{1};
    std::thread::id ranOn_;
  };

  int failing_;
  int started_ = 0;
};

class PagesInOrder : public test::ExporterFixture {
 protected:
  // `pages` pages of side x side; every page gets two items, page 1 a noisy
  // one whose file is far larger than the others.
  void LayOut(int side, int pages) {
    packer->Width = packer->Height = side;
    packer->sheetTotal = pages;
    for (int page = 0; page < pages; ++page) {
      const std::string tag = std::to_string(page);
      AddRecord("a" + tag, page, 4, 4, side / 4, side / 4);
      TImportedImage& b = AddRecord("b" + tag, page, side / 2, side / 3, side / 3, side / 2);
      if (page != 1) continue;
      const std::string noisy = dir.File("noisy.png");
      ASSERT_TRUE(test::WriteImageFile(noisy, test::MakeImage(side / 3, side / 2, [](int x, int y) {
        return static_cast<std::uint32_t>((x * 2654435761u) ^ (y * 40503u) ^ (x * y * 97u)) | 0xFF000000u;
      })));
      b.image = LoadImageToolKit(noisy, 0, 0);
      ASSERT_TRUE(b.image);
    }
  }
  // The page as the toolkit composes and saves it.
  std::optional<test::TestImage> ReferencePage(int page) const {
    auto image = std::make_shared<QuorImageToolKit>();
    image->Create(packer->Width, packer->Height, 255, 0, 255, 0);
    for (const auto& item : importedImages()) {
      if (item->rect && item->rect->sheet == page) image->paste(item->image, item->rect->X, item->rect->Y, 255, 0, 0, 0, -1, -1);
    }
    const std::string path = dir.File("reference.png");
    if (!image->save(path)) return std::nullopt;
    return test::ReadPng(path);
  }
  TAtlasOutput Output() const {
    std::string message;
    return TAtlasOutput(*OutputNamesFor(atlas.destinationPath, message), "xml");
  }
  std::string Page(int page) const { return dir.File("out/atlas_" + std::to_string(page) + ".png"); }
  std::vector<std::string> OutFiles() const { return *platform::ListFolderSorted(dir.File("out")); }
};

// Small pages are composed many ahead, large ones two ahead.
class PagesOfASide : public PagesInOrder, public ::testing::WithParamInterface<int> {};

TEST_P(PagesOfASide, SavedOneAfterAnotherWithThePixelsOfAOneByOneSave) {
  LayOut(GetParam(), 4);
  TAtlasOutput output = Output();
  LoggingWriter writer(dir.File("out"));
  std::string message = "untouched";
  ASSERT_EQ(WritePages(output, *packer, 4, 0, writer, message), 1);
  EXPECT_EQ(message, "untouched");
  EXPECT_EQ(writer.log, (std::vector<std::string>{
                            "begin atlas_0.png with 0 on disk", "item a0", "item b0",
                            "begin atlas_1.png with 1 on disk", "item a1", "item b1",
                            "begin atlas_2.png with 2 on disk", "item a2", "item b2",
                            "begin atlas_3.png with 3 on disk", "item a3", "item b3"}));
  EXPECT_EQ(platform::FileType(Page(0)), platform::PathType::None);
  ASSERT_EQ(output.Commit("", "no description", message), 1) << message;
  for (int page = 0; page < 4; ++page) {
    const auto saved = test::ReadPng(Page(page));
    const auto reference = ReferencePage(page);
    ASSERT_TRUE(saved && reference) << "page " << page;
    EXPECT_TRUE(saved->pixels == reference->pixels) << "page " << page;
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, PagesOfASide, ::testing::Values(256, 2048),
                         [](const auto& info) { return "Side" + std::to_string(info.param); });

TEST_F(PagesInOrder, AFullDiskStopsAtThePageThatDoesNotFitAndRemovesIt) {
  LayOut(256, 6);
  std::string message;
  {
    // Room for the small first page's file, not for the noisy second one.
    TAtlasOutput probeOutput = Output();
    LoggingWriter probe(dir.File("out"));
    ASSERT_EQ(WritePages(probeOutput, *packer, 1, 0, probe, message), 1);
    ASSERT_EQ(probeOutput.Commit("", "no description", message), 1);
  }
  const std::size_t firstPageBytes = platform::ReadWholeFile(Page(0))->size();
  platform::DeleteFile(Page(0));
  platform::DeleteFile(dir.File("out/atlas.xml"));
  LoggingWriter writer(dir.File("out"));
  {
    TAtlasOutput output = Output();
    {
      const test::FileSizeLimit fullDisk(firstPageBytes + 200);
      EXPECT_EQ(WritePages(output, *packer, 6, 0, writer, message), 0);
    }
    EXPECT_EQ(message, "Unable to save image 'atlas_1.png'");
    // Page 0 waits under its temporary name until the output goes.
    EXPECT_EQ(OutFiles().size(), 1u);
  }
  EXPECT_EQ(OutFiles(), std::vector<std::string>{});
  EXPECT_EQ(writer.log, (std::vector<std::string>{"begin atlas_0.png with 0 on disk", "item a0", "item b0",
                                                  "begin atlas_1.png with 1 on disk", "item a1", "item b1"}));
}

TEST_F(PagesInOrder, AnEncodeThatFailsOnAWorkerIsAPageThatCannotBeSaved) {
  LayOut(256, 6);
  LoggingWriter writer(dir.File("out"));
  FailingOnePage encoder(1);
  std::string message;
  {
    TAtlasOutput output = Output();
    EXPECT_EQ(WritePages(output, *packer, 6, 0, writer, encoder, message), 0);
    EXPECT_EQ(message, "Unable to save image 'atlas_1.png'");
    EXPECT_EQ(OutFiles().size(), 1u);
  }
  EXPECT_EQ(OutFiles(), std::vector<std::string>{});
  EXPECT_EQ(writer.log.back(), "item b1");
}

}  // namespace
}  // namespace ornivel
