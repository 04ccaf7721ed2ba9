// The state a make shares with the application: the current atlas, the list
// of images being made and the exporter registry. Each lives for the whole
// run; the application fills them at start-up and the make pipeline
// (MakePipeline.h) works on them. Single-threaded, like the whole tool.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/build/Atlas.h"
#include "engine/build/Exporter.h"
#include "engine/build/ImportedImage.h"
#include "toolkit/parallel/SharedBudget.h"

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
// The memory budget of the make in progress, of makeByteLimit() bytes:
// CollectImages makes it, the decodes, the pixels kept for the pages and
// the pages in work take their shares of it, FreeImages lets it go; nullptr
// between makes.
std::shared_ptr<SharedBudget>& makeBudget();
// The bytes a make holds at one time: kDecodingByteBudget until changed.
std::int64_t& makeByteLimit();

// The exporter registered under name exactly; nullptr when there is none.
std::shared_ptr<TExporter> FindExporter(const std::string& name);

// Back to the state before start-up: no current atlas, no images (each one
// let go with OnFree), no exporters, the byte limit kDecodingByteBudget.
// For tests and shut-down.
void ResetMakeState();

}  // namespace ornivel
