#!/usr/bin/env bash
# kalvimo-cli merge of three machines' folders of 150000 results each
# (200-byte design lines; the second holds 50000 of the first's results, the
# third 50000 of the second's) into an empty folder, end to end, against cat
# of the same three files (which doubles what the folders share), against
# sort -u of their line pairs (paste - - | sort -u | tr: each result once, in
# another order) and against awk '!seen[$0]++' of the pairs (each result
# once, in the order first seen, as merge keeps them); all in the same run,
# each repetition in another order. Prints the median seconds and the peak
# memory of each and the ratios. kalvimo-cli flushes what it writes to the
# disk before it replaces a file; the standard tools do not.
#   bench/merge_bench.sh [KALVIMO_CLI] [GEN_RESULTS] [REPETITIONS]
set -euo pipefail
export LC_NUMERIC=C # EPOCHREALTIME and awk with a decimal point
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CLI="${1:-$ROOT/build-bench/src/cli/kalvimo-cli}"
GEN="${2:-$ROOT/build-bench/tools/gen_results}"
REPS="${3:-7}"
TIME=/usr/bin/time

for tool in "$CLI" "$GEN" "$TIME"; do
  [ -x "$tool" ] || { echo "merge_bench: $tool is missing (build first)" >&2; exit 2; }
done

DIR="$(mktemp -d "${TMPDIR:-/tmp}/kalvimo-merge-bench.XXXXXX")"
trap 'rm -rf "$DIR"' EXIT
mkdir "$DIR/a" "$DIR/b" "$DIR/c" "$DIR/out"
"$GEN" --seed 51 --count 150000 --design-length 200 "$DIR/a/results.dat"
"$GEN" --seed 52 --count 150000 --design-length 200 "$DIR/second.dat"
"$GEN" --seed 53 --count 100000 --design-length 200 "$DIR/third.dat"
# 50000 results of a, then 100000 of b's own; 50000 of those, then 100000 of c's own.
{ head -n 100000 "$DIR/a/results.dat"; head -n 200000 "$DIR/second.dat"; } >"$DIR/b/results.dat"
{ sed -n '100001,200000p' "$DIR/second.dat"; cat "$DIR/third.dat"; } >"$DIR/c/results.dat"
rm "$DIR/second.dat" "$DIR/third.dat"
FILES="'$DIR/a/results.dat' '$DIR/b/results.dat' '$DIR/c/results.dat'"
INPUT_LINES=$(cat "$DIR"/[abc]/results.dat | wc -l)
cat "$DIR"/[abc]/results.dat >/dev/null # in the page cache for every contender alike

NAMES=(merge cat sortu awk)
declare -A COMMANDS=(
  [merge]="rm -f '$DIR/out/results.dat' && '$CLI' -q merge --into '$DIR/out' '$DIR/a' '$DIR/b' '$DIR/c' >'$DIR/merge.out'"
  [cat]="cat $FILES >'$DIR/cat.dat'"
  [sortu]="cat $FILES | paste - - | LC_ALL=C sort -u | tr '\t' '\n' >'$DIR/sorted.dat'"
  [awk]="cat $FILES | paste - - | LC_ALL=C awk '!seen[\$0]++' | tr '\t' '\n' >'$DIR/awk.dat'"
)
declare -A LABELS=(
  [merge]="kalvimo-cli merge --into" [cat]="cat of the three files"
  [sortu]="paste | sort -u | tr" [awk]="paste | awk '!seen[\$0]++' | tr"
)

# run NAME: one timed run, its seconds appended to $DIR/NAME; the first
# repetition also runs it under GNU time once for its peak memory.
run() {
  local name="$1" start end
  start="$EPOCHREALTIME"
  bash -c "${COMMANDS[$name]}" 2>"$DIR/$name.err" || { cat "$DIR/$name.err" >&2; exit 1; }
  end="$EPOCHREALTIME"
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }' >>"$DIR/$name"
  if [ ! -e "$DIR/$name.kib" ]; then
    "$TIME" -f '%M' -o "$DIR/$name.kib" bash -c "${COMMANDS[$name]}" 2>"$DIR/$name.err" ||
      { cat "$DIR/$name.err" >&2; exit 1; }
  fi
}

for rep in $(seq "$REPS"); do
  for k in "${!NAMES[@]}"; do run "${NAMES[$(( (k + rep) % ${#NAMES[@]} ))]}"; done
done

# Every result once: as many as sort -u finds, in the order awk keeps them
# (merge writes CR LF, as every file of kalvimo-cli; the inputs have it too).
MERGED_LINES=$(wc -l <"$DIR/out/results.dat")
[ "$MERGED_LINES" = "$(wc -l <"$DIR/sorted.dat")" ] ||
  { echo "merge_bench: merge kept $MERGED_LINES lines, sort -u $(wc -l <"$DIR/sorted.dat")" >&2; exit 1; }
cmp -s "$DIR/out/results.dat" "$DIR/awk.dat" ||
  { echo "merge_bench: the merged file is not the pairs in the order first seen" >&2; exit 1; }
[ "$(cat "$DIR/merge.out")" = "$(printf 'results.dat\t%d\t%d\nresults.txt\t0\t0\nbunker.rst\t0\t0' \
    $((MERGED_LINES / 2)) $(((INPUT_LINES - MERGED_LINES) / 2)))" ] ||
  { echo "merge_bench: merge printed '$(cat "$DIR/merge.out")'" >&2; exit 1; }

median() { sort -g "$DIR/$1" | awk '{ v[NR] = $1 } END { printf "%.3f\n", v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
awk -v i="$INPUT_LINES" -v m="$MERGED_LINES" -v b="$(cat "$DIR"/[abc]/results.dat | wc -c)" -v r="$REPS" \
  'BEGIN { printf "three folders of 150000 results, %d in all (%.1f MiB), %d distinct; %d repetitions, median seconds, peak memory of one run\n", i / 2, b / 1048576, m / 2, r }'
for name in "${NAMES[@]}"; do
  printf '%-34s %8s s %8d KiB\n' "${LABELS[$name]}" "$(median "$name")" "$(cat "$DIR/$name.kib")"
done
echo "kalvimo-cli merge / cat: $(ratio "$(median merge)" "$(median cat)")"
echo "kalvimo-cli merge / sort -u of the pairs: $(ratio "$(median merge)" "$(median sortu)")"
echo "kalvimo-cli merge / awk of the pairs in first-seen order: $(ratio "$(median merge)" "$(median awk)")"
