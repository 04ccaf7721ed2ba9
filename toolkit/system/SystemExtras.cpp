// System extras: the key table, key states, version code, temporary folder
// and pointer position.
#include "toolkit/system/SystemExtras.h"

#include <filesystem>
#include <system_error>

#include "platform/state/ModuleState.h"
#include "toolkit/system/DesktopServices.h"

namespace ornivel {

namespace {

// setUp guards the single filling of KeyTable. TempDirKnown is kept apart from CachedTempDir
// because an empty cached folder is a valid, failed result.
struct SystemExModule {
  platform::OnceFlag setUp;
  std::array<int, 256> KeyTable{};
  std::string CachedTempDir;
  bool TempDirKnown = false;
};

SystemExModule& Module() { return platform::ModuleState<SystemExModule>(); }

// Codes from..to (inclusive) mapped to themselves.
void MapToThemselves(int from, int to) {
  for (int code = from; code <= to; ++code) Module().KeyTable[static_cast<std::size_t>(code)] = code;
}

// KeyTable maps a key code to a Windows virtual-key code, with 0 meaning the code has no key; most
// codes map to themselves.
void FillKeyTable() {
  std::array<int, 256>& KeyTable = Module().KeyTable;
  KeyTable.fill(0);
  for (const int code : {1, 2, 9, 12, 27}) MapToThemselves(code, code);
  MapToThemselves(32, 46);
  MapToThemselves(48, 57);
  MapToThemselves(65, 92);
  MapToThemselves(96, 107);
  MapToThemselves(109, 123);
  MapToThemselves(160, 165);
  MapToThemselves(186, 192);
  MapToThemselves(222, 222);
  // The platform's table holds these rows as they are, not as the same
  // numbers.
  KeyTable[3] = 1;
  KeyTable[8] = 1;
  KeyTable[13] = 156;
  KeyTable[219] = 57;
  KeyTable[221] = 58;
  KeyTable[226] = 220;
}

}  // namespace

int InitSystemExModule() {
  // RunOnce makes every later call skip FillKeyTable; the result is always 0.
  platform::RunOnce(Module().setUp, FillKeyTable);
  return 0;
}

int KeyToVirtualKey(int keyCode) {
  InitSystemExModule();
  const std::array<int, 256>& KeyTable = Module().KeyTable;
  // Codes outside 0..255 give 0 instead of indexing outside the table: 300 gives 0, and 13 gives
  // 156.
  if (keyCode < 0 || keyCode >= static_cast<int>(KeyTable.size())) return 0;
  return KeyTable[static_cast<std::size_t>(keyCode)];
}

int GlobalKeyDown(int keyCode) {
  const int virtualKey = KeyToVirtualKey(keyCode);
  // An unmapped key counts as up without asking the desktop, as does every key when no services
  // are installed.
  if (virtualKey == 0) return 0;
  DesktopServices* services = InstalledDesktopServices();
  return services != nullptr && services->VirtualKeyDown(virtualKey) ? 1 : 0;
}

int WindowsVersionCode() { return 0; }

std::string TempDir(int refresh) {
  SystemExModule& module = Module();
  std::string& CachedTempDir = module.CachedTempDir;
  // A known result, even an empty one, is reused until refresh is nonzero.
  if (module.TempDirKnown && !refresh) return CachedTempDir;
  module.TempDirKnown = true;
  CachedTempDir.clear();
  std::error_code error;
  const std::string folder = std::filesystem::temp_directory_path(error).string();
  // On an error the empty folder stays cached and known, so it is not looked up again until a
  // refresh.
  if (error || folder.empty()) return CachedTempDir;
  // A "/" is added when missing: "/tmp" gives "/tmp/".
  CachedTempDir = folder.back() == '/' ? folder : folder + "/";
  return CachedTempDir;
}

std::array<int, 2> CursorScreenPosition() {
  DesktopServices* services = InstalledDesktopServices();
  if (services == nullptr) return {0, 0};
  return services->CursorPosition().value_or(std::array<int, 2>{0, 0});
}

}  // namespace ornivel
