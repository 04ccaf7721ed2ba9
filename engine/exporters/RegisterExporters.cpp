/*
 * Binds each exporter name to a new shared instance in the registry.
 */
#include "engine/exporters/RegisterExporters.h"

#include <memory>

#include "engine/exporters/ExporterJSON.h"
#include "engine/exporters/ExporterLibGDX.h"
#include "engine/exporters/ExporterSparrow.h"
#include "engine/exporters/ExporterXML.h"

namespace ornivel {

// Assigning by name replaces any exporter already registered under one of these four names.
void RegisterExporters(TExporterRegistry& registry) {
  registry["JSON"] = std::make_shared<TExporterJSON>();
  registry["LibGDX"] = std::make_shared<TExporterLibGDX>();
  registry["Sparrow"] = std::make_shared<TExporterSparrow>();
  registry["XML"] = std::make_shared<TExporterXML>();
}

}  // namespace ornivel
