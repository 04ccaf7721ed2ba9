// Paths of the GUI extras: the prefix of files embedded in the program, the
// separator tidying of paths, and copies of embedded files in the temporary
// folder. The copy is the helpers' own (toolkit/incbin/IncbinCopy.h): one
// safe implementation for both names.
#pragma once

#include <string>
#include <string_view>

namespace ornivel::app {

// "incbin::": a path that begins with it names a file embedded in the
// program by the rest of the path.
std::string IncbinPrefix();

// The path with "\" turned into "/" (then into separator), separators and
// blanks trimmed at both ends, and separator put back in front with
// keepLeading when one was trimmed there (NormalisePath,
// toolkit/path/Path.h).
std::string TidyPathSeparators(std::string_view path, std::string_view separator,
                               int keepLeading);

// A private copy of the embedded file that path names ("incbin::" + name, the
// prefix in any letter case) in the temporary folder, under a name nobody
// holds yet; "" when path lacks the prefix, the program holds no such file
// or the copy cannot be made (nothing is then left behind). The caller
// deletes the copy (IncbinToTempFile, toolkit/incbin/IncbinCopy.h).
std::string ExtractIncbinToTempFile(std::string_view path);

}  // namespace ornivel::app
