#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs the whole test suite headless.
#   scripts/test.sh             normal build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UBSan build in build-asan/
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
args=(-DZELT_WERROR=ON)
build=${BUILD_DIR:-$here/build}
if [[ "${1:-}" == "--sanitize" ]]; then
  build=${BUILD_DIR:-$here/build-asan}
  # Line tables are all a sanitizer's report needs; full debugging information only makes this build slower.
  args+=(-DZELT_SANITIZE=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
BUILD_DIR=$build "$here/scripts/build.sh" "${args[@]}"
export QT_QPA_PLATFORM=offscreen
# A test that needs bubblewrap, a compiler, the right to mount a small disk or another part of the machine fails here
# instead of skipping unseen (tests/support/Require.h); set ZELT_REQUIRE_ALL=0 to let such tests skip.
export ZELT_REQUIRE_ALL=${ZELT_REQUIRE_ALL:-1}
cd "$build"
ctest --output-on-failure -j2
