#!/usr/bin/env bash
# kalvimo-cli rank --by points on 500000 results (200-byte design lines), end
# to end, against the same job done with standard tools, against cp of the
# file and against a copy that is flushed to the disk as kalvimo-cli's output
# is (dd conv=fsync); kalvimo-cli stats against wc -l; dedupe of 500000
# results of which half are duplicates (with points from 1..12 Mpts, and all
# worth the same) against rank of the same file; top1k against rank --by
# percent; rank of a file written just before (the content check); stats of
# 1000000 results (more than the table holds) for its peak memory; rank onto
# the output of its run before (a file it did not read, whose results it
# looks up in the ranked ones before replacing it); all in the same run. Prints the median seconds and peak memory of each and the ratios.
# With KALVIMO_CLI_BEFORE set to another kalvimo-cli (the commit before a
# change, built beside it), each kalvimo-cli command runs with that one too,
# interleaved with the first, and the ratios after / before are printed.
#   bench/cli_bench.sh [KALVIMO_CLI] [GEN_RESULTS] [REPETITIONS]
set -euo pipefail
export LC_NUMERIC=C # EPOCHREALTIME and awk with a decimal point
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CLI="${1:-$ROOT/build-bench/src/cli/kalvimo-cli}"
GEN="${2:-$ROOT/build-bench/tools/gen_results}"
REPS="${3:-7}"
TIME=/usr/bin/time

for tool in "$CLI" "$GEN" "$TIME"; do
  [ -x "$tool" ] || { echo "cli_bench: $tool is missing (build first)" >&2; exit 2; }
done

