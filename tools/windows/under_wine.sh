#!/bin/sh
# Runs a Windows program of the build under Wine (the tests' emulator). When
# it fails, says so with its exit code: a program that Wine could not start
# prints nothing of its own.
wine "$@"
rc=$?
[ "$rc" -eq 0 ] || echo "under_wine: $(basename "$1") ended with exit code $rc" >&2
exit "$rc"
