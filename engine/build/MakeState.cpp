#include "engine/build/MakeState.h"

#include "engine/build/MakePipeline.h"

namespace ornivel {

std::shared_ptr<TAtlas>& currentAtlas() {
  static std::shared_ptr<TAtlas> atlas;
  return atlas;
}

TImportedImageList& importedImages() {
  static TImportedImageList images;
  return images;
}

TExporterRegistry& exporters() {
  static TExporterRegistry registry;
  return registry;
}

std::shared_ptr<TExporter> FindExporter(const std::string& name) {
  const TExporterRegistry& registry = exporters();
  auto found = registry.find(name);
  return found == registry.end() ? nullptr : found->second;
}

void ResetMakeState() {
  currentAtlas().reset();
  FreeImages();
  exporters().clear();
}

}  // namespace ornivel
