#!/usr/bin/env bash
# The built program before any window: --help and --version print German
# text and end with status 0 without a display; started without a display
# (or with one that does not answer) it says so in one German line on
# standard error and ends with status 1; with the offscreen platform asked
# for, it needs no display and runs.
#   test_start.sh PATH-TO-kalvimo VERSION
set -u
KALVIMO=$(realpath "$1")
VERSION=$2
failed=0
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
cd "$TMP" || exit 1

problem() { echo "FAIL: $*" >&2; failed=1; }
ok() { echo "ok: $*" >&2; }

# run NAME VAR=VALUE... -- ARGS...: the program with an environment of only
# PATH, HOME and the variables given, in the scratch folder, for at most
# 5 s; sets status, out and err.
run() {
    local name=$1 vars=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do vars+=("$1"); shift; done
    shift
    mkdir -p "$TMP/$name"
    (cd "$TMP/$name" && env -i PATH=/usr/bin:/bin HOME="$TMP" XDG_RUNTIME_DIR="$TMP" "${vars[@]}" \
        timeout -s KILL 5 "$KALVIMO" "$@" >"$TMP/$name.out" 2>"$TMP/$name.err") 2>/dev/null
    status=$?
    out=$(cat "$TMP/$name.out")
    err=$(cat "$TMP/$name.err")
}

# expect NAME ACTUAL EXPECTED
expect() { if [ "$2" = "$3" ]; then ok "$1"; else problem "$1: got '$2', expected '$3'"; fi; }

for arg in --help -h; do
    run "help$arg" -- "$arg"
    expect "$arg: status" "$status" 0
    expect "$arg: first line" "$(head -n 1 <<<"$out")" "Aufruf: kalvimo [--help | --version]"
    grep -q -- "--version   zeigt die Version und endet" <<<"$out" || problem "$arg does not name --version: $out"
    grep -q "Anzeige" <<<"$out" || problem "$arg does not say that a display is needed: $out"
    expect "$arg: nothing on standard error" "$err" ""
done
# Asked for with a display that does not answer, it still needs none.
run help-display DISPLAY=:7999 -- --help
expect "--help with a display that does not answer: status" "$status" 0

run version -- --version
expect "--version: status" "$status" 0
expect "--version: the text" "$out" "kalvimo $VERSION"
expect "--version: nothing on standard error" "$err" ""

# one_german_line NAME: standard error is one line of German, and nothing of Qt's.
one_german_line() {
    expect "$1: status" "$status" 1
    expect "$1: lines on standard error" "$(wc -l <"$TMP/$1.err")" 1
    grep -q "^kalvimo: .*Anzeige" <<<"$err" || problem "$1: not the German line: $err"
    expect "$1: nothing on standard output" "$out" ""
}
run no-display --
one_german_line no-display
expect "no display: the line" "$err" \
    "kalvimo: keine Anzeige gefunden (DISPLAY und WAYLAND_DISPLAY sind leer); ohne Fenster arbeitet kalvimo-cli."
run no-display-xcb QT_QPA_PLATFORM=xcb --
one_german_line no-display-xcb
run no-display-wayland QT_QPA_PLATFORM=wayland --
one_german_line no-display-wayland

# A display number no server answers on: the first free one from 7000.
n=7000
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
run dead-display DISPLAY=":$n" QT_QPA_PLATFORM=xcb --
one_german_line dead-display
expect "a display that does not answer: the line" "$err" \
    "kalvimo: die Anzeige :$n lässt sich nicht öffnen; ohne Fenster arbeitet kalvimo-cli."
check_nothing_written() {
    local left
    left=$(ls -A "$TMP/$1")
    expect "$1: nothing written in the working folder" "$left" ""
}
check_nothing_written no-display
check_nothing_written dead-display

# The offscreen platform needs no display: the program runs until it is ended.
run offscreen QT_QPA_PLATFORM=offscreen --
expect "offscreen: still running after 5 s (ended by timeout)" "$status" 137

if [ "$failed" -ne 0 ]; then
    echo "test_start: failed" >&2
    exit 1
fi
echo "test_start: all passed" >&2
