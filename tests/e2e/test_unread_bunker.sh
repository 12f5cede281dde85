#!/usr/bin/env bash
# A bunker that was never read is not poured into: bunker.rst unticked at
# "Daten lesen", ticked again, a target of 100 Mpts and "results.txt". The
# upload set builder refuses with a box, and after "Daten sichern"
# bunker.rst still holds its 5000 results and results.txt its own.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
e2e_begin unread-bunker

"$GEN_RESULTS" --seed 61 --count 281 "$WORK_DIR/results.txt" || fail "gen_results failed"
"$GEN_RESULTS" --seed 62 --count 5000 "$WORK_DIR/bunker.rst" || fail "gen_results failed"
orig="$E2E_TMP/original"
mkdir -p "$orig"
cp "$WORK_DIR/results.txt" "$WORK_DIR/bunker.rst" "$orig/"

start_kalvimo
press 16 136 65 17  # untick bunker.rst
press 16 176 65 17  # "Daten lesen": results.txt only
wait_idle 60
press 16 136 65 17  # tick bunker.rst again
press 312 200 73 21 # Edit1, the target
keys End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
type_text 100
wait_idle 10
press 312 224 49 17 # "results.txt"

wait_window 10 Kalvimo
box=$FOUND_WIN
pass "the upload set builder refuses with a box"
screenshot kalvimo-unread-bunker-refused
check "bunker.rst is as it was while the box is open" cmp -s "$WORK_DIR/bunker.rst" "$orig/bunker.rst"
confirm_box "$box" Kalvimo
wait_idle 30

before=$(file_id "$WORK_DIR/results.txt")
timeout 5 xdotool mousemove --sync 0 0 >/dev/null 2>&1
press 104 176 73 17 # "Daten sichern"
wait_file_replaced 30 "$WORK_DIR/results.txt" "$before"
wait_idle 30
screenshot kalvimo-unread-bunker-saved
check "the save shows no box" test -z "$(visible_window Kalvimo)$(visible_window Fehler)"
check "bunker.rst is as it was after the save" cmp -s "$WORK_DIR/bunker.rst" "$orig/bunker.rst"
expect_eq "results in bunker.rst" $(($(line_count "$WORK_DIR/bunker.rst") / 2)) 5000
records "$WORK_DIR/results.txt" >"$E2E_TMP/txt.after"
records "$orig/results.txt" >"$E2E_TMP/txt.before"
check "results.txt holds its own results" same_multiset "$E2E_TMP/txt.after" "$E2E_TMP/txt.before"

press 408 0 17 17 # "X"
wait_exit 30
expect_eq "exit status after X" "$KALVIMO_RC" 0

e2e_finish
