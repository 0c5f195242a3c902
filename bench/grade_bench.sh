#!/usr/bin/env bash
# Times batch grading and one paper draw against their I/O floors, in one run:
#   - `zelt-cli grade --format csv` over many candidate folders, in one process and with --jobs set to the number
#     of processors (the output must be the same), against
#       floor 1: `cat` of every candidate file (find | xargs cat), and
#       floor 2: a plain open/read/close reader (bench/read_floor.c) of exactly the files the grader reads: the
#                set's archive once, then in each candidate folder the fill-in and correction files and the
#                result file the scoring points name;
#   - one draw as the notice window runs it (instant waits, zelt-bench-draw), against `bsdtar` unpacking the same
#     archive plus `cp` of its hand-out files into a fresh examinee folder.
# The candidates hold a set's answer files and a result file with every expected text, so every rule runs.
#
# usage: bench/grade_bench.sh [--build DIR] [--source DIR] [--set N] [--count N] [--runs N]
#   --build   build folder with app/zelt-cli  (default: build); zelt-bench-draw is built there
#   --source  the set's source folder         (default: bank/TC00N of this repository)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build"
source=""
set_no=1
count=2000
runs=5

while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --source) source=$2; shift 2 ;;
    --set) set_no=$2; shift 2 ;;
    --count) count=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
cli="$build/app/zelt-cli"
[ -n "$source" ] || source="$here/bank/$(printf 'TC%03d' "$set_no")"
for need in "$cli" "$source/Resource/download.ini"; do
    [ -e "$need" ] || { echo "missing: $need" >&2; exit 1; }
done
for tool in bsdtar cc iconv; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done
cmake --build "$build" --target zelt-bench-draw >/dev/null
drawer="$build/bench/zelt-bench-draw"

work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

# The set packed with a password of the benchmark's own, so that bsdtar can be given it.
export ZELT_BANK_PASSWORD="bench-$$-$RANDOM"
bank="$work/bank"
mkdir -p "$bank"
archive="$bank/$(printf 'TC%03d.zip' "$set_no")"
"$cli" bank pack "$source" "$archive"

cc -O2 -o "$work/read_floor" "$here/bench/read_floor.c"

# One model candidate: the answer files (GBK) and a result file made of every expected text of the prog question.
model="$work/model"
mkdir -p "$model"
for f in "$source"/blank/da/* "$source"/modi/da/*; do
    iconv -f UTF-8 -t GBK "$f" >"$model/$(basename "$f")"
done
field() { awk -v RS='###' -F'@@@' -v n="$2" 'NR == 1 { print $n; exit }' "$1"; }
blank_file=$(field "$source/blank/dfd.txt" 2)
modi_file=$(field "$source/modi/dfd.txt" 2)
result=$(field "$source/prog/dfd.txt" 1)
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
*,100 | *,100,ok) ;;
*) echo "model candidate does not earn full marks: $check" >&2; exit 1 ;;
esac

now() { date +%s.%N; }
best() { # best of $runs wall times of the command, in seconds
    local best_t="" t0 t1 t
    for _ in $(seq "$runs"); do
        t0=$(now)
        "$@" >/dev/null 2>&1
        t1=$(now)
        t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
        if [ -z "$best_t" ] || awk -v x="$t" -v y="$best_t" 'BEGIN { exit !(x < y) }'; then best_t=$t; fi
    done
    echo "$best_t"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v m="$2" 'BEGIN { print (r <= m ? "ok" : "OVER") }'; }

cat_floor() { find "$cands" -type f -print0 | xargs -0 cat; }
read_floor() { "$work/read_floor" -f "$archive" -n "$blank_file" -n "$modi_file" -n "$result" "$cands"/*; }
jobs=$(nproc)
grade_cmd() { "$cli" grade --set "$set_no" --bank "$bank" --format csv "$cands"/*; }
grade_jobs() { "$cli" grade --set "$set_no" --bank "$bank" --format csv --jobs "$jobs" "$cands"/*; }

cat_floor >/dev/null # warm the page cache
files=$(find "$cands" -type f | wc -l)
floor_cat=$(best cat_floor)
floor_read=$(best read_floor)
grade=$(best grade_cmd)
grade_parallel=$(best grade_jobs)
rows=$(grade_cmd 2>/dev/null | tail -n +2 | grep -cE ',100(,ok)?$' || true)
grade_jobs 2>/dev/null | cmp -s - <(grade_cmd 2>/dev/null) || { echo "--jobs $jobs gives other output" >&2; exit 1; }

# One draw, against bsdtar + cp of the same set.
handouts=$(awk -F'=' 'tolower($1) == "twj" { sub(/\/[^\/]*$/, "", $2); gsub(/\*/, "\n", $2); print $2 }' \
    "$source/Resource/download.ini" | tr '\\' '/' | tr -d '\r')
baseline() {
    rm -rf "$work/x" && mkdir -p "$work/x/TEMP" "$work/x/exam"
    bsdtar -x -f "$archive" --passphrase "$ZELT_BANK_PASSWORD" -C "$work/x/TEMP"
    (cd "$work/x/TEMP" && cp $handouts "$work/x/exam/")
}
draw_process() { "$drawer" "$bank" "$set_no" 1; }
draw_inner=$("$drawer" "$bank" "$set_no" "$runs" | sort -n | head -1)
draw=$(best draw_process)
base=$(best baseline)
base_ms=$(awk -v t="$base" 'BEGIN { printf "%.3f", t * 1000 }')

echo "candidates: $count ($files files), set $set_no; full marks in $rows rows"
echo "floor 1, cat:                 ${floor_cat}s"
echo "floor 2, open/read/close:     ${floor_read}s"
echo "zelt-cli grade (csv):         ${grade}s"
printf '%-30s%ss\n' "zelt-cli grade --jobs $jobs:" "$grade_parallel"
r1=$(ratio "$grade" "$floor_cat")
r2=$(ratio "$grade" "$floor_read")
r4=$(ratio "$grade_parallel" "$floor_read")
echo "grading / cat floor:          ${r1}x (target <= 1: $(verdict "$r1" 1))"
echo "grading / read floor:         ${r2}x (target <= 2: $(verdict "$r2" 2))"
printf '%-30s%sx (target <= 2: %s)\n' "--jobs $jobs / read floor:" "$r4" "$(verdict "$r4" 2)"
echo "bsdtar + cp:                  ${base_ms} ms"
echo "one draw, whole process:      $(awk -v t="$draw" 'BEGIN { printf "%.3f", t * 1000 }') ms"
echo "one draw, the draw itself:    ${draw_inner} ms"
r3=$(awk -v d="$draw_inner" -v b="$base_ms" 'BEGIN { printf "%.2f", d / b }')
echo "draw / (bsdtar + cp):         ${r3}x (target <= 1.3: $(verdict "$r3" 1.3))"
