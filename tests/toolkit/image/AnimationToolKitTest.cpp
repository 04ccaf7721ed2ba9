#include "toolkit/image/AnimationToolKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/ImageTestFiles.h"
#include "tests/support/TempDir.h"
#include "toolkit/driver/SystemDriver.h"
#include "toolkit/imagedecode/GifPages.h"
#include "toolkit/imageinfo/ImageInfo.h"

namespace ornivel {
namespace {

using test::Argb;
using test::PixelAt;

const std::vector<std::uint32_t> kColours = {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0),
                                             Argb(255, 0, 0, 255)};

// A GIF whose canvas is width x height with frameCount frames of one pixel
// of palette colour 0 (black) at (0, 0), built byte by byte; frameWidth and
// frameHeight only change what the descriptors state.
std::string TinyFramesGif(unsigned width, unsigned height, int frameCount, unsigned frameWidth = 1,
                          unsigned frameHeight = 1) {
  test::ByteWriter gif;
  gif.text("GIF89a").le16(width).le16(height).u8(0x80).u8(0).u8(0);
  gif.u8(0).u8(0).u8(0).u8(255).u8(255).u8(255);  // two colours
  for (int i = 0; i < frameCount; ++i) {
    gif.u8(0x2C).le16(0).le16(0).le16(frameWidth).le16(frameHeight).u8(0);
    // Code size 2: clear (4), index 0, end (5), three bits each.
    gif.u8(2).u8(2).u8(0x44).u8(0x01).u8(0);
  }
  gif.u8(0x3B);
  return gif.bytes();
}

// An image descriptor after the trailer: the header reader counts it as a
// frame, FreeImage's reader stops at the trailer before it.
std::string WithPhantomFrame(std::string gif) {
  return gif + test::ByteWriter().u8(0x2C).le16(0).le16(0).le16(1).le16(1).u8(0).bytes();
}

class AnimationTest : public ::testing::Test {
 protected:
  std::string ThreeFrames(const std::string& name = "anim.gif") {
    return dir.Write(name, test::EncodeGif(6, 5, kColours));
  }

  // The frames hold the colours of kColours, from the given frames on.
  void ExpectColours(const QuorAnimationToolKit& animation) {
    ASSERT_EQ(animation.Length, 3);
    ASSERT_EQ(animation.frames.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(animation.frames[i]);
      ASSERT_EQ(animation.frames[i]->isValid(), 1) << i;
      EXPECT_EQ(animation.frames[i]->Width(), 6);
      EXPECT_EQ(PixelAt(*animation.frames[i], 5, 4), kColours[i]) << i;
    }
  }

  test::TempDir dir;
};

TEST_F(AnimationTest, LoadsEveryFrameAsComposed) {
  const std::string path = ThreeFrames();
  QuorAnimationToolKit animation;
  ASSERT_EQ(animation.Load(path, 0), 1);
  EXPECT_EQ(animation.path, path);
  ExpectColours(animation);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(animation.frames[i]->shared, 0);
    EXPECT_EQ(animation.frames[i]->Frame, i);
    EXPECT_EQ(animation.frames[i]->path, path.substr(1));  // normalised: no leading "/"
  }

  animation.Free(0);
  EXPECT_EQ(animation.Length, 0);
  EXPECT_TRUE(animation.frames.empty());
  EXPECT_EQ(animation.path, "");
}

