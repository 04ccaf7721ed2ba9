// The main window as start-up builds it: the window with its menus, the two
// bordered columns, the atlas editor's rows and the atlas list with its
// buttons, every gadget stored under its name in State().gadgets. What the
// gadgets do when used is EventHook's (EventHook.cpp).
#pragma once

namespace ornivel::app {

// The tags of the menu entries: the datum of their menu action events.
enum MenuTag : int {
  kNewProjectTag = 1,
  kOpenProjectTag = 2,
  kSaveProjectTag = 3,
  kSaveProjectAsTag = 4,
  kExitTag = 5,
  kAboutTag = 6,
};

// The icon strip compiled into the program, cut into the list icons
// 0 grey (not made), 1 failed, 2 made.
inline constexpr const char* kAtlasIconsPath = "incbin::resources/atlas-icons.png";

// Makes mainWindow (800 by 560, fixed, centred, taking dropped files) with
// its menus, panels and gadgets, loads State().atlasIcons from the embedded
// strip and sets it on atlasList. Every gadget starts visible and enabled
// except clearSelectedButton and clearAllButton.
void CreateMainWindow();

}  // namespace ornivel::app
