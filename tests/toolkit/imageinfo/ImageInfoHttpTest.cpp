// The image-header reader on web addresses, served by a server inside the
// test on 127.0.0.1: "http://" in any letter case is read through the stream
// layer's "http::" download, and the readers work on it unchanged.
#include "toolkit/imageinfo/ImageInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/text/DebugLog.h"
#include "tests/support/ImageTestFiles.h"
#include "tests/support/LocalHttpServer.h"

namespace ornivel {
namespace {

using test::HttpReply;

// Serves a few real image files by target; anything else is not found.
class ImageServer : public ::testing::Test {
 protected:
  ImageServer()
      : files_(Files()), server_([this](const std::string& target) {
          const auto file = files_.find(target);
          return file == files_.end() ? HttpReply::NotFound() : HttpReply::Ok(file->second);
        }) {}

  static std::map<std::string, std::string> Files() {
    const auto image = test::MakeImage(5, 3, [](int x, int y) { return test::Argb(255, 40 * x, 60 * y, 9); });
    return {
        {"/art/a.png", test::EncodePng(*image)},
        {"/art/a.jpg", test::EncodeJpeg(*image)},
        {"/art/spin.gif", test::EncodeGif(7, 4, {test::Argb(255, 255, 0, 0), test::Argb(255, 0, 0, 255)})},
        // A PNG under another name: the content tests find it.
        {"/art/really.jpg", test::EncodePng(*image)},
    };
  }

  std::string Address(const std::string& scheme, const std::string& target) const {
    return scheme + server_.HostAndTarget(target);
  }

  std::map<std::string, std::string> files_;
  test::LocalHttpServer server_;
};

TEST_F(ImageServer, ReadsHeadersOfWebAddresses) {
  ASSERT_TRUE(server_.Listening());
  struct Case {
    const char* scheme;
    const char* target;
    const char* format;
    int width;
    int height;
    int frames;
    // JPEG, PNG and TGA records hold the opened path, the others the path
    // given.
    bool holdsOpenedPath;
  };
  const Case cases[] = {
      {"http://", "/art/a.png", "png", 5, 3, 1, true},
      {"HtTp://", "/art/a.png", "png", 5, 3, 1, true},
      {"HTTP://", "/art/a.jpg", "jpeg", 5, 3, 1, true},
      {"http://", "/art/spin.gif", "gif", 7, 4, 2, false},
      {"http://", "/art/really.jpg", "png", 5, 3, 1, true},
  };
  for (const Case& c : cases) {
    const std::string path = Address(c.scheme, c.target);
    const std::unique_ptr<QuorImageInfo> info = GetImageInfo(path);
    ASSERT_TRUE(info) << path;
    EXPECT_EQ(info->format, c.format) << path;
    EXPECT_EQ(info->width, c.width) << path;
    EXPECT_EQ(info->height, c.height) << path;
    EXPECT_EQ(info->frames, c.frames) << path;
    EXPECT_EQ(info->path, c.holdsOpenedPath ? Address("http::", c.target) : path) << path;
  }
}

TEST_F(ImageServer, AddressThatCannotBeFetchedGivesNoneWithoutLog) {
  ASSERT_TRUE(server_.Listening());
  std::vector<std::string> lines;
  const platform::DebugLogSink previous =
      platform::SetDebugLogSink([&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_FALSE(GetImageInfo(Address("http://", "/art/missing.png")));
  platform::SetDebugLogSink(previous);
  EXPECT_TRUE(lines.empty());
  EXPECT_GE(server_.Connections(), 1);
}

}  // namespace
}  // namespace ornivel