TEST_F(AnimationTest, FilesThatAreNoReadableGifGiveNothing) {
  const std::string png = dir.Write("still.gif", test::EncodePng(*test::MakeImage(2, 2, [](int, int) { return 0u; })));
  struct Case {
    const char* name;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"Missing", dir.File("missing.gif")},
      {"Folder", dir.path()},
      {"PngContent", png},
  };
  for (const Case& c : cases) {
    for (const int sharedFrames : {0, 1}) {
      QuorAnimationToolKit animation;
      EXPECT_EQ(animation.Load(c.path, sharedFrames), 0) << c.name << " " << sharedFrames;
      EXPECT_EQ(animation.Length, 0) << c.name;
      EXPECT_TRUE(animation.frames.empty()) << c.name;
      EXPECT_EQ(animation.path, "") << c.name;
      EXPECT_EQ(LoadAnimationToolKit(c.path, 1, sharedFrames), nullptr) << c.name;
      EXPECT_EQ(GetSharedAnimationToolKit(c.path), nullptr) << c.name;
    }
  }

  // A GIF without frames: with shared frames its header counts none and the
  // load fails; its own pages are none, which loads as an empty animation.
  const std::string none = dir.Write("none.gif", TinyFramesGif(4, 4, 0));
  QuorAnimationToolKit animation;
  EXPECT_EQ(animation.Load(none, 1), 0);
  EXPECT_EQ(animation.path, "");
  EXPECT_EQ(animation.Load(none, 0), 1);
  EXPECT_EQ(animation.Length, 0);
}

TEST_F(AnimationTest, GifsBeyondTheBudgetsAreRefusedBeforeDecoding) {
  // Each of these is a well-formed GIF that FreeImage would decode.
  struct Case {
    const char* name;
    std::string gif;
  };
  const std::vector<Case> cases = {
      // 8192 x 8192 twice: 2^27 pixels.
      {"CanvasTimesFrames", TinyFramesGif(8192, 8192, 2)},
      // 1024 x 1024 decoded 65 times.
      {"ManyFrames", TinyFramesGif(1024, 1024, 65)},
      {"CanvasTooWide", TinyFramesGif(16385, 1, 1)},
      {"FrameTooHigh", TinyFramesGif(4, 4, 1, 1, 16385)},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Write(std::string(c.name) + ".gif", c.gif);
    EXPECT_FALSE(GifPages(path).IsOpen()) << c.name;
    QuorAnimationToolKit animation;
    EXPECT_EQ(animation.Load(path, 0), 0) << c.name;
    EXPECT_EQ(animation.Load(path, 1), 0) << c.name;
  }
  // Within the budget the same kind of file is read.
  const std::string path = dir.Write("within.gif", TinyFramesGif(1024, 1024, 3));
  QuorAnimationToolKit animation;
  ASSERT_EQ(animation.Load(path, 0), 1);
  EXPECT_EQ(animation.Length, 3);
  EXPECT_EQ(animation.frames[2]->Width(), 1024);
}

TEST_F(AnimationTest, ManyTinyFramesLoadEachComposedOnTheOnesBefore) {
  // 3,000 frames of one pixel each on a 4 x 4 screen (2^26 pixels would
  // allow far more): each frame leaves its pixel in place, so frame i shows
  // the pixels of every frame up to i.
  constexpr int kFrames = 3000;
  test::ByteWriter gif;
  gif.text("GIF89a").le16(4).le16(4).u8(0x80).u8(0).u8(0);
  gif.u8(0).u8(0).u8(0).u8(255).u8(255).u8(255);
  for (int i = 0; i < kFrames; ++i) {
    gif.u8(0x21).u8(0xF9).u8(4).u8(0x04).le16(0).u8(0).u8(0);
    gif.u8(0x2C).le16(i % 4).le16(i / 4 % 4).le16(1).le16(1).u8(0);
    // Code size 2: clear (4), index 1 (white), end (5), three bits each.
    gif.u8(2).u8(2).u8(0x4C).u8(0x01).u8(0);
  }
  gif.u8(0x3B);
  const std::string path = dir.Write("tiny.gif", gif.bytes());
  QuorAnimationToolKit animation;
  ASSERT_EQ(animation.Load(path, 0), 1);
  ASSERT_EQ(animation.Length, kFrames);
  for (const int i : {0, 5, 15, kFrames - 1}) {
    for (int p = 0; p < 16; ++p) {
      const std::uint32_t expected = p <= i ? Argb(255, 255, 255, 255) : Argb(0, 0, 0, 0);
      EXPECT_EQ(PixelAt(*animation.frames[i], p % 4, p / 4), expected) << "frame " << i << " pixel " << p;
    }
  }
}

