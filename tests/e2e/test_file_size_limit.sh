#!/usr/bin/env bash
# Under a file-size limit (ulimit -f) a save that would write past it fails
# with an error box like any failed write: the program keeps running, the old
# results.dat stays as it was, and "X" still writes mervo.rc and ends with
# status 0.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
e2e_begin file_size_limit

# About 8 MB of results; the limit is 2 MB.
"$GEN_RESULTS" --seed 41 --count 60000 --design-length 100 "$WORK_DIR/results.dat" || fail "gen_results failed"
sum_before=$(cksum <"$WORK_DIR/results.dat")
LIMIT_KB=2000

# The program starts as a shell would start it: the limit set, SIGXFSZ at
# its default action (which ends a process that writes past the limit).
(
    cd "$WORK_DIR" || exit 1
    export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI
    ulimit -S -f "$LIMIT_KB" || exit 1
    exec "${E2E_TIED[@]}" env --default-signal=XFSZ "$KALVIMO"
) >>"$KALVIMO_LOG" 2>&1 &
KALVIMO_PID=$!
await_main_window
expect_eq "the program runs under the limit" \
    "$(awk '/^Max file size/ { print $4 }' "/proc/$KALVIMO_PID/limits")" "$((LIMIT_KB * 1024))"

press 16 72 73 17   # tick results.dat
press 16 176 65 17  # "Daten lesen"
wait_idle 60
press 104 176 73 17 # "Daten sichern": results.dat goes back into the working folder

await_error_box 60
box_name=$(timeout 5 xdotool getwindowname "$box")
pass "the failed write shows the error box \"$box_name\""
screenshot kalvimo-file-size-limit
expect_eq "results.dat is as it was" "$(cksum <"$WORK_DIR/results.dat")" "$sum_before"
expect_eq "no temporary file is left" "$(ls -A "$WORK_DIR" | grep -v -x -e results.dat -e kalvimo.lock | tr '\n' ' ')" ""

confirm_box "$box" "$box_name"
wait_idle 30
timeout 5 xdotool mousemove --sync 0 0 >/dev/null 2>&1
press 408 0 17 17 # "X"
wait_exit 30
expect_eq "exit status after X" "$KALVIMO_RC" 0
expect_eq "mervo.rc written at exit" "$(line_count "$WORK_DIR/mervo.rc")" 33

e2e_finish
