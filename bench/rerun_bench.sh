#!/usr/bin/env bash
# Times `zelt-cli grade --rerun --jobs N` over many candidate folders against the floor of compiling and running
# the same design programs with a plain shell loop of gcc and the binary (no sandbox, one after the other), and
# prints the ratio. Every candidate holds the set's answer files, so the key accepts every marked line and the
# rerun compiles and runs exactly one program per candidate, like the loop. Then one compile-and-run alone
# (zelt-bench-run, built in the build folder of --cli): its wall and processor time beside plain gcc + run.
#
# usage: bench/rerun_bench.sh [--cli PATH] [--bank DIR] [--source DIR] [--set N] [--count N] [--jobs N] [--runs N]
#                             [--keep DIR]
#   --cli     zelt-cli binary             (default: build/app/zelt-cli)
#   --bank    folder with the packed sets (default: the folder of --cli + /Resource)
#   --source  the set's source folder     (default: bank/TC00N of this repository)
#   --keep    also write the class report of the run to DIR/report.html and keep the candidates in DIR
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cli="$here/build/app/zelt-cli"
bank=""
source=""
set_no=1
count=200
jobs=2
runs=1
keep=""

while [ $# -gt 0 ]; do
    case "$1" in
    --cli) cli=$2; shift 2 ;;
    --bank) bank=$2; shift 2 ;;
    --source) source=$2; shift 2 ;;
    --set) set_no=$2; shift 2 ;;
    --count) count=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
[ -n "$bank" ] || bank="$(dirname "$cli")/Resource"
[ -n "$source" ] || source="$here/bank/$(printf 'TC%03d' "$set_no")"
archive="$bank/$(printf 'TC%03d.zip' "$set_no")"
for need in "$cli" "$archive" "$source/Resource/download.ini"; do
    [ -e "$need" ] || { echo "missing: $need" >&2; exit 1; }
done

if [ -n "$keep" ]; then
    work=$keep
    mkdir -p "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi

# One model candidate: the answer files of all three questions (GBK), no result file.
model="$work/model"
rm -rf "$model"
mkdir -p "$model"
for f in "$source"/blank/da/* "$source"/modi/da/* "$source"/prog/da/*; do
    iconv -f UTF-8 -t GBK "$f" >"$model/$(basename "$f")"
done
program=$(basename "$(ls "$source"/prog/da/*.[cC] | head -1)")
inputs=$(find "$source/prog/twj" -type f ! -iname '*.c')

cands="$work/candidates"
rm -rf "$cands"
mkdir -p "$cands"
for i in $(seq -w 1 "$count"); do
    cp -r "$model" "$cands/c$i"
done

now() { date +%s.%N; }
best() { # best of $runs wall times of the command, in seconds
    local best_t="" t0 t1 t
    for _ in $(seq "$runs"); do
        t0=$(now)
        "$@" >/dev/null
        t1=$(now)
        t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
        if [ -z "$best_t" ] || awk -v x="$t" -v y="$best_t" 'BEGIN { exit !(x < y) }'; then best_t=$t; fi
    done
    echo "$best_t"
}

# The floor: gcc with the same language options and the binary run in a folder with the set's input files.
floor_cmd() {
    local scratch="$work/floor"
    for c in "$cands"/*; do
        rm -rf "$scratch"
        mkdir -p "$scratch"
        for f in $inputs; do cp "$f" "$scratch/"; done
        gcc -x c -std=gnu89 -pedantic -O0 -pipe -o "$scratch/program" "$c/$program" -lm 2>/dev/null
        (cd "$scratch" && ./program </dev/null >/dev/null)
    done
}
rerun_cmd() {
    "$cli" grade --set "$set_no" --bank "$bank" --format csv --csv-headers en --rerun --jobs "$jobs" "$cands"/*
}

# Every candidate must earn full marks on the rerun, or the benchmark measures something else.
rows=$(rerun_cmd | awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "q3_rerun") col = i; next }
                            col && $col == 40' | wc -l)
[ "$rows" -eq "$count" ] || { echo "only $rows of $count candidates earn 40 on the rerun" >&2; exit 1; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
floor=$(best floor_cmd)
rerun=$(best rerun_cmd)
echo "candidates: $count, set $set_no, program $program; full rerun marks in $rows rows"
echo "gcc + binary loop (floor):           ${floor}s"
echo "zelt-cli grade --rerun --jobs $jobs:    ${rerun}s"
awk -v g="$rerun" -v f="$floor" 'BEGIN { r = g / f; printf "ratio: %.2fx (target <= 1.5: %s)\n", r, r <= 1.5 ? "ok" : "OVER" }'
echo "load average before and after: $load_before / $(cut -d' ' -f1-3 /proc/loadavg)"

# One compile-and-run alone, as the rerun does it, beside gcc + the binary.
build=$(cd "$(dirname "$cli")/.." && pwd)
if cmake --build "$build" --target zelt-bench-run >/dev/null 2>&1; then
    # shellcheck disable=SC2086 # the input files are one word each
    "$build/bench/zelt-bench-run" "$cands/c$(seq -w 1 "$count" | head -1)/$program" $inputs
else
    echo "zelt-bench-run could not be built in $build: no figures for one compile-and-run" >&2
fi
if [ -n "$keep" ]; then
    "$cli" grade --set "$set_no" --bank "$bank" --format html --out "$work/report.html" --rerun --jobs "$jobs" \
        "$cands"/*
    echo "class report: $work/report.html"
fi
