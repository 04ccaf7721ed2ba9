// Private fonts of the GUI extras: font files made usable by this program
// only, under their own family names, for the rest of the run (nothing
// removes them).
#pragma once

#include <string>

namespace ornivel::app {

// Adds the fonts of the file at path, or of the embedded file named after
// an "incbin::" prefix (the prefix in any letter case, the name as
// written; no temporary file is made). 1 when a font was added, 0 when
// none was (no such file, no font in it).
int LoadFontResource(const std::string& path);

}  // namespace ornivel::app
