#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ (the core instrumented for libFuzzer, AddressSanitizer and
# UBSan) and runs each for a fixed time, starting from its seeds in tests/fuzz/corpus/. A crash, a hang, too
# much memory or a broken property fails the run; the fuzzer's report and the input that caused it (base64) are
# printed. New inputs the fuzzer finds go to a temporary folder, never into the source tree.
#   scripts/fuzz.sh                 every target, FUZZ_SECONDS (default 15) seconds each
#   scripts/fuzz.sh unzip 600       one target (grade, ini, lines, tree, unzip) for 600 seconds
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$here/build-fuzz}
targets=(grade ini lines tree unzip)
if [[ $# -ge 1 ]]; then
  targets=("$1")
fi
seconds=${2:-${FUZZ_SECONDS:-15}}

"$here/scripts/setup.sh"
if [[ ! -f "$build/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELT_FUZZ=ON \
    -DZELT_BUILD_BANK=OFF >/dev/null
fi
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LC_ALL=C.UTF-8 LANG=C.UTF-8
status=0
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/crash"
  log="$work/$t/log"
  if "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$t/crash/" "$work/$t/corpus" "$here/tests/fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    corpus=$(ls "$work/$t/corpus" | wc -l)
    echo "fuzz $t: ${seconds} s, ${runs:-?} executions, ${corpus} new inputs, no failure"
  else
    echo "fuzz $t: FAILED" >&2
    tail -n 80 "$log" >&2
    for f in "$work/$t/crash"/*; do
      [[ -e "$f" ]] || continue
      echo "reproducer $(basename "$f") (base64; decode and pass the file to $build/tests/fuzz/fuzz_$t):" >&2
      base64 "$f" >&2
    done
    status=1
  fi
done
exit $status
