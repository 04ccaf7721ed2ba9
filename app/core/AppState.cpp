// The one application state of the process.
#include "app/core/AppState.h"

#include <cstdlib>

namespace ornivel::app {
namespace {

void ExitForReal(int code) { std::exit(code); }

}  // namespace

AppState& State() {
  static AppState& state = [] () -> AppState& {
    static AppState made;
    made.exitProcess = ExitForReal;
    return made;
  }();
  return state;
}

void ResetState() {
  AppState& state = State();
  state = AppState{};
  state.exitProcess = ExitForReal;
}

}  // namespace ornivel::app