// The header look-up counts the descriptor after the trailer; the frames are
// counted by the check that gives the pages, with shared frames or without,
// so no frame is left empty and a file whose frames are all shared is taken
// whole from the registry.
TEST_F(AnimationTest, FramesAreCountedByTheCheckThatGivesThePages) {
  const std::string path = dir.Write("phantom.gif", WithPhantomFrame(test::EncodeGif(6, 5, {kColours[0], kColours[1]})));
  ASSERT_EQ(GetImageInfo(path)->frames, 3);
  QuorAnimationToolKit shared;
  ASSERT_EQ(shared.Load(path, 1), 1);
  ASSERT_EQ(shared.Length, 2);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(shared.frames[i]);
    EXPECT_EQ(PixelAt(*shared.frames[i], 0, 0), kColours[i]) << i;
  }
  EXPECT_EQ(SharedImageToolKits->Has(SharedImageToolKitKey(path, 2)), 0);
  shared.reset();

  QuorAnimationToolKit own;
  ASSERT_EQ(own.Load(path, 0), 1);
  EXPECT_EQ(own.Length, 2);

  const auto first = LoadImageToolKit(path, 0, 1);
  const auto second = LoadImageToolKit(path, 1, 1);
  QuorAnimationToolKit taken;
  ASSERT_EQ(taken.Load(path, 1), 1);
  ASSERT_EQ(taken.Length, 2);
  EXPECT_EQ(taken.frames[0], first);
  EXPECT_EQ(taken.frames[1], second);
  taken.reset();
  first->Free(0);
  second->Free(0);
}

TEST_F(AnimationTest, SharedAnimationIsOneObjectReleasedAtItsLastFree) {
  const std::string path = ThreeFrames();
  const auto first = LoadAnimationToolKit(path, 1, 0);
  ASSERT_TRUE(first);
  const auto second = LoadAnimationToolKit(path, 1, 0);
  EXPECT_EQ(first, second);
  EXPECT_EQ(GetSharedAnimationToolKit(path), first);
  EXPECT_EQ(SharedAnimationToolKits->CountOf("[" + path + "]"), 2);

  first->Free(0);
  ExpectColours(*first);
  second->Free(0);
  EXPECT_EQ(first->Length, 0);
  EXPECT_EQ(GetSharedAnimationToolKit(path), nullptr);

  const auto unshared = LoadAnimationToolKit(path, 0, 0);
  ASSERT_TRUE(unshared);
  EXPECT_EQ(unshared->shared, 0);
  EXPECT_EQ(GetSharedAnimationToolKit(path), nullptr);
}

TEST_F(AnimationTest, AllFramesSharedAlreadyAreTakenWithOneMoreUse) {
  const std::string path = ThreeFrames();
  std::vector<std::shared_ptr<QuorImageToolKit>> loaded;
  for (int i = 0; i < 3; ++i) loaded.push_back(LoadImageToolKit(path, i, 1));
  // Had the frames been decoded again, they would show these colours.
  dir.Write("anim.gif", test::EncodeGif(6, 5, {kColours[2], kColours[2], kColours[2]}));

  QuorAnimationToolKit animation;
  ASSERT_EQ(animation.Load(path, 1), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(animation.frames[i], loaded[i]) << i;
    EXPECT_EQ(SharedImageToolKits->CountOf(SharedImageToolKitKey(path, i)), 2) << i;
  }
  ExpectColours(animation);

  animation.reset();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SharedImageToolKits->CountOf(SharedImageToolKitKey(path, i)), 1) << i;
    EXPECT_EQ(loaded[i]->isValid(), 1);
    loaded[i]->Free(0);
  }
}

