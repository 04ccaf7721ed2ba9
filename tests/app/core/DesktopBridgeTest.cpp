// The system extras as start-up leaves them: the toolkit's file requester
// opens the system dialogs' file-list requester, and its key and pointer
// queries read the input tracker of the running program.
#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>

#include <string>
#include <vector>

#include "tests/app/core/RunningApp.h"
#include "toolkit/system/FileRequester.h"
#include "toolkit/system/SystemExtras.h"

namespace ornivel::app {
namespace {

using DesktopBridge = RunningApp;

TEST_F(DesktopBridge, RequestFilesAsksTheSystemDialogsAndJoinsTheirAnswer) {
  dialogs.QueueChosenFiles({{"/art", "hero;walk.png"}, {"/", "root.png"}});
  EXPECT_EQ(RequestFiles("Add images", "Generic XML:xml;Images:png,jpg;LibGDX:txt", 0, 1, "C:\\art\\hero.png"),
            (std::vector<std::string>{"/art/hero;walk.png", "/root.png"}));
  EXPECT_TRUE(RequestFiles("Save atlas", "", 1, 0, "atlas.xml").empty());

  const std::vector<platform::DialogRequest> asked = TakeDialogs();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, platform::DialogKind::FileList);
  EXPECT_EQ(asked[0].caption, "Add images");
  const platform::FileRequest& open = asked[0].fileRequest;
  EXPECT_EQ(open.filter, "Generic XML:xml;Images:png,jpg;LibGDX:txt");
  EXPECT_EQ(open.filterIndex, 2);
  EXPECT_FALSE(open.save);
  EXPECT_TRUE(open.multiSelect);
  EXPECT_EQ(open.initialFolder, "C:/art");
  EXPECT_EQ(open.initialName, "hero.png");
  EXPECT_TRUE(asked[1].fileRequest.save);
  EXPECT_EQ(asked[1].fileRequest.initialFolder, "");
  EXPECT_EQ(asked[1].fileRequest.initialName, "atlas.xml");
  EXPECT_FALSE(asked[1].answered);
}

TEST_F(DesktopBridge, GlobalKeyDownFollowsTheKeysAndButtonsPressedInTheWindow) {
  QWidget* window = G().mainWindow->NativeWidget();
  QTest::keyPress(window, Qt::Key_Space);
  EXPECT_EQ(GlobalKeyDown(32), 1);
  QTest::keyRelease(window, Qt::Key_Space);
  EXPECT_EQ(GlobalKeyDown(32), 0);
  // Key code 8 stands for virtual key 1 in the table: the left mouse button.
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(GlobalKeyDown(8), 1);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(GlobalKeyDown(8), 0);
}

TEST_F(DesktopBridge, CursorScreenPositionIsThePointers) {
  QCursor::setPos(40, 25);
  EXPECT_EQ(CursorScreenPosition(), (std::array<int, 2>{40, 25}));
}

}  // namespace
}  // namespace ornivel::app
