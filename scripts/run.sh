#!/usr/bin/env bash
# Builds Ornivel (Release) and starts the tool.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/install-deps.sh"

build="$top/build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORNIVEL_TESTS=OFF
cmake --build "$build" --parallel
if [ ! -x "$build/app/ornivel" ]; then
  echo "Ornivel is not yet runnable: the main window is still being built."
  exit 1
fi
exec "$build/app/ornivel"
