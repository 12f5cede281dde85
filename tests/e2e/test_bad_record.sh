#!/usr/bin/env bash
# A crafted or odd recovery record in the working folder at start: a record
# that would move a file of another folder moves nothing, a FIFO as the
# record does not keep the window from appearing; each is named in a box and
# left where it is, and every file stays as it was.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
e2e_begin bad-record

"$GEN_RESULTS" --seed 1 --count 200 "$WORK_DIR/results.txt" || fail "gen_results failed"
ELSEWHERE="$E2E_TMP/elsewhere"
mkdir -p "$ELSEWHERE"
printf 'secret\n' >"$ELSEWHERE/secret"
printf 'kalvimo save 1\nput\t%s\t%s\t-\n' "$ELSEWHERE/secret" "$ELSEWHERE/moved" >"$WORK_DIR/.kalvimo-save"
txt_before=$(file_id "$WORK_DIR/results.txt")

# start_in_box SHOT: starts the program in WORK_DIR, waits for the box that
# comes before its main window, shows it as SHOT and confirms it.
start_in_box() {
    launch_kalvimo "$WORK_DIR"
    KALVIMO_PID=$LAUNCHED_PID
    wait_window 20 Kalvimo
    local box=$FOUND_WIN
    screenshot "$1"
    confirm_box "$box" Kalvimo
    await_main_window
}

start_in_box kalvimo-bad-record-crafted
pass "a box about the crafted record appeared and then the main window"
check "the file of the other folder is still there" test "$(cat "$ELSEWHERE/secret")" = secret
check "nothing was moved to the other folder's new name" test ! -e "$ELSEWHERE/moved"
check "the crafted record is left where it is" test -f "$WORK_DIR/.kalvimo-save"
expect_eq "results.txt" "$(file_id "$WORK_DIR/results.txt")" "$txt_before"
press 408 0 17 17 # "X"
wait_exit 15
expect_eq "exit status after X" "$KALVIMO_RC" 0

rm -f "$WORK_DIR/.kalvimo-save"
mkfifo "$WORK_DIR/.kalvimo-save" || fail "cannot make the FIFO record"
started=$SECONDS
start_in_box kalvimo-bad-record-fifo
check "the window came within 20 s with a FIFO as the record" test $((SECONDS - started)) -le 20
check "the FIFO record is left where it is" test -p "$WORK_DIR/.kalvimo-save"
expect_eq "results.txt" "$(file_id "$WORK_DIR/results.txt")" "$txt_before"
# The pointer is still where the first "X" was: a move to where it already is never completes.
timeout 10 xdotool mousemove --sync 0 0 || fail "cannot move the pointer away"
press 408 0 17 17 # "X"
wait_exit 15
expect_eq "exit status after X" "$KALVIMO_RC" 0

e2e_finish
