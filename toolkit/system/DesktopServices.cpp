// The one installed set of desktop services.
#include "toolkit/system/DesktopServices.h"

#include <utility>

namespace ornivel {

namespace {
DesktopServices* installedServices = nullptr;
}  // namespace

DesktopServices* InstallDesktopServices(DesktopServices* services) {
  return std::exchange(installedServices, services);
}

DesktopServices* InstalledDesktopServices() { return installedServices; }

}  // namespace ornivel
