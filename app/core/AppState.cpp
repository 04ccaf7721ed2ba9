// The one application state of the process.
#include "app/core/AppState.h"

namespace ornivel::app {

AppState& State() {
  static AppState state;
  return state;
}

void ResetState() { State() = AppState{}; }

}  // namespace ornivel::app
