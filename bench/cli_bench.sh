#!/usr/bin/env bash
# kalvimo-cli rank --by points on 500000 results (200-byte design lines), end
# to end, against the same job done with standard tools and against cp of
# the file, in the same run. Prints the median seconds and peak memory of
# each and the two ratios.
#   bench/cli_bench.sh [KALVIMO_CLI] [GEN_RESULTS] [REPETITIONS]
set -euo pipefail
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

# run NAME COMMAND: one timed run; appends "seconds kilobytes" to $DIR/NAME.
run() {
  local name="$1"; shift
  "$TIME" -f '%e %M' -o "$DIR/$name.last" bash -c "$1" 2>"$DIR/$name.err" || { cat "$DIR/$name.err" >&2; exit 1; }
  cat "$DIR/$name.last" >>"$DIR/$name"
}

for _ in $(seq "$REPS"); do
  run cli "'$CLI' rank --by points '$DIR/results.dat' -o '$DIR/ranked.dat'"
  run tools "paste - - <'$DIR/results.dat' | LC_ALL=C sort -t'(' -k2,2gr | tr '\t' '\n' >'$DIR/sorted.dat'"
  run cp "cp '$DIR/results.dat' '$DIR/copy.dat'"
  [ "$(stat -c %s "$DIR/ranked.dat")" = "$BYTES" ] || { echo "cli_bench: ranked file has the wrong size" >&2; exit 1; }
  rm -f "$DIR/ranked.dat" "$DIR/sorted.dat" "$DIR/copy.dat"
done

median() { cut -d' ' -f"$2" "$DIR/$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
CLI_S=$(median cli 1); TOOLS_S=$(median tools 1); CP_S=$(median cp 1)
awk -v b="$BYTES" -v r="$REPS" 'BEGIN { printf "file: 500000 results, %.1f MiB; %d repetitions, medians\n", b / 1048576, r }'
printf '%-32s %8s s %8d KiB\n' "kalvimo-cli rank --by points" "$CLI_S" "$(median cli 2)"
printf '%-32s %8s s %8d KiB\n' "paste | sort -k2,2gr | tr" "$TOOLS_S" "$(median tools 2)"
printf '%-32s %8s s %8d KiB\n' "cp" "$CP_S" "$(median cp 2)"
awk -v c="$CLI_S" -v t="$TOOLS_S" -v p="$CP_S" 'BEGIN {
  printf "kalvimo-cli / standard tools: %.3f (goal at most 0.25)\n", c / t
  if (p > 0) printf "kalvimo-cli / cp: %.2f (goal at most 6)\n", c / p
}'
