// The one installed set of desktop services.
#include "toolkit/helpers/DesktopServices.h"

namespace ornivel {

namespace {
DesktopServices* installedServices = nullptr;
}  // namespace

DesktopServices* InstallDesktopServices(DesktopServices* services) {
  DesktopServices* previous = installedServices;
  installedServices = services;
  return previous;
}

DesktopServices* InstalledDesktopServices() { return installedServices; }

}  // namespace ornivel
