// The application's message boxes: errors, successes and the About box.
// Each takes its caption from the application title, set for the one box
// and set back to "Ornivel" afterwards.
#include <string>

#include "app/core/AppActions.h"
#include "app/core/EventHandlers.h"
#include "platform/gui/SystemDialogs.h"

namespace ornivel::app {

namespace {

void NotifyTitled(const std::string& title, const std::string& text) {
  platform::SetAppTitle(title);
  platform::Notify(text);
  platform::SetAppTitle("Ornivel");
}

}  // namespace

void NotifyError(const std::string& text) { NotifyTitled("Error", text); }

void NotifySuccess(const std::string& text) { NotifyTitled("Success", text); }

void ShowAbout() { NotifyTitled("About", "Ornivel Version 1.12\nWritten by the Ornivel developers"); }

}  // namespace ornivel::app
