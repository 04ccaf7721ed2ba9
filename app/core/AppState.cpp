// The one application state of the process.
#include "app/core/AppState.h"

#include <cstdlib>

namespace ornivel::app {
namespace {

void ExitForReal(int code) { std::exit(code); }

}  // namespace

AppState& State() {
  static AppState state{.exitProcess = ExitForReal};
  return state;
}

void ResetState() {
  AppState& state = State();
  state = AppState{};
  state.exitProcess = ExitForReal;
}

}  // namespace ornivel::app
