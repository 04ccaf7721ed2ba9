// A picture of the main window with a small project, for people to look at
// (saved as screenshots/app-main-window.png in the tests' working folder).
#include <gtest/gtest.h>

#include "app/core/AtlasListIcons.h"
#include "platform/filesystem/FileSystem.h"
#include "tests/app/core/RunningApp.h"

namespace ornivel::app {
namespace {

using Screenshot = RunningApp;

TEST_F(Screenshot, MainWindowWithASmallProject) {
  AddAtlas("Tiles");
  AddAtlas("Icons");
  AddAtlas("Fonts");
  ClickItem(G().atlasList, 0);
  Drop({"/art/tiles", "/art/hero.png", "/art/items"});
  Choose(G().exporterCombo, "JSON");
  Type(G().destinationField, "/out/tiles.json");
  ClickItem(G().sourcePathList, 1);
  // As after "Make All": one made, one failed, one not made.
  SetItemIcon(G().atlasList, 0, kIconMade);
  SetItemIcon(G().atlasList, 1, kIconFailed);

  const std::string path = test::SaveScreenshot(G().mainWindow->NativeWidget(), "app-main-window");
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(platform::FileType(path), platform::PathType::File);
}

}  // namespace
}  // namespace ornivel::app
