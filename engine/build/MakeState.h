// The state a make shares with the application: the current atlas, the list
// of images being made and the exporter registry. Each lives for the whole
// run; the application fills them at start-up and the make pipeline
// (MakePipeline.h) works on them. Single-threaded, like the whole tool.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/build/Atlas.h"
#include "engine/build/Exporter.h"
#include "engine/build/ImportedImage.h"

namespace ornivel {

using TImportedImageList = std::vector<std::shared_ptr<TImportedImage>>;
// Exporter name to exporter; names match exactly (upper and lower case
// distinct) and iterate in sorted order.
using TExporterRegistry = std::map<std::string, std::shared_ptr<TExporter>>;

// The atlas being edited or made; nullptr while none is.
std::shared_ptr<TAtlas>& currentAtlas();
// The images of the make in progress; empty between makes.
TImportedImageList& importedImages();
// The exporters by name.
TExporterRegistry& exporters();

// The exporter registered under name exactly; nullptr when there is none.
std::shared_ptr<TExporter> FindExporter(const std::string& name);

// Back to the state before start-up: no current atlas, no images (each one
// let go with OnFree), no exporters. For tests and shut-down.
void ResetMakeState();

}  // namespace ornivel
