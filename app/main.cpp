// The executable: checks that a display (or Qt's offscreen platform) is
// there, then hands over to the application, which never returns.
#include <cstdio>
#include <cstdlib>

#include "app/core/AppActions.h"

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

int main() {
  if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    std::fputs(
        "ornivel: no display found; run it on a desktop, under xvfb-run, or with "
        "QT_QPA_PLATFORM=offscreen\n",
        stderr);
    return 1;
  }
  ornivel::app::ProgramEntry();
  return 0;
}
