// The image-header reader downloads a web address once per look-up, however
// many of its readers and content tests go through the file, and also when
// the download fails; so too a path of the stream layer's "http::" spelling. The server runs inside the test on 127.0.0.1 and
// counts the requests it answers.
#include "toolkit/imageinfo/ImageInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>

#include "tests/support/ImageTestFiles.h"
#include "tests/support/LocalHttpServer.h"

namespace ornivel {
namespace {

using test::HttpReply;

struct DownloadCase {
  const char* name;
  const char* target;
  // The format found, or "" for none.
  const char* format;
};

class ImageInfoDownloadTest : public ::testing::TestWithParam<DownloadCase> {
 protected:
  ImageInfoDownloadTest()
      : files_(Files()), server_([this](const std::string& target) {
          ++requests_;
          const auto file = files_.find(target);
          return file == files_.end() ? HttpReply::NotFound() : HttpReply::Ok(file->second);
        }) {}

  static std::map<std::string, std::string> Files() {
    const auto image = test::MakeImage(5, 3, [](int x, int y) { return test::Argb(255, 40 * x, 60 * y, 9); });
    const std::string png = test::EncodePng(*image);
    return {
        {"/a.png", png},
        {"/spin.gif", test::EncodeGif(7, 4, {test::Argb(255, 255, 0, 0), test::Argb(255, 0, 0, 255)})},
        // Found only by the content tests, after the reader of its name.
        {"/really.jpg", png},
        {"/really.bmp", test::EncodeGif(7, 4, {test::Argb(255, 255, 0, 0)})},
        {"/noname", png},
        // No reader and no content test accepts it.
        {"/text.jpg", std::string(64, 'x')},
    };
  }

  std::map<std::string, std::string> files_;
  std::atomic<int> requests_{0};
  test::LocalHttpServer server_;
};

// A web address, and the stream layer's own spelling of one.
TEST_P(ImageInfoDownloadTest, DownloadsTheAddressOnceInEverySpelling) {
  ASSERT_TRUE(server_.Listening());
  const DownloadCase& c = GetParam();
  for (const char* prefix : {"http://", "HTTP://", "http::"}) {
    requests_ = 0;
    const std::unique_ptr<QuorImageInfo> info = GetImageInfo(prefix + server_.HostAndTarget(c.target));
    EXPECT_EQ(info ? info->format : "", c.format) << prefix;
    EXPECT_EQ(requests_.load(), 1) << prefix;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageInfoDownloadTest,
    ::testing::Values(DownloadCase{"ReaderOfItsName", "/a.png", "png"},
                      DownloadCase{"GifByName", "/spin.gif", "gif"},
                      DownloadCase{"PngUnderJpegName", "/really.jpg", "png"},
                      DownloadCase{"GifUnderBmpName", "/really.bmp", "gif"},
                      DownloadCase{"NoExtension", "/noname", "png"},
                      DownloadCase{"NoImage", "/text.jpg", ""},
                      DownloadCase{"NotFound", "/missing.png", ""}),
    test::CaseName<DownloadCase>);

}  // namespace
}  // namespace ornivel
