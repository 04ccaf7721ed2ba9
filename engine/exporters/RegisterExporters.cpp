#include "engine/exporters/RegisterExporters.h"

#include <memory>

#include "engine/exporters/ExporterSparrow.h"
#include "engine/exporters/ExporterXML.h"

namespace ornivel {

void RegisterExporters(TExporterRegistry& registry) {
  registry["Sparrow"] = std::make_shared<TExporterSparrow>();
  registry["XML"] = std::make_shared<TExporterXML>();
}

}  // namespace ornivel
