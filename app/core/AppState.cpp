// The one application state of the process.
#include "app/core/AppState.h"

#include "platform/state/ModuleState.h"

namespace ornivel::app {

AppState& State() { return platform::ModuleState<AppState>(); }

void ResetState() { State() = AppState{}; }

}  // namespace ornivel::app
