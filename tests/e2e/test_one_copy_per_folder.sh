#!/usr/bin/env bash
# One copy of the program per working folder: a second copy started where
# one runs says so in a message and ends; a copy in another folder runs side
# by side; a copy killed outright leaves no lock behind. kalvimo-cli shares
# the lock: while the window works in the folder, a writing command there
# waits a few seconds and refuses with the file unchanged; stats only reads
# and runs.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
e2e_begin one_copy_per_folder

OTHER_DIR="$E2E_TMP/other"
mkdir -p "$OTHER_DIR"
OTHERS=()

# start_copy DIR: starts another copy in DIR; sets COPY_PID.
start_copy() {
    launch_kalvimo "$1"
    COPY_PID=$LAUNCHED_PID
    OTHERS+=("$COPY_PID")
}
copy_running() { kill -0 "$1" 2>/dev/null && [ "$(e2e_proc_state "$1")" != Z ]; }
copy_ended() { ! copy_running "$1"; }
main_windows() { timeout 5 xdotool search --onlyvisible --name '^mervo - main$' 2>/dev/null | wc -l; }
main_windows_are() { [ "$(main_windows)" -eq "$1" ]; }
stop_others() {
    local pid
    for pid in "${OTHERS[@]}"; do kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
}
trap 'stop_others; e2e_cleanup' EXIT
[ -x "$KALVIMO_CLI" ] || fail "no kalvimo-cli given (third argument)"

# run_cli ARGS...: kalvimo-cli in WORK_DIR with the program's runtime
# folder; sets CLI_RC, CLI_SECONDS and CLI_ERR.
run_cli() {
    local started=$SECONDS
    (cd "$WORK_DIR" && XDG_RUNTIME_DIR="$E2E_TMP/runtime" "$KALVIMO_CLI" "$@") >"$E2E_TMP/cli.out" 2>"$E2E_TMP/cli.err"
    CLI_RC=$?
    CLI_SECONDS=$((SECONDS - started))
    CLI_ERR=$(cat "$E2E_TMP/cli.err")
}
"$GEN_RESULTS" --seed 5 --count 1500 --design-length 40 "$WORK_DIR/results.dat" || fail "gen_results failed"

start_kalvimo
first_pid=$KALVIMO_PID

# A second copy in the same folder: the message, then it ends by itself.
start_copy "$WORK_DIR"
second_pid=$COPY_PID
wait_window 30 Kalvimo
message=$FOUND_WIN
screenshot kalvimo-second-copy
expect_eq "the second copy opens no main window" "$(main_windows)" 1
confirm_box "$message" Kalvimo
wait_until 15 "the second copy to end" copy_ended "$second_pid"
wait "$second_pid"
expect_eq "exit status of the second copy" "$?" 1
check "the first copy still runs" copy_running "$first_pid"

# kalvimo-cli beside the window in its folder.
dat_before=$(cksum <"$WORK_DIR/results.dat")
run_cli rank --by points results.dat -o results.dat
expect_eq "exit status of a writing kalvimo-cli beside the window" "$CLI_RC" 1
check "it waited a few seconds first (${CLI_SECONDS} s)" [ "$CLI_SECONDS" -ge 4 ]
expect_eq "its one line" "$CLI_ERR" "kalvimo-cli: Es arbeitet gerade ein anderes Kalvimo (Fenster oder kalvimo-cli) im Ordner '$WORK_DIR'. Es wurde nichts geschrieben, alle Dateien sind unverändert."
expect_eq "results.dat unchanged" "$(cksum <"$WORK_DIR/results.dat")" "$dat_before"
run_cli stats results.dat
expect_eq "exit status of stats beside the window" "$CLI_RC" 0
expect_eq "stats says nothing else" "$CLI_ERR" ""
check "the first copy still runs beside kalvimo-cli" copy_running "$first_pid"

# A copy in another folder runs beside the first.
start_copy "$OTHER_DIR"
other_pid=$COPY_PID
wait_until 30 "a second main window" main_windows_are 2
sleep 1
expect_eq "no message for a copy in another folder" "$(visible_window Kalvimo)" ""
check "the copy in the other folder runs" copy_running "$other_pid"
kill -KILL "$other_pid"
wait "$other_pid" 2>/dev/null

# The first copy killed outright: the next copy in its folder starts normally.
kill -KILL "$first_pid"
wait "$first_pid" 2>/dev/null
KALVIMO_PID=
wait_until 10 "the killed copy's window to go" main_windows_are 0
start_kalvimo
sleep 1
expect_eq "no message after a killed copy" "$(visible_window Kalvimo)" ""
press 408 0 17 17 # "X"
wait_exit 15
expect_eq "exit status after X" "$KALVIMO_RC" 0

# The window has ended: the same command goes ahead at once.
run_cli rank --by points results.dat -o results.dat
expect_eq "exit status of kalvimo-cli after the window" "$CLI_RC" 0
check "it did not wait (${CLI_SECONDS} s)" [ "$CLI_SECONDS" -le 2 ]
check "results.dat is ranked anew" [ "$(cksum <"$WORK_DIR/results.dat")" != "$dat_before" ]

e2e_finish
