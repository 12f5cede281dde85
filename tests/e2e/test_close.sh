#!/usr/bin/env bash
# "X" closes the program; closing writes mervo.rc with the values the run
# started with. No mervo.rc exists at the start, so those are the defaults.
# The main window's class is the one the desktop entry names, so that a dock
# shows it with the menu entry's icon.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
e2e_begin close
DESKTOP_ENTRY="$(dirname "${BASH_SOURCE[0]}")/../../packaging/org.kalvimo.Kalvimo.desktop"

start_kalvimo
read -r x y w h <<<"$(window_geometry "$MAIN_WIN")"
e2e_log "main window at $x,$y, client $w x $h"
expect_eq "main window position without mervo.rc" "$x,$y" "187,96"
expect_eq "main window client size" "${w}x$h" "425x281"

wm_class=$(xprop -id "$MAIN_WIN" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS(STRING) = //p')
expect_eq "the main window's class" "$wm_class" '"kalvimo", "Kalvimo"'
expect_eq "the class the desktop entry names" "$(sed -n 's/^StartupWMClass=//p' "$DESKTOP_ENTRY")" Kalvimo

screenshot kalvimo-close
press 408 0 17 17 # "X"
wait_exit 15
expect_eq "exit status after X" "$KALVIMO_RC" 0

rc="$WORK_DIR/mervo.rc"
check "mervo.rc written at exit" test -f "$rc"
expect_eq "mervo.rc line count" "$(line_count "$rc")" 33
check "mervo.rc has CR LF line ends throughout" crlf_only "$rc"

# Eleven entries of key, value and an empty line; the values are those the
# window started with: its place, style 1 with its colours, no folders and
# no reconciliation figures.
expected="$E2E_TMP/mervo.rc.expected"
mervo_rc 187 96 1 12615935 13285322 "" "" 0 0 0 0 >"$expected"
if ! cmp -s "$rc" "$expected"; then
    diff <(cat -A "$expected") <(cat -A "$rc") | sed 's/^/  /' >&2
    fail "mervo.rc differs from the start-up values (< expected, > written)"
fi
pass "mervo.rc holds the start-up values byte for byte"

e2e_finish
