// Ticks on the real GUI timers: offscreen, in one Qt application.
#include "tests/support/gui/GuiTestMain.h"

int main(int argc, char** argv) { return ornivel::test::RunGuiTests(argc, argv); }
