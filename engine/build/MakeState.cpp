/*
 * Keeps every piece of a make's shared state in one module-wide MakeModule record obtained through
 * platform::ModuleState. Each accessor returns a reference into that record, so callers read and
 * assign the fields in place. FindExporter looks names up in the registry, and ResetMakeState
 * clears the atlas, images and exporters and restores the byte limit.
 */
#include "engine/build/MakeState.h"

#include "engine/build/MakePipeline.h"
#include "platform/state/ModuleState.h"

namespace ornivel {

namespace {

struct MakeModule {
  std::shared_ptr<TAtlas> currentAtlas;
  TImportedImageList importedImages;
  TExporterRegistry exporters;
  std::shared_ptr<SharedBudget> budget;
  std::shared_ptr<TMakePlan> plan;
  // Starts at kMakeByteBudget, the same value ResetMakeState puts back.
  std::int64_t byteLimit = kMakeByteBudget;
};

MakeModule& Module() { return platform::ModuleState<MakeModule>(); }

}  // namespace

std::shared_ptr<TAtlas>& currentAtlas() { return Module().currentAtlas; }

TImportedImageList& importedImages() { return Module().importedImages; }

TExporterRegistry& exporters() { return Module().exporters; }

std::shared_ptr<SharedBudget>& makeBudget() { return Module().budget; }

std::shared_ptr<TMakePlan>& makePlan() { return Module().plan; }

std::int64_t& makeByteLimit() { return Module().byteLimit; }

std::shared_ptr<TExporter> FindExporter(const std::string& name) {
  const TExporterRegistry& registry = exporters();
  auto found = registry.find(name);
  // Exact-key lookup in the std::map; a name registered with a nullptr exporter also yields
  // nullptr.
  return found == registry.end() ? nullptr : found->second;
}

void ResetMakeState() {
  currentAtlas().reset();
  FreeImages();
  exporters().clear();
  makeByteLimit() = kMakeByteBudget;
}

}  // namespace ornivel
