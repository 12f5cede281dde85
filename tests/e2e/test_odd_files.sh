#!/usr/bin/env bash
# Odd files under the names the program reads: a FIFO as mervo.rc does not
# keep the window from appearing (nor is it replaced at the exit), a FIFO as
# results.txt and a link to /dev/zero as bunker.rst are refused at once with
# a box, and the window goes on answering afterwards.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
e2e_begin odd-files

command -v mkfifo >/dev/null 2>&1 || fail "mkfifo is not installed"
mkfifo "$WORK_DIR/mervo.rc" || fail "cannot make the FIFO mervo.rc"
mkfifo "$WORK_DIR/results.txt" || fail "cannot make the FIFO results.txt"

# Not start_kalvimo: the box about mervo.rc comes before the main window.
launch_kalvimo "$WORK_DIR"
KALVIMO_PID=$LAUNCHED_PID

wait_window 20 Kalvimo
box=$FOUND_WIN
screenshot kalvimo-odd-files-settings
pass "a box about the FIFO mervo.rc appeared at start"
confirm_box "$box" Kalvimo
wait_window 20 "mervo - main"
MAIN_WIN=$FOUND_WIN
wait_idle 30
window_origin
pass "the main window appeared after the box"
screenshot kalvimo-odd-files-started

# "Daten lesen" again: the pointer is moved off it first (a move to where it
# already is never completes).
read_again() {
    timeout 10 xdotool mousemove --sync 0 0 || fail "cannot move the pointer away"
    press 16 176 65 17
}

# expect_refusal WHAT SHOT: the read just started is refused with a box
# within 5 s; the box is shown as SHOT and confirmed.
expect_refusal() {
    local started=$SECONDS
    wait_window 10 Kalvimo
    local box=$FOUND_WIN
    check "the refusal of $1 came within 5 s" test $((SECONDS - started)) -le 5
    screenshot "$2"
    confirm_box "$box" Kalvimo
    wait_idle 20
}

# "Daten lesen" with the FIFO results.txt (its box is ticked at start): the
# read is refused at once.
press 16 176 65 17
expect_refusal "the FIFO" kalvimo-odd-files-fifo

# Still answering: a regular results.txt is read, and then bunker.rst, a
# link to /dev/zero, is refused without reading on and on.
rm -f "$WORK_DIR/results.txt"
"$GEN_RESULTS" --seed 5 --count 3 "$WORK_DIR/results.txt" || fail "gen_results failed"
ln -s /dev/zero "$WORK_DIR/bunker.rst" || fail "cannot link bunker.rst"
read_again
expect_refusal /dev/zero kalvimo-odd-files-zero
rss_kb=$(awk '/^VmRSS/ { print $2 }' "/proc/$KALVIMO_PID/status")
e2e_log "resident memory after /dev/zero: $rss_kb kB"
check "reading /dev/zero took no memory worth speaking of (below 200 MB resident)" test "$rss_kb" -lt 200000

# Once bunker.rst is a regular file again, everything reads without a box.
rm -f "$WORK_DIR/bunker.rst"
"$GEN_RESULTS" --seed 6 --count 4 "$WORK_DIR/bunker.rst" || fail "gen_results failed"
read_again
wait_idle 20
check "a read of regular files shows no box" test -z "$(visible_window Kalvimo)"
screenshot kalvimo-odd-files-read

# "X": mervo.rc is a FIFO, which is never replaced by a file: the close
# reports that it cannot be written, then asks whether to end all the same
# ("Ja", left of the default "Nein").
press 408 0 17 17 # "X"
wait_window 10 Kalvimo
report=$FOUND_WIN
screenshot kalvimo-odd-files-close
timeout 10 xdotool windowfocus --sync "$report" || fail "cannot focus the report"
keys Return
# The question has the same caption: it is the next box of that name.
another_box() { box=$(visible_window Kalvimo); [ -n "$box" ] && [ "$box" != "$report" ]; }
wait_until 10 "the question after the report" another_box
screenshot kalvimo-odd-files-close-question
timeout 10 xdotool windowfocus --sync "$box" || fail "cannot focus the question"
keys shift+Tab space
wait_exit 15
expect_eq "exit status after X" "$KALVIMO_RC" 0
check "mervo.rc is still the FIFO after the exit" test -p "$WORK_DIR/mervo.rc"

e2e_finish
