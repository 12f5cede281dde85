#!/bin/sh
# Runs a Windows program of the build under Wine (the tests' emulator). When
# it fails, says so with its exit code.
#
# Now and then, among the first programs of a fresh prefix started side by
# side, Wine ends one at once with a failure before it printed anything (a
# test program always prints its header first). Such a start, and only
# such, is made once more, and the output says so.
out="$(mktemp)" || exit 2
trap 'rm -f "$out"' EXIT
run() {
  began=$(date +%s%N)
  wine "$@" >"$out" 2>&1
  rc=$?
  took_ms=$(( ($(date +%s%N) - began) / 1000000 ))
}
run "$@"
if [ "$rc" -ne 0 ] && [ ! -s "$out" ] && [ "$took_ms" -lt 1000 ]; then
  echo "under_wine: $(basename "$1") ended with exit code $rc after $took_ms ms without printing anything: Wine did not run it; started again" >&2
  run "$@"
fi
cat "$out"
[ "$rc" -eq 0 ] || echo "under_wine: $(basename "$1") ended with exit code $rc" >&2
exit "$rc"
