#!/usr/bin/env bash
# Builds Ornivel with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test, then a short run of each fuzz target (scripts/fuzz.sh --smoke).
# A failing test, a sanitizer finding or a broken fuzz target makes it exit
# non-zero.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/install-deps.sh" --fuzz

build="$top/build-test"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORNIVEL_SANITIZE=ON
cmake --build "$build" --parallel

# Tests keep the settings store and every file they write in temporary folders.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ORNIVEL_REGISTRY_DIR="$scratch/registry"
export TMPDIR="$scratch"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"

bash "$top/scripts/fuzz.sh" --smoke
