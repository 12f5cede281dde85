#!/usr/bin/env bash
# kalvimo-cli rank on 500000 results (200-byte design lines) against the
# floor program (bench/floor_rank.cpp: map, index, counting sort, writev,
# flush, rename, flush the folder), and each speed device of the reader and
# the ranking against its plain form (KALVIMO_PLAIN=name turns it off), all
# in the same run. Every contender runs cold (after a pause of 3 s, when the
# system hands out fresh pages) and at once again warm, taking turns with
# the others; prints the median seconds of each, their ratios and the peak
# memory of one run. With KALVIMO_CLI_BEFORE set to another kalvimo-cli (the
# commit before a change, built beside it), rank runs with that one too.
# Every output is compared byte for byte with that of kalvimo-cli with every
# device (and with KALVIMO_CLI_BEFORE's).
#   bench/devices_bench.sh [KALVIMO_CLI] [GEN_RESULTS] [FLOOR_RANK] [REPETITIONS]
set -euo pipefail
export LC_NUMERIC=C
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CLI="${1:-$ROOT/build-bench/src/cli/kalvimo-cli}"
GEN="${2:-$ROOT/build-bench/tools/gen_results}"
FLOOR="${3:-$ROOT/build-bench/bench/floor_rank}"
REPS="${4:-5}"
PAUSE="${KALVIMO_COLD_PAUSE:-3}"
BEFORE="${KALVIMO_CLI_BEFORE:-}"
TIME=/usr/bin/time
for tool in "$CLI" "$GEN" "$FLOOR" "$TIME"; do
  [ -x "$tool" ] || { echo "devices_bench: $tool is missing (build first)" >&2; exit 2; }
done

DIR="$(mktemp -d "${TMPDIR:-/tmp}/kalvimo-devices-bench.XXXXXX")"
trap 'rm -rf "$DIR"' EXIT
"$GEN" --seed 42 --count 500000 --design-length 200 --dups 1000 "$DIR/results.dat"
BYTES=$(stat -c %s "$DIR/results.dat")
cat "$DIR/results.dat" >/dev/null

# Contenders: NAME -> command; @OUT@ is its output file. Each group runs
# together, its members one after the other in an order that turns from one
# repetition to the next, so that they meet the same load of the machine;
# a ratio is the median of the ratios within the groups.
declare -A COMMANDS LABELS
GROUPS_=()
add() { COMMANDS[$1]="$2"; LABELS[$1]="$3"; }
for by in points percent; do
  add "rank-$by" "'$CLI' -q rank --by $by '$DIR/results.dat' -o @OUT@" "kalvimo-cli rank --by $by"
  add "floor-$by" "'$FLOOR' $by '$DIR/results.dat' @OUT@" "floor program, $by"
  group="rank-$by floor-$by"
  if [ -n "$BEFORE" ]; then
    add "before-$by" "'$BEFORE' -q rank --by $by '$DIR/results.dat' -o @OUT@" "KALVIMO_CLI_BEFORE rank --by $by"
    group="$group before-$by"
  fi
  GROUPS_+=("$group")
done
# The devices, each with the command it works for; without it, the same
# command. DEVICE:BY:BASE measures the device where BASE is off too, in both
# runs: the file blocks' devices work only where a file is copied (map off,
# as the window reads).
DEVICES=(${KALVIMO_DEVICES:-count16:points finder64:points fill:points map:points readparallel:points:map
  hugefile:points:map hugetable:points prefetch:points prefetch:percent millionths:percent})
for d in "${DEVICES[@]}"; do
  IFS=: read -r device by base <<<"$d"
  with="rank-$by"
  if [ -n "$base" ]; then
    with="base-$base-$by"
    add "$with" "KALVIMO_PLAIN=$base '$CLI' -q rank --by $by '$DIR/results.dat' -o @OUT@" "without $base ($by)"
  fi
  add "plain-$device-$by" "KALVIMO_PLAIN=$device${base:+,$base} '$CLI' -q rank --by $by '$DIR/results.dat' -o @OUT@" \
    "without $device${base:+ and $base} ($by)"
  GROUPS_+=("$with plain-$device-$by")
done

