/*
 * Checks how RequestFiles turns its arguments into the request that a FakeDesktop records, and how
 * it turns the desktop's queued answers into paths. Each test installs a FakeDesktop for its own
 * scope, calls RequestFiles, then reads the last recorded request or the returned list; the last
 * test calls it with no desktop installed.
 */
#include "toolkit/system/FileRequester.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/toolkit/system/FakeDesktop.h"

namespace ornivel {
namespace {

using Paths = std::vector<std::string>;

TEST(FileRequesterTest, StartsInTheStartPathsFolderWithItsName) {
  // An absolute start path of a few folders: the temporary folder's.
  const test::TempDir dir;
  // The start path is split at its last separator into folder and name: backslashes come out as
  // forward slashes ("C:\\art\\atlas.xml" gives "C:/art"), a trailing separator leaves an empty
  // name, a file at the root keeps "/" as its folder, and a bare name gives an empty folder.
  const struct {
    std::string startPath;
    std::string folder;
    std::string name;
  } cases[] = {
      {"atlas.xml", "", "atlas.xml"},
      {dir.File("atlas.xml"), dir.path(), "atlas.xml"},
      {"art/sprites/atlas.xml", "art/sprites", "atlas.xml"},
      {"C:\\art\\atlas.xml", "C:/art", "atlas.xml"},
      {"img/", "img", ""},
      {"/atlas.xml", "/", "atlas.xml"},
      {"", "", ""},
  };
  test::FakeDesktop desktop;
  for (const auto& c : cases) {
    RequestFiles("Choose", "", 0, 0, c.startPath);
    ASSERT_FALSE(desktop.requests.empty());
    EXPECT_EQ(desktop.requests.back().initialFolder, c.folder) << c.startPath;
    EXPECT_EQ(desktop.requests.back().initialName, c.name) << c.startPath;
  }
}

TEST(FileRequesterTest, StartsOnTheFilterGroupListingTheExtensionUnlessItIsTheLast) {
  const char* threeGroups = "Generic XML:xml;Images:png,JPG,jpeg;LibGDX:txt";
  const struct {
    const char* filter;
    const char* startPath;
    int index;
  } cases[] = {
      {threeGroups, "atlas.jpg", 2},
      {threeGroups, "atlas.PNG", 2},
      {threeGroups, "atlas.jpeg", 2},
      {threeGroups, "atlas.xml", 1},
      {threeGroups, "atlas.txt", 0},  // listed only in the last group
      {threeGroups, "atlas", 0},
      {threeGroups, "my.art/atlas.png", 0},  // the first "." is in a folder name
      {threeGroups, "atlas.gif", 0},
      {"Image File:png,jpg,jpeg", "a.png", 0},
      {"Image File:png,jpg,jpeg", "a.jpg", 0},
      {"", "a.png", 0},
      {"png,jpg;txt", "a.jpg", 1},
  };
  test::FakeDesktop desktop;
  for (const auto& c : cases) {
    RequestFiles("Choose", c.filter, 0, 0, c.startPath);
    ASSERT_FALSE(desktop.requests.empty());
    EXPECT_EQ(desktop.requests.back().filterIndex, c.index) << c.filter << " " << c.startPath;
    EXPECT_EQ(desktop.requests.back().filter, c.filter);
  }
}

TEST(FileRequesterTest, PassesTheTitleAndModes) {
  test::FakeDesktop desktop;
  // The third argument sets save; any nonzero fourth argument (7 here) turns on multiSelect.
  RequestFiles("Save atlas", "XML:xml", 1, 0, "");
  RequestFiles("Add images", "", 0, 7, "");
  ASSERT_EQ(desktop.requests.size(), 2u);
  EXPECT_EQ(desktop.requests[0].caption, "Save atlas");
  EXPECT_TRUE(desktop.requests[0].save);
  EXPECT_FALSE(desktop.requests[0].multiSelect);
  EXPECT_FALSE(desktop.requests[1].save);
  EXPECT_TRUE(desktop.requests[1].multiSelect);
}

TEST(FileRequesterTest, JoinsEachFolderAndNameWithOneSlash) {
  test::FakeDesktop desktop;
  // A folder that already ends in a slash gets no second one, an empty folder gives the bare name,
  // and a semicolon in a name is kept. The second queued answer is empty, the way a cancelled
  // requester answers.
  desktop.answers.push_back({{"/art", "a.png"}, {"/art", "b;c.png"}, {"/", "root.png"}, {"/art/", "d.png"},
                             {"", "bare.png"}});
  desktop.answers.push_back({});
  EXPECT_EQ(RequestFiles("Add", "", 0, 1, ""),
            (Paths{"/art/a.png", "/art/b;c.png", "/root.png", "/art/d.png", "bare.png"}));
  EXPECT_TRUE(RequestFiles("Add", "", 0, 1, "").empty());
}

TEST(FileRequesterTest, WithoutADesktopTheRequestIsCancelled) {
  // With no desktop services installed, RequestFiles returns an empty list, the same as a cancel.
  EXPECT_TRUE(RequestFiles("Add", "Image File:png", 0, 1, "/art/a.png").empty());
}

}  // namespace
}  // namespace ornivel