TEST_F(AnimationTest, MissingSharedFramesAreDecodedAndReleasedAtTheirLastUse) {
  const std::string path = ThreeFrames();
  const auto frame0 = LoadImageToolKit(path, 0, 1);
  const auto frame2 = LoadImageToolKit(path, 2, 1);

  QuorAnimationToolKit animation;
  ASSERT_EQ(animation.Load(path, 1), 1);
  ExpectColours(animation);
  EXPECT_EQ(animation.frames[0], frame0);
  EXPECT_EQ(animation.frames[2], frame2);
  // Frame 1 came from page 1 and is shared from now on, with this
  // animation's one use.
  const std::shared_ptr<QuorImageToolKit> frame1 = animation.frames[1];
  EXPECT_EQ(GetSharedImageToolKit(path, 1), frame1);
  EXPECT_EQ(frame1->Frame, 1);
  EXPECT_EQ(SharedImageToolKits->CountOf(SharedImageToolKitKey(path, 0)), 2);
  EXPECT_EQ(SharedImageToolKits->CountOf(SharedImageToolKitKey(path, 1)), 1);

  // A second animation with shared frames decodes nothing more.
  QuorAnimationToolKit again;
  ASSERT_EQ(again.Load(path, 1), 1);
  EXPECT_EQ(again.frames[1], frame1);
  again.reset();

  animation.reset();
  EXPECT_EQ(frame1->isValid(), 0);
  EXPECT_EQ(SharedImageToolKits->Has(SharedImageToolKitKey(path, 1)), 0);
  EXPECT_EQ(frame0->isValid(), 1);
  frame0->Free(0);
  frame2->Free(0);
}

// Runs a hook on every poll of the pending messages while installed.
class HookDriver : public SystemDriver {
 public:
  explicit HookDriver(std::function<void()> hook) : hook_(std::move(hook)) {
    previous_ = InstallSystemDriver(this);
  }
  ~HookDriver() override { InstallSystemDriver(previous_); }
  void PollPendingMessages() override {
    ++polls;
    if (hook_) hook_();
  }
  int polls = 0;

 private:
  std::function<void()> hook_;
  SystemDriver* previous_ = nullptr;
};

TEST_F(AnimationTest, MessagesAreHandledAfterEachDecodedFrame) {
  const std::string path = ThreeFrames();
  HookDriver driver(nullptr);
  QuorAnimationToolKit animation;
  ASSERT_EQ(animation.Load(path, 0), 1);
  EXPECT_EQ(driver.polls, 3);
}

TEST_F(AnimationTest, HookThatFreesTheToolkitWhileItLoadsEndsTheLoad) {
  const std::string path = ThreeFrames();
  auto animation = std::make_shared<QuorAnimationToolKit>();
  HookDriver driver([&] { animation->Free(1); });
  EXPECT_EQ(animation->Load(path, 1), 0);
  EXPECT_EQ(driver.polls, 1);
  EXPECT_EQ(animation->Length, 0);
  EXPECT_TRUE(animation->frames.empty());
  // The frame decoded before the hook went with the hook's reset.
  EXPECT_EQ(SharedImageToolKits->Has(SharedImageToolKitKey(path, 0)), 0);
}

TEST_F(AnimationTest, HookThatDropsTheLastReferenceWhileItLoadsLeavesTheLoadWhole) {
  const std::string path = ThreeFrames();
  auto animation = std::make_shared<QuorAnimationToolKit>();
  const std::weak_ptr<QuorAnimationToolKit> watched = animation;
  QuorAnimationToolKit* loading = animation.get();
  HookDriver driver([&] { animation.reset(); });
  EXPECT_EQ(loading->Load(path, 0), 1);
  EXPECT_EQ(driver.polls, 3);
  EXPECT_TRUE(watched.expired());
}

TEST_F(AnimationTest, HookThatReloadsTheToolkitWhileItLoadsKeepsTheReload) {
  const std::string path = ThreeFrames();
  const std::string other = dir.Write("two.gif", test::EncodeGif(3, 3, {kColours[2], kColours[0]}));
  auto animation = std::make_shared<QuorAnimationToolKit>();
  bool reloaded = false;
  HookDriver driver([&] {
    if (reloaded) return;
    reloaded = true;
    EXPECT_EQ(animation->Load(other, 0), 1);
  });
  EXPECT_EQ(animation->Load(path, 0), 0);
  EXPECT_EQ(animation->path, other);
  ASSERT_EQ(animation->Length, 2);
  EXPECT_EQ(PixelAt(*animation->frames[0], 0, 0), kColours[2]);
  EXPECT_EQ(PixelAt(*animation->frames[1], 0, 0), kColours[0]);
}

}  // namespace
}  // namespace ornivel
