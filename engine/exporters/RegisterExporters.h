// Fills an exporter registry with every description format under its name.
// The registry itself (and the lookup by name) is engine/build/MakeState.h.
#pragma once

#include "engine/build/MakeState.h"

namespace ornivel {

// Adds (or replaces) "JSON", "LibGDX", "Sparrow" and "XML" in registry.
void RegisterExporters(TExporterRegistry& registry);

}  // namespace ornivel
