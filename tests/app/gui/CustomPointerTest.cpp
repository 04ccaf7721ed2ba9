// Custom pointers read back from Qt's application-wide cursor: loads of one
// path share one counted pointer, the last free destroys it and puts the
// default pointer back, freed pointers never make the pointer vanish, and a
// path that gave no cursor is tried again. Hot spots are read from the
// cursor file's directory.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "app/gui/CustomPointer.h"
#include "app/gui/GuiExtras.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/gui/Pointer.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/PipeOpener.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/GuiTestMain.h"
#include "toolkit/system/SystemExtras.h"

namespace ornivel::app {
namespace {

// The committed cursor file: two images, 32 by 32 with its hot spot at
// (5, 7), then 16 by 16 with (3, 4); embedded as "gui/pointer.cur".
const std::string kCursorFile = std::string(ORNIVEL_TEST_DATA_DIR) + "/gui/pointer.cur";

std::string CursorBytes() {
  std::ifstream file(kCursorFile, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class CustomPointers : public test::GuiTest {
 protected:
  void SetUp() override { GuiExtrasModuleInit(); }
  void TearDown() override {
    platform::SetPointer(platform::kDefaultPointer);
    test::GuiTest::TearDown();
  }

  // The size and hot spot of the pointer shown; {0, 0, 0, 0} for the default.
  static std::array<int, 4> Shown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (cursor == nullptr) {
      return {0, 0, 0, 0};
    }
    return {cursor->pixmap().width(), cursor->pixmap().height(), cursor->hotSpot().x(),
            cursor->hotSpot().y()};
  }

  test::TempDir folder;
};

TEST_F(CustomPointers, LoadsOfOnePathShareOnePointerUntilTheLastFree) {
  std::shared_ptr<QuorCustomPointer> first = LoadCustomPointer(kCursorFile);
  ASSERT_NE(first, nullptr);
  std::shared_ptr<QuorCustomPointer> second = LoadCustomPointer(kCursorFile);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->refCount, 2);
  EXPECT_EQ(first->path, kCursorFile);

  SetCustomPointer(first);
  EXPECT_EQ(Shown(), (std::array<int, 4>{32, 32, 5, 7}));
  FreeCustomPointer(first);
  EXPECT_NE(first->pointer, 0);
  EXPECT_EQ(Shown(), (std::array<int, 4>{32, 32, 5, 7}));

  FreeCustomPointer(second);
  EXPECT_EQ(first->pointer, 0);
  EXPECT_EQ(first->refCount, 0);
  EXPECT_EQ(Shown(), (std::array<int, 4>{0, 0, 0, 0})) << "the default pointer is back";

  // Freed once more, the count stays at 0; a new load makes a new pointer.
  FreeCustomPointer(first);
  EXPECT_EQ(first->refCount, 0);
  std::shared_ptr<QuorCustomPointer> again = LoadCustomPointer(kCursorFile);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, first);
  EXPECT_EQ(again->refCount, 1);
  FreeCustomPointer(again);
}

TEST_F(CustomPointers, AFreedPointerNeverReplacesTheOneShowing) {
  std::shared_ptr<QuorCustomPointer> shown = LoadCustomPointer(kCursorFile);
  std::shared_ptr<QuorCustomPointer> other = LoadCustomPointer("incbin::gui/pointer.cur");
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, shown);
  SetCustomPointer(shown);
  FreeCustomPointer(other);
  SetCustomPointer(other);
  SetCustomPointer(nullptr);
  EXPECT_EQ(Shown(), (std::array<int, 4>{32, 32, 5, 7}));
  EXPECT_EQ(platform::CurrentCursorHandle(), shown->pointer);
  FreeCustomPointer(shown);
  FreeCustomPointer(nullptr);
}

TEST_F(CustomPointers, EmbeddedCursorsAreCopiedOutAndTheCopyRemoved) {
  // Other tests share the temporary folder: only copies of this file count.
  auto copies = [] {
    std::vector<std::string> found;
    const std::vector<std::string> names =
        platform::ListFolderSorted(TempDir(0)).value_or(std::vector<std::string>{});
    for (const std::string& name : names) {
      if (name.ends_with("pointer.cur")) {
        found.push_back(name);
      }
    }
    return found;
  };
  const std::vector<std::string> before = copies();
  std::shared_ptr<QuorCustomPointer> lower = LoadCustomPointer("incbin::gui/pointer.cur");
  std::shared_ptr<QuorCustomPointer> upper = LoadCustomPointer("INCBIN::gui/pointer.cur");
  ASSERT_NE(lower, nullptr);
  ASSERT_NE(upper, nullptr);
  EXPECT_NE(lower, upper) << "paths are compared exactly";
  EXPECT_EQ(copies(), before);
  SetCustomPointer(upper);
  EXPECT_EQ(Shown(), (std::array<int, 4>{32, 32, 5, 7}));
  EXPECT_EQ(LoadCustomPointer("incbin::gui/missing.cur"), nullptr);
  FreeCustomPointer(lower);
  FreeCustomPointer(upper);
}

