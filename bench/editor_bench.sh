#!/usr/bin/env bash
# Times F9 in the code editor (zelt-bench-editor: from the key to the output shown, headless) with the design
# program of a set (its answer, GBK, with the set's input files beside it) against plain gcc with the same language
# options and the binary run in the same folder, in one run, and prints the medians and their ratio.
#
# usage: bench/editor_bench.sh [--build DIR] [--source DIR] [--set N] [--runs N]
#   --build   build folder (default: build); zelt-bench-editor is built there
#   --source  the set's source folder (default: bank/TC00N of this repository)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build"
source=""
set_no=1
runs=9

while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --source) source=$2; shift 2 ;;
    --set) set_no=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
[ -n "$source" ] || source="$here/bank/$(printf 'TC%03d' "$set_no")"
[ -d "$source/prog/da" ] || { echo "missing: $source/prog/da" >&2; exit 1; }
cmake --build "$build" --target zelt-bench-editor >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program=$(ls "$source"/prog/da/*.[cC] | head -1)
iconv -f UTF-8 -t GBK "$program" >"$work/$(basename "$program")"
inputs=()
while IFS= read -r -d '' f; do
    cp "$f" "$work/"
    inputs+=("$work/$(basename "$f")")
done < <(find "$source/prog/twj" -type f ! -iname '*.c' -print0)

echo "set $set_no, program $(basename "$program"); load average $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/zelt-bench-editor" --runs "$runs" "$work/$(basename "$program")" "${inputs[@]}"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
