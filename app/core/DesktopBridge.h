// The toolkit's desktop services (toolkit/system/DesktopServices.h) over
// the GUI layer: the file-list requester of the system dialogs, the key and
// mouse-button states of the input tracker and the pointer position. The
// application installs them at start-up, so the toolkit and the platform's
// GUI layer never include each other.
#pragma once

namespace ornivel::app {

// Starts the input tracker and installs the desktop services behind the
// toolkit's system extras, once; needs the GUI driver set up.
void InstallDesktopBridge();

}  // namespace ornivel::app
