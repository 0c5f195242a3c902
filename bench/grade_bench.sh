#!/usr/bin/env bash
# Times `zelt-cli grade --format csv` over many candidate folders against `cat` reading the same candidate files
# (the I/O floor) and prints the ratio. The candidates hold a set's answer files and a result file with every
# expected text, so every rule of the grading runs.
#
# usage: bench/grade_bench.sh [--cli PATH] [--bank DIR] [--source DIR] [--set N] [--count N] [--runs N]
#   --cli     zelt-cli binary             (default: build/app/zelt-cli)
#   --bank    folder with the packed sets (default: the folder of --cli + /Resource)
#   --source  the set's source folder     (default: bank/TC00N of this repository)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cli="$here/build/app/zelt-cli"
bank=""
source=""
set_no=1
count=2000
runs=3

while [ $# -gt 0 ]; do
    case "$1" in
    --cli) cli=$2; shift 2 ;;
    --bank) bank=$2; shift 2 ;;
    --source) source=$2; shift 2 ;;
    --set) set_no=$2; shift 2 ;;
    --count) count=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
[ -n "$bank" ] || bank="$(dirname "$cli")/Resource"
[ -n "$source" ] || source="$here/bank/$(printf 'TC%03d' "$set_no")"
archive="$bank/$(printf 'TC%03d.zip' "$set_no")"
for need in "$cli" "$archive" "$source/Resource/download.ini"; do
    [ -e "$need" ] || { echo "missing: $need" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One model candidate: the answer files (GBK) and a result file made of every expected text of the prog question.
model="$work/model"
mkdir -p "$model"
for f in "$source"/blank/da/* "$source"/modi/da/*; do
    iconv -f UTF-8 -t GBK "$f" >"$model/$(basename "$f")"
done
result=$(awk -v RS='###' -F'@@@' 'NR == 1 { name = $1 } END { print name }' "$source/prog/dfd.txt")
awk -v RS='###' -F'@@@' '{ gsub(/\$/, "\n", $3); print $3 }' "$source/prog/dfd.txt" |
    iconv -f UTF-8 -t GBK | sed 's/$/\r/' >"$model/$result"

cands="$work/candidates"
mkdir -p "$cands"
for i in $(seq -w 1 "$count"); do
    cp -r "$model" "$cands/c$i"
done

# Every candidate must earn full marks, or the benchmark measures something else.
check=$("$cli" grade --set "$set_no" --bank "$bank" --format csv "$cands/c$(seq -w 1 "$count" | head -1)" | tail -1)
case "$check" in
*,100) ;;
*) echo "model candidate does not earn full marks: $check" >&2; exit 1 ;;
esac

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

floor_cmd() { find "$cands" -type f -print0 | xargs -0 cat; }
grade_cmd() { "$cli" grade --set "$set_no" --bank "$bank" --format csv "$cands"/*; }

floor_cmd >/dev/null # warm the page cache
files=$(find "$cands" -type f | wc -l)
floor=$(best floor_cmd)
grade=$(best grade_cmd)
rows=$(grade_cmd | tail -n +2 | grep -c ',100$' || true)
echo "candidates: $count ($files files), set $set_no; full marks in $rows rows"
echo "cat (I/O floor):      ${floor}s"
echo "zelt-cli grade (csv): ${grade}s"
awk -v g="$grade" -v f="$floor" 'BEGIN { printf "ratio: %.2fx\n", g / f }'
