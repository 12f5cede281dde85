#!/usr/bin/env bash
# kalvimo-cli rank --by points on 500000 results (200-byte design lines), end
# to end, against the same job done with standard tools, against cp of the
# file and against a copy that is flushed to the disk as kalvimo-cli's output
# is (dd conv=fsync); kalvimo-cli stats against wc -l; all in the same run.
# Prints the median seconds and peak memory of each and the ratios.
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
BYTES=$(stat -c %s "$DIR/results.dat")
cat "$DIR/results.dat" >/dev/null # in the page cache for every contender alike

# run NAME COMMAND: one timed run; appends its seconds to $DIR/NAME. The
# time is taken in this shell around the command (microseconds; GNU time
# gives hundredths only, too coarse for wc -l). The first repetition also
# runs each command under GNU time once for its peak memory ($DIR/NAME.kib).
run() {
  local name="$1"; shift
  local start="$EPOCHREALTIME"
  bash -c "$1" 2>"$DIR/$name.err" || { cat "$DIR/$name.err" >&2; exit 1; }
  local end="$EPOCHREALTIME"
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }' >>"$DIR/$name"
  if [ ! -e "$DIR/$name.kib" ]; then
    "$TIME" -f '%M' -o "$DIR/$name.kib" bash -c "$1" 2>"$DIR/$name.err" || { cat "$DIR/$name.err" >&2; exit 1; }
  fi
}

NAMES=(cli tools cp flushed stats wc)
declare -A COMMANDS=(
  [cli]="'$CLI' rank --by points '$DIR/results.dat' -o '$DIR/ranked.dat'"
  [tools]="paste - - <'$DIR/results.dat' | LC_ALL=C sort -t'(' -k2,2gr | tr '\t' '\n' >'$DIR/sorted.dat'"
  [cp]="cp '$DIR/results.dat' '$DIR/copy.dat'"
  [flushed]="dd if='$DIR/results.dat' of='$DIR/flushed.dat' bs=1M conv=fsync status=none"
  [stats]="'$CLI' stats '$DIR/results.dat' >/dev/null"
  [wc]="wc -l '$DIR/results.dat' >/dev/null"
)
for rep in $(seq "$REPS"); do
  # The order turns by one each repetition, so that what one command leaves
  # behind (freed memory, pages to write) falls on every other alike.
  for k in "${!NAMES[@]}"; do
    name="${NAMES[$(( (k + rep) % ${#NAMES[@]} ))]}"
    run "$name" "${COMMANDS[$name]}"
  done
  [ "$(stat -c %s "$DIR/ranked.dat")" = "$BYTES" ] || { echo "cli_bench: ranked file has the wrong size" >&2; exit 1; }
  rm -f "$DIR/ranked.dat" "$DIR/sorted.dat" "$DIR/copy.dat" "$DIR/flushed.dat"
done

median() { sort -g "$DIR/$1" | awk '{ v[NR] = $1 } END { printf "%.3f\n", v[int((NR + 1) / 2)] }'; }
kib() { cat "$DIR/$1.kib"; }
CLI_S=$(median cli); TOOLS_S=$(median tools); CP_S=$(median cp); FLUSHED_S=$(median flushed)
STATS_S=$(median stats); WC_S=$(median wc); CLI_KIB=$(kib cli)
awk -v b="$BYTES" -v r="$REPS" 'BEGIN { printf "file: 500000 results, %.1f MiB; %d repetitions, median seconds, peak memory of one run\n", b / 1048576, r }'
printf '%-32s %8s s %8d KiB\n' "kalvimo-cli rank --by points" "$CLI_S" "$CLI_KIB"
printf '%-32s %8s s %8d KiB\n' "paste | sort -k2,2gr | tr" "$TOOLS_S" "$(kib tools)"
printf '%-32s %8s s %8d KiB\n' "cp" "$CP_S" "$(kib cp)"
printf '%-32s %8s s %8d KiB\n' "dd conv=fsync (copy, flushed)" "$FLUSHED_S" "$(kib flushed)"
printf '%-32s %8s s %8d KiB\n' "kalvimo-cli stats" "$STATS_S" "$(kib stats)"
printf '%-32s %8s s %8d KiB\n' "wc -l" "$WC_S" "$(kib wc)"
awk -v c="$CLI_S" -v t="$TOOLS_S" -v p="$CP_S" -v f="$FLUSHED_S" -v s="$STATS_S" -v w="$WC_S" \
    -v k="$CLI_KIB" -v b="$BYTES" 'BEGIN {
  printf "kalvimo-cli rank / standard tools: %.3f (goal at most 0.15)\n", c / t
  if (p > 0) printf "kalvimo-cli rank / cp: %.2f (goal at most 3)\n", c / p
  if (f > 0) printf "kalvimo-cli rank / flushed copy: %.2f (kalvimo-cli flushes its output to the disk before it replaces a file; cp does not)\n", c / f
  printf "kalvimo-cli rank peak memory / file size: %.2f (goal at most 1.5)\n", k * 1024 / b
  if (w > 0) printf "kalvimo-cli stats / wc -l: %.2f (goal at most 6)\n", s / w
}'
