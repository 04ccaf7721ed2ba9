// The one installed set of desktop services.
#include "toolkit/system/DesktopServices.h"

#include <utility>

#include "platform/state/ModuleState.h"

namespace ornivel {

namespace {

struct DesktopServicesModule {
  DesktopServices* installed = nullptr;
};

DesktopServices*& Installed() { return platform::ModuleState<DesktopServicesModule>().installed; }

}  // namespace

// Returning the previous pointer lets a caller install its own services and later put the old ones
// back, or remove all services with nullptr.
DesktopServices* InstallDesktopServices(DesktopServices* services) { return std::exchange(Installed(), services); }

DesktopServices* InstalledDesktopServices() { return Installed(); }

}  // namespace ornivel
