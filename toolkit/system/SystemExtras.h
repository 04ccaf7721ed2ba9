// System extras: small services over the operating system. The key table
// from the platform's key codes to Windows virtual-key codes with a test
// whether a key is down, the Windows version code, the user's temporary
// folder and the pointer's screen position. Keys and the pointer come from
// the installed desktop services (DesktopServices.h); the message pump's
// poll is in SystemDriver.h, the multi-select file requester in
// FileRequester.h. GUI thread only; the state is module-level.
#pragma once

#include <array>
#include <string>

namespace ornivel {

// Sets the module up once (later calls return at once): fills the key
// table. The calls below run it themselves. Always 0.
int InitSystemExModule();

// The Windows virtual-key code the key table holds for a platform key code;
// 0 for a code without a key and for one outside 0..255. The table keeps
// the platform's own rows, odd ones included: 8 gives 1, 13 gives 156, 219
// gives 57, 221 gives 58, 226 gives 220.
int KeyToVirtualKey(int keyCode);

// 1 while the key whose platform key code this is (through KeyToVirtualKey)
// is held down, else 0; 0 at once for a code whose table entry is 0. Keys
// are seen while they go to this program's windows (the desktop services
// track them); without services installed, 0.
int GlobalKeyDown(int keyCode);

// The Windows version as a code: 1 to 5 for versions 5.0, 5.1, 5.2, 6.0 and
// 6.1, 0 for any other. This system does not run on Windows, so always 0.
int WindowsVersionCode();

// The user's temporary folder with a trailing "/" ($TMPDIR, TMP, TEMP,
// TEMPDIR, else "/tmp"), asked once and then kept; refresh set asks again.
// "" when the system names no usable folder (the variable names something
// that is not a folder), until a refresh finds one.
std::string TempDir(int refresh);

// The pointer's position in screen coordinates as {x, y}; {0, 0} when the
// desktop cannot tell or no services are installed.
std::array<int, 2> CursorScreenPosition();

}  // namespace ornivel
