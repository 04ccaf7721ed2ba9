#!/usr/bin/env bash
# Builds Ornivel (Release) and starts the tool.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/install-deps.sh"

build="$top/build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORNIVEL_TESTS=OFF
cmake --build "$build" --parallel
exec "$build/app/ornivel"
