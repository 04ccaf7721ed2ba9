// The program's mouse pointer: a standard shape by number, or a cursor made
// from a picture and addressed by a 32-bit cursor handle (0 none). What is
// chosen shows over every window of the program (Qt's application-wide
// override cursor). The toolkit knows one standard shape, the default arrow
// (0), and shows it until something else is chosen.
#pragma once

#include <cstdint>

class QImage;

namespace ornivel::platform {

inline constexpr int kDefaultPointer = 0;

// A cursor showing picture with its hot spot at (hotX, hotY); 0 for a null
// picture. The cursor stays until DestroyCursorHandle.
std::int32_t CreateCursorHandle(const QImage& picture, int hotX, int hotY);

// Destroys the cursor; its handle names nothing from then on. When it was
// showing, the default pointer shows instead. Unknown handles: nothing.
void DestroyCursorHandle(std::int32_t handle);

// Shows a standard shape, unless it is the standard shape last carried out
// (none while a cursor of a handle shows). Every shape number shows the
// default arrow.
void SetPointer(int shape);

// Shows the cursor of handle now, makes it the current cursor and forgets
// the standard shape last carried out, so the next SetPointer is
// carried out whatever its shape. A handle that names no cursor (0, never
// made, destroyed) changes nothing: the pointer never vanishes.
void ShowCursorHandle(std::int32_t handle);

// The handle of the cursor showing; 0 while a standard shape shows.
std::int32_t CurrentCursorHandle();

}  // namespace ornivel::platform
