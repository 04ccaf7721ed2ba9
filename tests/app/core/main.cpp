// The application's tests run offscreen in one Qt application, with the
// settings store in a temporary folder for anything outside a fixture.
#include "tests/platform/registry/StoreFolderFixture.h"
#include "tests/support/gui/GuiTestMain.h"

int main(int argc, char** argv) {
  ::testing::AddGlobalTestEnvironment(new ornivel::test::StoreFolderEnvironment);
  return ornivel::test::RunGuiTests(argc, argv);
}
