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
#include "engine/build/MakePlan.h"
#include "toolkit/parallel/SharedBudget.h"

namespace ornivel {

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
// CollectImages makes it, the copies, decodes, pixels kept for the pages and
// the pages in work take their shares of it, FreeImages lets it go; nullptr
// between makes.
std::shared_ptr<SharedBudget>& makeBudget();
// The plan of the make in progress, by which every share of its budget is
// taken: CollectImages makes it once the images are measured, PackAtlas
// takes its layout, the pages take their shares; FreeImages lets it go;
// nullptr between makes and before the images are measured.
std::shared_ptr<TMakePlan>& makePlan();
// The bytes a make holds at one time: kMakeByteBudget until changed.
std::int64_t& makeByteLimit();

// The exporter registered under name exactly; nullptr when there is none.
std::shared_ptr<TExporter> FindExporter(const std::string& name);

// Back to the state before start-up: no current atlas, no images (each one
// let go with OnFree), no exporters, the byte limit kMakeByteBudget.
// For tests and shut-down.
void ResetMakeState();

}  // namespace ornivel
