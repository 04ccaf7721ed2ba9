// The project file: a project's atlases as an XML document (root `project`,
// `atlases`, one `atlas` per atlas with its settings as child elements) and
// back. Written and read through the toolkit's XML document; no GUI. The title, the settings and
// the atlas list that a save or load updates are Project.cpp's.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/build/Atlas.h"

namespace ornivel::app {

using ProjectAtlases = std::vector<std::shared_ptr<TAtlas>>;

// The document's bytes: version "1.0", UTF-8 without an encoding
// declaration, indented, LF line ends. Texts are escaped and cleaned of the
// characters XML 1.0 does not allow (each becomes U+FFFD), so every text
// that XML can hold reads back unchanged. Nothing when libxml2 fails.
std::optional<std::string> ProjectFileBytes(const ProjectAtlases& atlases);

// Writes the document to path through a temporary file in the same folder
// renamed into place, after removing the hidden temporary files of path's
// name that a save killed before its rename left. False when it cannot be
// written; an old file at path is then left as it was.
bool WriteProjectFile(const std::string& path, const ProjectAtlases& atlases);

// The atlases a project document holds, each a new TAtlas with the defaults
// for every setting it lacks; numbers out of the editor's range become the
// defaults (size 64-4096 else 512, border 0-10 else 3, bleeding 0-10 else 0,
// spacing 0-10 else 3). The root may have any name when it holds an
// `atlases` element; a `project` root with no element inside (text and
// comments aside) is an empty project. Nothing for every other document: no
// XML document with a root element, or a root without an `atlases` element
// that is not such an empty `project`. The parser loads nothing over the
// network or from outside the document and substitutes no entities.
std::optional<ProjectAtlases> ParseProjectFile(std::string_view bytes);

// ParseProjectFile on the file's bytes; nothing when it cannot be read.
std::optional<ProjectAtlases> ReadProjectFile(const std::string& path);

// How the file reads a number: leading white space skipped, an optional "+"
// or "-", then decimal digits up to the first other character; 0 without
// digits. A number beyond the int range reads as the nearest int, so a huge
// number stays out of every range instead of wrapping into one.
int ReadProjectInteger(std::string_view text);

}  // namespace ornivel::app
