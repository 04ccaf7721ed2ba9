#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and runs them on their seed
# corpora in fuzz/corpus/<target>.
#
#   fuzz.sh [SECONDS [TARGET]]  each target (or only TARGET) for SECONDS
#                               (default 60); the inputs found collect in
#                               build-fuzz/corpus/<target> from run to run
#   fuzz.sh --smoke             a short run of each, the same every time
#                               (fixed seed and number of inputs), as the
#                               test command runs it
#
# An input that breaks a target is kept as build-fuzz/artifacts/<target>-*
# and makes the script exit non-zero.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/install-deps.sh" --fuzz

targets=(image_info image_decode json_parser project_file settings_store)
smoke=0
seconds=60
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
else
  seconds=${1:-60}
  if [ -n "${2:-}" ]; then targets=("$2"); fi
fi

build="$top/build-fuzz"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORNIVEL_FUZZ=ON -DORNIVEL_GUI=OFF -DORNIVEL_TESTS=OFF >/dev/null
cmake --build "$build" --target $(printf "fuzz_%s " "${targets[@]}")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# Inputs of a smoke run: about three seconds of each target on one core.
smoke_runs() {
  case "$1" in
    image_info) echo 4000 ;;
    image_decode) echo 8000 ;;
    settings_store) echo 200000 ;;
    *) echo 100000 ;;
  esac
}

mkdir -p "$build/artifacts"
failed=0
for target in "${targets[@]}"; do
  if [ "$smoke" = 1 ]; then
    corpus="$scratch/corpus-$target"
    limits=(-seed=1 -runs="$(smoke_runs "$target")" -max_total_time=60)
  else
    corpus="$build/corpus/$target"
    limits=(-max_total_time="$seconds")
  fi
  mkdir -p "$corpus"
  log="$build/artifacts/$target.log"
  # One decode holds at most about 800 MiB (16-bit RGBA of 2^26 pixels, its
  # 32-bit conversion and the checked copy); no input may run past 20 s.
  if "$build/fuzz/fuzz_$target" "${limits[@]}" -timeout=20 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
      "$corpus" "$top/fuzz/corpus/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_$target: $runs inputs, nothing found"
  else
    echo "fuzz_$target: an input broke it (see $log):"
    tail -n 40 "$log"
    failed=1
  fi
done
exit "$failed"