# run NAME KIND TAG: one timed run of NAME, its seconds appended to
# $DIR/NAME.KIND and to $DIR/TAG.NAME.KIND; the output file is removed
# first, outside the time.
run() {
  local name="$1" kind="$2" tag="$3" out="$DIR/out-$1.dat"
  rm -f "$out"
  local c="${COMMANDS[$name]//@OUT@/$out}"
  local start="$EPOCHREALTIME"
  bash -c "$c" 2>"$DIR/$name.err" || { cat "$DIR/$name.err" >&2; exit 1; }
  local end="$EPOCHREALTIME"
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }' | tee -a "$DIR/$tag.$name.$kind" >>"$DIR/$name.$kind"
}
for rep in $(seq "$REPS"); do
  for g in "${!GROUPS_[@]}"; do
    read -r -a members <<<"${GROUPS_[$g]}"
    for k in "${!members[@]}"; do
      name="${members[$(( (k + rep) % ${#members[@]} ))]}"
      sleep "$PAUSE"
      run "$name" cold "g$g.r$rep"
      run "$name" warm "g$g.r$rep"
      if [ ! -e "$DIR/$name.kib" ]; then
        rm -f "$DIR/out-$name.dat"
        "$TIME" -f '%M' -o "$DIR/$name.kib" bash -c "${COMMANDS[$name]//@OUT@/$DIR/out-$name.dat}" 2>/dev/null
      fi
      case "$name" in
        floor-*) [ "$(stat -c %s "$DIR/out-$name.dat")" = "$BYTES" ] ||
          { echo "devices_bench: the floor program's output has the wrong size" >&2; exit 1; } ;;
        rank-*) ;;
        base-*) by="${name##*-}"
          [ ! -e "$DIR/out-rank-$by.dat" ] || cmp -s "$DIR/out-$name.dat" "$DIR/out-rank-$by.dat" ||
            { echo "devices_bench: $name differs from kalvimo-cli rank --by $by" >&2; exit 1; } ;;
        *) by="${name##*-}"
          [ ! -e "$DIR/out-rank-$by.dat" ] || cmp -s "$DIR/out-$name.dat" "$DIR/out-rank-$by.dat" ||
            { echo "devices_bench: $name differs from kalvimo-cli rank --by $by" >&2; exit 1; } ;;
      esac
    done
  done
done

median() { sort -g "$DIR/$1" | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
# paired A B KIND GROUP: the median over the repetitions of A's time / B's in group GROUP.
paired() {
  for rep in $(seq "$REPS"); do
    awk -v a="$(cat "$DIR/g$4.r$rep.$1.$3")" -v b="$(cat "$DIR/g$4.r$rep.$2.$3")" 'BEGIN { printf "%.6f\n", a / b }'
  done | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] }'
}
awk -v b="$BYTES" -v r="$REPS" -v p="$PAUSE" 'BEGIN { printf "file: 500000 results, %.1f MiB; %d repetitions, median seconds; cold: after a pause of %d s\n", b / 1048576, r, p }'
printf '%-34s %8s %8s %10s %12s\n' "" cold warm "peak KiB" "peak / file"
for name in rank-points floor-points ${BEFORE:+before-points} rank-percent floor-percent ${BEFORE:+before-percent}; do
  kib=$(cat "$DIR/$name.kib")
  printf '%-34s %8s %8s %10d %12s\n' "${LABELS[$name]}" "$(median "$name.cold")" "$(median "$name.warm")" "$kib" \
    "$(ratio "$((kib * 1024))" "$BYTES")"
done
for g in 0 1; do
  by=$([ $g = 0 ] && echo points || echo percent)
  echo "rank --by $by / floor program: cold $(paired "rank-$by" "floor-$by" cold $g), warm $(paired "rank-$by" "floor-$by" warm $g) (goal at most 1.25)"
  if [ -n "$BEFORE" ]; then
    echo "  KALVIMO_CLI_BEFORE / floor program: cold $(paired "before-$by" "floor-$by" cold $g), warm $(paired "before-$by" "floor-$by" warm $g)"
  fi
done
echo "each device: its command without it and with it, median seconds in the same groups, and the median"
echo "ratio without / with (below about 1.05 it does not pay)"
printf '  %-24s %8s %8s %8s %8s %7s %7s\n' device "with" without "with" without cold warm
printf '  %-24s %8s %8s %8s %8s\n' "" cold cold warm warm
for k in "${!DEVICES[@]}"; do
  IFS=: read -r device by base <<<"${DEVICES[$k]}"
  g=$((k + 2)) with="rank-$by"
  [ -z "$base" ] || with="base-$base-$by"
  with_cold=$(for rep in $(seq "$REPS"); do cat "$DIR/g$g.r$rep.$with.cold"; done | sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] }')
  with_warm=$(for rep in $(seq "$REPS"); do cat "$DIR/g$g.r$rep.$with.warm"; done | sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] }')
  printf '  %-24s %8s %8s %8s %8s %7s %7s\n' "$device ($by${base:+, $base off})" "$with_cold" \
    "$(median "plain-$device-$by.cold")" "$with_warm" "$(median "plain-$device-$by.warm")" \
    "$(paired "plain-$device-$by" "$with" cold $g)" "$(paired "plain-$device-$by" "$with" warm $g)"
done
