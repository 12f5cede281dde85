#!/usr/bin/env bash
# "X" while "Daten sichern" runs: the close waits for the save. The save
# fails (a folder stands where bunker.rst goes), so its error box appears and
# the program keeps running, mervo.rc untouched; after the box is answered,
# "X" ends the program with status 0 and writes mervo.rc.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
e2e_begin close_during_command

# A results.dat big enough that its save takes a while, a results.txt and a
# bunker.rst saved after it, and a destination folder in which bunker.rst
# cannot be written. (A click that arrives while a file is flushed to the
# disk is taken up by the next file's writing.)
"$GEN_RESULTS" --seed 31 --count 240000 --design-length 400 "$WORK_DIR/results.dat" || fail "gen_results failed"
"$GEN_RESULTS" --seed 33 --count 100000 --design-length 400 "$WORK_DIR/results.txt" || fail "gen_results failed"
"$GEN_RESULTS" --seed 32 --count 50 "$WORK_DIR/bunker.rst" || fail "gen_results failed"
DEST="$WORK_DIR/dest"
mkdir -p "$DEST/bunker.rst"

mervo_rc 187 96 1 12615935 13285322 "" "$DEST/" 0 0 0 0 >"$WORK_DIR/mervo.rc"
rc_before=$(file_id "$WORK_DIR/mervo.rc")

start_kalvimo
press 16 72 73 17   # tick results.dat
press 16 176 65 17  # "Daten lesen"
wait_idle 120

# "Daten sichern", then "X" a tenth of a second later, in one go.
t0=$(date +%s.%N)
timeout 20 xdotool mousemove --sync $((ORIGIN_X + 140)) $((ORIGIN_Y + 184)) click 1 sleep 0.1 \
    mousemove $((ORIGIN_X + 416)) $((ORIGIN_Y + 8)) click 1 || fail "cannot click \"Daten sichern\" and \"X\""
clicked_at=$SECONDS

# The save's error box; its caption is the program's ("Fehler") or, for the
# general error report, the application title.
await_error_box 120
box_name=$(timeout 5 xdotool getwindowname "$box")
pass "the save's error box \"$box_name\" is shown ($(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }') s after the save began)"
screenshot kalvimo-close-during-command-error
check "the program still runs while the error box is open" kalvimo_running
expect_eq "mervo.rc untouched while the box is open" "$(file_id "$WORK_DIR/mervo.rc")" "$rc_before"
check "bunker.rst in the destination is still the folder" test -d "$DEST/bunker.rst"

confirm_box "$box" "$box_name"
sleep 1
wait_idle 30
check "the program still runs after the error box was answered" kalvimo_running
expect_eq "mervo.rc still untouched" "$(file_id "$WORK_DIR/mervo.rc")" "$rc_before"
expect_eq "no other window is open" "$(visible_window Kalvimo)$(visible_window Fehler)" ""

timeout 5 xdotool mousemove --sync 0 0 >/dev/null 2>&1 # off the "X", so that the click moves there again
press 408 0 17 17 # "X"
wait_exit 30
expect_eq "exit status after X" "$KALVIMO_RC" 0
check "mervo.rc written anew at exit" file_changed "$WORK_DIR/mervo.rc" "$rc_before"
expect_eq "mervo.rc line count" "$(line_count "$WORK_DIR/mervo.rc")" 33
expect_eq "mervo.rc keeps the destination" "$(sed -n 20p "$WORK_DIR/mervo.rc" | tr -d '\r')" "$DEST/"

e2e_finish