TEST_F(CustomPointers, FilesThatHoldNoCursorGiveNoneAndAreTriedAgain) {
  std::string icon = CursorBytes();
  icon[2] = 1;  // the type of an icon file
  const std::string cases[][2] = {
      {"missing", folder.File("missing.cur")},
      {"icon file", folder.Write("icon.ico", icon)},
      {"animated cursor", folder.Write("busy.ani", std::string("RIFF\x20\0\0\0ACONanih", 16))},
      {"empty file", folder.Write("empty.cur", "")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LoadCustomPointer(c[1]), nullptr) << c[0];
  }
  // The missing file appears: the path is loaded this time.
  const std::string late = folder.File("missing.cur");
  folder.Write("missing.cur", CursorBytes());
  std::shared_ptr<QuorCustomPointer> found = LoadCustomPointer(late);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->refCount, 1);
  FreeCustomPointer(found);
}

// Runs call on a thread of its own and tells whether it returned within a
// few seconds while the pipe at path has no writer. A call still waiting
// then (in an open of the pipe) is freed by opening the pipe's writing end
// until it returns, so the test fails instead of hanging.
template <typename Call>
bool ReturnsWithoutAWriter(const std::string& pipe, Call call) {
  std::future<void> done = std::async(std::launch::async, call);
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
    return true;
  }
  const test::PipeOpener release(pipe);
  done.wait();
  return false;
}

TEST_F(CustomPointers, APipeIsNoCursorFileAndIsNotWaitedFor) {
  const std::string pipe = folder.File("pipe.cur");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::shared_ptr<QuorCustomPointer> pointer;
  EXPECT_TRUE(ReturnsWithoutAWriter(pipe, [&] { pointer = LoadCustomPointer(pipe); }))
      << "the load waited for a writer";
  EXPECT_EQ(pointer, nullptr);
  std::array<std::int32_t, 2> hotspot{-1, -1};
  EXPECT_TRUE(ReturnsWithoutAWriter(pipe, [&] { hotspot = ReadCursorHotspot(pipe, 0); }))
      << "the hot spot read waited for a writer";
  EXPECT_EQ(hotspot, (std::array<std::int32_t, 2>{0, 0}));
}

// Cursor files are local files: a web address is not asked for, however it
// is spelt; a link to a cursor file is read as that file.
TEST_F(CustomPointers, AWebAddressIsNoCursorFileAndALinkIsItsFile) {
  const std::string bytes = CursorBytes();
  test::LocalHttpServer server([&bytes](const std::string&) { return test::HttpReply::Ok(bytes); });
  ASSERT_TRUE(server.Listening());
  const std::string link = folder.File("link.cur");
  std::filesystem::create_symlink(kCursorFile, link);
  struct Case {
    const char* name;
    std::string path;
    bool read;
  };
  const Case cases[] = {
      {"a web address", "http::" + server.HostAndTarget("/pointer.cur"), false},
      {"a link to a cursor file", link, true},
  };
  for (const Case& c : cases) {
    std::shared_ptr<QuorCustomPointer> pointer = LoadCustomPointer(c.path);
    EXPECT_EQ(pointer != nullptr, c.read) << c.name;
    EXPECT_EQ(ReadCursorHotspot(c.path, 0),
              c.read ? (std::array<std::int32_t, 2>{5, 7}) : (std::array<std::int32_t, 2>{0, 0}))
        << c.name;
    FreeCustomPointer(pointer);
  }
  EXPECT_EQ(server.Connections(), 0) << "nothing is downloaded";
}

TEST(ReadCursorHotspot, ReadsTheEntryOfTheImageAskedFor) {
  test::TempDir folder;
  const std::string bytes = CursorBytes();
  std::string icon = bytes;
  icon[2] = 1;
  struct Case {
    const char* name;
    std::string path;
    int index;
    std::array<std::int32_t, 2> hotspot;
  };
  const Case cases[] = {
      {"first image", kCursorFile, 0, {5, 7}},
      {"second image", kCursorFile, 1, {3, 4}},
      {"embedded", "incbin::gui/pointer.cur", 1, {3, 4}},
      {"past the last image", kCursorFile, 2, {0, 0}},
      {"negative index", kCursorFile, -1, {0, 0}},
      {"icon file", folder.Write("icon.ico", icon), 0, {0, 0}},
      {"header only", folder.Write("short.cur", bytes.substr(0, 4)), 0, {0, 0}},
      {"second entry cut off", folder.Write("cut.cur", bytes.substr(0, 6 + 16 + 4 + 2)), 1, {0, 0}},
      {"missing", folder.File("none.cur"), 0, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadCursorHotspot(c.path, c.index), c.hotspot) << c.name;
  }
}

}  // namespace
}  // namespace ornivel::app
