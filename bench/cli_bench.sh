#!/usr/bin/env bash
# kalvimo-cli rank --by points on 500000 results (200-byte design lines), end
# to end, against the same job done with standard tools, against cp of the
# file and against a copy that is flushed to the disk as kalvimo-cli's output
# is (dd conv=fsync); kalvimo-cli stats against wc -l; all in the same run.
# Prints the median seconds and peak memory of each and the ratios.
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
  run flushed "dd if='$DIR/results.dat' of='$DIR/flushed.dat' bs=1M conv=fsync status=none"
  run stats "'$CLI' stats '$DIR/results.dat' >/dev/null"
  run wc "wc -l '$DIR/results.dat' >/dev/null"
  [ "$(stat -c %s "$DIR/ranked.dat")" = "$BYTES" ] || { echo "cli_bench: ranked file has the wrong size" >&2; exit 1; }
  rm -f "$DIR/ranked.dat" "$DIR/sorted.dat" "$DIR/copy.dat" "$DIR/flushed.dat"
done

median() { cut -d' ' -f"$2" "$DIR/$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
CLI_S=$(median cli 1); TOOLS_S=$(median tools 1); CP_S=$(median cp 1); FLUSHED_S=$(median flushed 1)
STATS_S=$(median stats 1); WC_S=$(median wc 1); CLI_KIB=$(median cli 2)
awk -v b="$BYTES" -v r="$REPS" 'BEGIN { printf "file: 500000 results, %.1f MiB; %d repetitions, medians\n", b / 1048576, r }'
printf '%-32s %8s s %8d KiB\n' "kalvimo-cli rank --by points" "$CLI_S" "$CLI_KIB"
printf '%-32s %8s s %8d KiB\n' "paste | sort -k2,2gr | tr" "$TOOLS_S" "$(median tools 2)"
printf '%-32s %8s s %8d KiB\n' "cp" "$CP_S" "$(median cp 2)"
printf '%-32s %8s s %8d KiB\n' "dd conv=fsync (copy, flushed)" "$FLUSHED_S" "$(median flushed 2)"
printf '%-32s %8s s %8d KiB\n' "kalvimo-cli stats" "$STATS_S" "$(median stats 2)"
printf '%-32s %8s s %8d KiB\n' "wc -l" "$WC_S" "$(median wc 2)"
awk -v c="$CLI_S" -v t="$TOOLS_S" -v p="$CP_S" -v f="$FLUSHED_S" -v s="$STATS_S" -v w="$WC_S" \
    -v k="$CLI_KIB" -v b="$BYTES" 'BEGIN {
  printf "kalvimo-cli rank / standard tools: %.3f (goal at most 0.15)\n", c / t
  if (p > 0) printf "kalvimo-cli rank / cp: %.2f (goal at most 3)\n", c / p
  if (f > 0) printf "kalvimo-cli rank / flushed copy: %.2f (kalvimo-cli flushes its output to the disk before it replaces a file; cp does not)\n", c / f
  printf "kalvimo-cli rank peak memory / file size: %.2f (goal at most 1.5)\n", k * 1024 / b
  if (w > 0) printf "kalvimo-cli stats / wc -l: %.2f (goal at most 6)\n", s / w
}'
