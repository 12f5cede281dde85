#!/usr/bin/env bash
# The same bytes on Windows as on Linux: the same kalvimo-cli commands run
# with the Linux program and with kalvimo-cli.exe under Wine, each on its
# own copy of the same generated result files, one after the other as a
# user would run them. After every command the exit status, the standard
# output (no CR may appear before LF) and every file of the two folders are
# compared byte for byte.
#
#   tests/windows/same_bytes.sh LINUX-KALVIMO-CLI KALVIMO-CLI.EXE GEN-RESULTS
#
# Wine has to be ready (WINEPREFIX, a running wineserver).
set -euo pipefail
LINUX_CLI="$(realpath "$1")" WINDOWS_CLI="$(realpath "$2")" GEN="$(realpath "$3")"

log() { printf '\033[1m[same bytes]\033[0m %s\n' "$*" >&2; }
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
mkdir -p "$SCRATCH/linux" "$SCRATCH/windows" "$SCRATCH/out"
"$GEN" --seed 11 --count 20000 --dups 60 "$SCRATCH/linux/results.dat" >/dev/null
"$GEN" --seed 12 --count 700 --dups 5 "$SCRATCH/linux/results.txt" >/dev/null
"$GEN" --seed 13 --count 9000 "$SCRATCH/linux/bunker.rst" >/dev/null
cp "$SCRATCH/linux/"* "$SCRATCH/windows/"
WINDOWS_CLI_W="$(winepath -w "$WINDOWS_CLI")"

failed=0 step=0
# compare ARGS...: runs kalvimo-cli ARGS in both folders and compares.
compare() {
  step=$((step + 1))
  local o="$SCRATCH/out/$step" linuxStatus=0 windowsStatus=0
  (cd "$SCRATCH/linux" && "$LINUX_CLI" "$@" </dev/null >"$o.linux" 2>"$o.linux-err") || linuxStatus=$?
  (cd "$SCRATCH/windows" && wine "$WINDOWS_CLI_W" "$@" </dev/null >"$o.windows" 2>"$o.windows-err") ||
    windowsStatus=$?
  local what="kalvimo-cli $*"
  if [ "$linuxStatus" != "$windowsStatus" ]; then
    log "FAIL $what: exit status $linuxStatus on Linux, $windowsStatus on Windows ($(head -c 300 "$o.windows-err"))"
    failed=1
  fi
  if ! cmp -s "$o.linux" "$o.windows"; then
    log "FAIL $what: standard output differs:"
    diff <(od -c "$o.linux") <(od -c "$o.windows") | head -n 10 >&2 || true
    failed=1
  fi
  # CR LF only where the Linux program writes it too (the CSV's record
  # ends, as RFC 4180 has them): no line end gains a CR on Windows.
  if grep -q $'\r' "$o.windows" && ! grep -q $'\r' "$o.linux"; then
    log "FAIL $what: CR in the standard output of kalvimo-cli.exe"
    failed=1
  fi
  local listing
  listing="$(ls -A "$SCRATCH/linux")"
  if [ "$listing" != "$(ls -A "$SCRATCH/windows")" ]; then
    log "FAIL $what: the folders differ: Linux $(echo $listing), Windows $(ls -A "$SCRATCH/windows" | tr '\n' ' ')"
    failed=1
  fi
  local f
  for f in $listing; do
    if ! cmp -s "$SCRATCH/linux/$f" "$SCRATCH/windows/$f"; then
      log "FAIL $what: $f differs ($(cmp "$SCRATCH/linux/$f" "$SCRATCH/windows/$f" 2>&1 | head -n 1))"
      failed=1
    fi
  done
  log "$what: status $linuxStatus, $(wc -c <"$o.linux") bytes of output, $(echo $listing | wc -w) files alike"
}

compare stats results.dat results.txt bunker.rst
compare rank --by points results.dat -o results.dat
compare rank --by percent results.dat -o ranked.dat
compare rank --by points results.txt -o results.txt
compare dedupe results.dat -o results.dat --dups results.dup
compare dedupe results.txt -o results.txt --dups results.dup
compare top1k results.dat -o top1k.dat
compare upload --txt results.txt --bunker bunker.rst --target 5000
compare stats results.dat results.txt bunker.rst top1k.dat results.dup ranked.dat
compare stats --format tsv results.dat results.txt
compare stats --format json bunker.rst
compare list results.dat --by percent --top 50
compare list results.txt --format csv
compare list bunker.rst --by points --top 200 --format json
compare history results.txt --format csv
compare history bunker.rst --format json
compare merge -o merged.dat top1k.dat ranked.dat results.dat
# Refusals and wrong calls: the same status, nothing written on either side.
compare merge -o merged.dat results.txt ranked.dat
compare top1k results.dat -o results.dat
compare rank --by nothing results.dat -o results.dat
compare stats missing.dat

if [ "$failed" -ne 0 ]; then
  log "the Windows program's files or output differ from the Linux program's"
  exit 1
fi
log "every file and every output byte for byte alike in $step commands"
