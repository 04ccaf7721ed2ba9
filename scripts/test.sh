#!/usr/bin/env bash
# Builds Ornivel with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test, then runs the tests of the code that uses worker threads (the
# debug log, the worker pool, the PNG encoder, the image loads, the make's
# collector and page output) once more under ThreadSanitizer, then builds
# every target with clang and without sanitizers, replays the image decode
# corpus and test images in that build and checks there that makes stay
# within their memory budget as the process itself counts it, then a short
# run of each fuzz target (scripts/fuzz.sh --smoke). A failing test, a sanitizer finding, a
# warning of either compiler, an input that kills the plain build or a
# broken fuzz target makes it exit non-zero.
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
# Qt keeps the file dialogs' history under the user's configuration folder.
export XDG_CONFIG_HOME="$scratch/config"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"

# ThreadSanitizer cannot share a build with AddressSanitizer: a build of its
# own, without the Qt layers, optimised so the large pages stay quick.
threaded_tests=(test_platform_text test_toolkit_parallel test_toolkit_png test_toolkit_png_memory test_toolkit_image test_engine_build test_engine_exporters)
tsan="$top/build-tsan"
cmake -S "$top" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORNIVEL_SANITIZE_THREAD=ON -DORNIVEL_GUI=OFF
cmake --build "$tsan" --parallel --target "${threaded_tests[@]}"
pattern="^($(IFS='|'; echo "${threaded_tests[*]}"))\$"
# The largest pages take minutes under ThreadSanitizer and run no thread
# path that the smaller ones do not; the animation and GIF composition
# cases run on one thread only and take as long.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  GTEST_FILTER='-*/Page4096:*/FullyTransparent:*/Side2048:*GifCompose*:AnimationTest.*' \
  ctest --test-dir "$tsan" --output-on-failure --parallel "$(nproc)" -R "$pattern"

# clang warns where GCC does not (-Woverloaded-virtual is part of its
# -Wall): every target, the Qt layers, the tests, the benchmarks and the
# replay targets included, builds with clang and -Werror as well. That build
# has no sanitizers, for the image library is not instrumented: a bad read
# of its own that lands in mapped memory passes the sanitizers unseen, so
# the decode target replays its corpus and the test images there, one child
# process per file, and fails on a signal.
plain="$top/build-clang"
cmake -S "$top" -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DORNIVEL_FUZZ_REPLAY=ON -DORNIVEL_BENCH=ON
cmake --build "$plain" --parallel
"$plain/fuzz/replay_image_decode" "$top/fuzz/corpus/image_decode" "$top/tests/data/image"
# The sanitizers' allocators hold memory of their own, so the make's
# resident peak is asserted in this build: the real make within its budget
# and one page, counted by the process itself.
"$plain/tests/test_engine_exporters" --gtest_filter='Cases/NoiseWithinTheBudget.*'

bash "$top/scripts/fuzz.sh" --smoke