DIR="$(mktemp -d "${TMPDIR:-/tmp}/kalvimo-cli-bench.XXXXXX")"
trap 'rm -rf "$DIR"' EXIT
# The file of bench/results_fixture.h.
"$GEN" --seed 42 --count 500000 --design-length 200 --dups 1000 "$DIR/results.dat"
"$GEN" --seed 43 --count 500000 --design-length 200 --dups 250000 "$DIR/half.dat"
"$GEN" --seed 44 --count 500000 --design-length 200 --dups 250000 --max-tenths 1 "$DIR/equal.dat"
"$GEN" --seed 45 --count 1000000 --design-length 200 "$DIR/million.dat"
BYTES=$(stat -c %s "$DIR/results.dat")
cat "$DIR"/*.dat >/dev/null # in the page cache for every contender alike

# run NAME COMMAND: one timed run; appends its seconds to $DIR/NAME. The
# time is taken in this shell around the command (microseconds; GNU time
# gives hundredths only, too coarse for wc -l). The first repetition also
# runs each command under GNU time once for its peak memory ($DIR/NAME.kib).
# NAME.dup is removed before each.
run() {
  local name="$1"; shift
  # A dups file is appended to: each run of dedupe starts without one.
  rm -f "$DIR/$name.dup"
  local start="$EPOCHREALTIME"
  bash -c "$1" 2>"$DIR/$name.err" || { cat "$DIR/$name.err" >&2; exit 1; }
  local end="$EPOCHREALTIME"
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }' >>"$DIR/$name"
  if [ ! -e "$DIR/$name.kib" ]; then
    rm -f "$DIR/$name.dup"
    "$TIME" -f '%M' -o "$DIR/$name.kib" bash -c "$1" 2>"$DIR/$name.err" || { cat "$DIR/$name.err" >&2; exit 1; }
  fi
}

NAMES=(cli tools cp flushed stats wc percent top1k fresh again half halfrank equal equalrank million)
declare -A COMMANDS=(
  [cli]="'@CLI@' rank --by points '$DIR/results.dat' -o '$DIR/ranked@.dat'"
  [tools]="paste - - <'$DIR/results.dat' | LC_ALL=C sort -t'(' -k2,2gr | tr '\t' '\n' >'$DIR/sorted.dat'"
  [cp]="cp '$DIR/results.dat' '$DIR/copy.dat'"
  [flushed]="dd if='$DIR/results.dat' of='$DIR/flushed.dat' bs=1M conv=fsync status=none"
  [stats]="'@CLI@' stats '$DIR/results.dat' >/dev/null"
  [wc]="wc -l '$DIR/results.dat' >/dev/null"
  [percent]="'@CLI@' rank --by percent '$DIR/results.dat' -o '$DIR/ranked-percent@.dat'"
  [top1k]="'@CLI@' top1k '$DIR/results.dat' -o '$DIR/top1k@.dat'"
  # Written a moment before: the content check reads it once more.
  [fresh]="touch '$DIR/results.dat' && '@CLI@' rank --by points '$DIR/results.dat' -o '$DIR/ranked-fresh@.dat'"
  # Onto the output of the run before (made once by a copy, then kept).
  [again]="{ [ -e '$DIR/again@.dat' ] || cp '$DIR/results.dat' '$DIR/again@.dat'; } && '@CLI@' rank --by points '$DIR/results.dat' -o '$DIR/again@.dat'"
  [half]="'@CLI@' dedupe '$DIR/half.dat' -o '$DIR/half@.out' --dups '$DIR/half@.dup' >/dev/null"
  [halfrank]="'@CLI@' rank --by points '$DIR/half.dat' -o '$DIR/half@.ranked'"
  [equal]="'@CLI@' dedupe '$DIR/equal.dat' -o '$DIR/equal@.out' --dups '$DIR/equal@.dup' >/dev/null"
  [equalrank]="'@CLI@' rank --by points '$DIR/equal.dat' -o '$DIR/equal@.ranked'"
  # Refused by a kalvimo-cli from before files of any size had figures.
  [million]="'@CLI@' stats '$DIR/million.dat' >/dev/null || [ -n '@BEFORE@' ]"
)
# The kalvimo-cli commands, which also run with KALVIMO_CLI_BEFORE.
OURS=(cli stats percent top1k fresh again half halfrank equal equalrank million)
BEFORE="${KALVIMO_CLI_BEFORE:-}"
RUNS=()
for name in "${NAMES[@]}"; do
  RUNS+=("$name")
  if [ -n "$BEFORE" ] && [[ " ${OURS[*]} " == *" $name "* ]]; then RUNS+=("$name.before"); fi
done
command_of() {
  local name="${1%.before}" cli="$CLI" tag=""
  if [ "$name" != "$1" ]; then cli="$BEFORE"; tag=".before"; fi
  local c="${COMMANDS[$name]}"
  c="${c//@CLI@/$cli}"
  c="${c//@BEFORE@/${tag:+1}}"
  echo "${c//@./$tag.}"
}
for rep in $(seq "$REPS"); do
  # The order turns by one each repetition, so that what one command leaves
  # behind (freed memory, pages to write) falls on every other alike.
  # A command and its KALVIMO_CLI_BEFORE twin run one after the other, each
  # first every other repetition.
  for k in "${!NAMES[@]}"; do
    name="${NAMES[$(( (k + rep) % ${#NAMES[@]} ))]}"
    pair=("$name")
    if [ -n "$BEFORE" ] && [[ " ${OURS[*]} " == *" $name "* ]]; then
      if (( rep % 2 )); then pair=("$name" "$name.before"); else pair=("$name.before" "$name"); fi
    fi
    for one in "${pair[@]}"; do run "$one" "$(command_of "$one")"; done
  done
  [ "$(stat -c %s "$DIR/ranked.dat")" = "$BYTES" ] || { echo "cli_bench: ranked file has the wrong size" >&2; exit 1; }
  for dups in "$DIR"/*.dup; do
    # Each run appends to a dups file that is not there: every result of the
    # file is in the one or the other.
    in="$(basename "${dups%.dup}")"; in="$DIR/${in%.before}.dat"
    [ $(( $(stat -c %s "${dups%.dup}.out") + $(stat -c %s "$dups") )) = "$(stat -c %s "$in")" ] ||
      { echo "cli_bench: $(basename "$dups") and its file do not hold the results of $(basename "$in")" >&2; ls -l "$DIR" >&2; exit 1; }
  done
  if [ -n "$BEFORE" ]; then
    for f in ranked.dat ranked-percent.dat ranked-fresh.dat again.dat top1k.dat half.out half.dup equal.out equal.dup; do
      cmp -s "$DIR/$f" "$DIR/${f%.*}.before.${f##*.}" ||
        { echo "cli_bench: $f differs from the one of KALVIMO_CLI_BEFORE" >&2; exit 1; }
    done
  fi
  rm -f "$DIR"/ranked*.dat "$DIR"/top1k*.dat "$DIR/sorted.dat" "$DIR/copy.dat" "$DIR/flushed.dat" "$DIR"/*.out \
    "$DIR"/*.dup "$DIR"/*.ranked
done

median() { sort -g "$DIR/$1" | awk '{ v[NR] = $1 } END { printf "%.3f\n", v[int((NR + 1) / 2)] }'; }
kib() { cat "$DIR/$1.kib"; }
CLI_S=$(median cli); TOOLS_S=$(median tools); CP_S=$(median cp); FLUSHED_S=$(median flushed)
STATS_S=$(median stats); WC_S=$(median wc); CLI_KIB=$(kib cli)
awk -v b="$BYTES" -v r="$REPS" 'BEGIN { printf "file: 500000 results, %.1f MiB; %d repetitions, median seconds, peak memory of one run\n", b / 1048576, r }'
declare -A LABELS=(
  [cli]="kalvimo-cli rank --by points" [tools]="paste | sort -k2,2gr | tr" [cp]="cp"
  [flushed]="dd conv=fsync (copy, flushed)" [stats]="kalvimo-cli stats" [wc]="wc -l"
  [percent]="kalvimo-cli rank --by percent" [top1k]="kalvimo-cli top1k"
  [fresh]="rank, file written just before" [again]="rank onto its output before"
  [half]="dedupe, half duplicates"
  [halfrank]="rank of that file" [equal]="dedupe, half dups, points equal"
  [equalrank]="rank of that file" [million]="stats of 1000000 results"
)
for name in "${RUNS[@]}"; do
  label="${LABELS[${name%.before}]}"
  [ "$name" = "${name%.before}" ] || label="  the same, KALVIMO_CLI_BEFORE"
  printf '%-34s %8s s %8d KiB\n' "$label" "$(median "$name")" "$(kib "$name")"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
awk -v c="$CLI_S" -v t="$TOOLS_S" -v p="$CP_S" -v f="$FLUSHED_S" -v s="$STATS_S" -v w="$WC_S" \
    -v k="$CLI_KIB" -v b="$BYTES" 'BEGIN {
  printf "kalvimo-cli rank / standard tools: %.3f (goal at most 0.15)\n", c / t
  if (p > 0) printf "kalvimo-cli rank / cp: %.2f (goal at most 3)\n", c / p
  if (f > 0) printf "kalvimo-cli rank / flushed copy: %.2f (kalvimo-cli flushes its output to the disk before it replaces a file; cp does not)\n", c / f
  printf "kalvimo-cli rank peak memory / file size: %.2f (goal at most 1.5)\n", k * 1024 / b
  if (w > 0) printf "kalvimo-cli stats / wc -l: %.2f (goal at most 6)\n", s / w
}'
echo "dedupe, half duplicates / rank of that file: $(ratio "$(median half)" "$(median halfrank)") (goal at most 3)"
echo "dedupe, points equal / rank of that file: $(ratio "$(median equal)" "$(median equalrank)") (goal at most 3)"
echo "top1k / rank --by percent: $(ratio "$(median top1k)" "$(median percent)")"
echo "rank of a file written just before / rank: $(ratio "$(median fresh)" "$CLI_S")"
echo "rank onto its output before / rank: $(ratio "$(median again)" "$CLI_S")"
echo "stats of 1000000 results, peak memory: $(kib million) KiB (goal at most 8192)"
if [ -n "$BEFORE" ]; then
  for name in "${OURS[@]}"; do
    echo "after / before, ${LABELS[$name]}: $(ratio "$(median "$name")" "$(median "$name.before")")"
  done
fi
