#!/usr/bin/env bash
# Without a window manager, every box stands centred over the window it
# belongs to, in the size it is shown in: a message with a long line (which
# the box wraps as it is shown) and the short "Hilfe" box.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
e2e_begin boxes_centred

check "no window manager runs" test -z "$(window_manager_running && echo yes)"

# A source folder with a long name that does not exist: "Daten lesen" names
# it in its message.
MISSING="$E2E_TMP/Rechner im Keller/Ergebnisse vom Dezember des vergangenen Jahres/Muon-Client Nummer zwei/noch nicht angelegt"
mervo_rc 120 60 1 12615935 13285322 "$MISSING/" "" 0 0 0 0 >"$WORK_DIR/mervo.rc"

# box_centred NAME SHOT: waits for the box NAME, checks that it stands
# centred over the main window, takes SHOT and confirms the box.
box_centred() {
    wait_window 20 "$1"
    local box=$FOUND_WIN
    wait_idle 10
    screenshot "$2"
    check "the box \"$1\" stands centred over the main window" centred_over "$box" "$MAIN_WIN"
    confirm_box "$box" "$1"
}

start_kalvimo
press 16 176 65 17 # "Daten lesen": none of the ticked files is there
box_centred Kalvimo kalvimo-boxes-centred-long
press 56 32 25 17 # "Hilfe"
box_centred Hilfe kalvimo-boxes-centred-help

press 408 0 17 17 # "X"
wait_exit 15
expect_eq "exit status after X" "$KALVIMO_RC" 0
e2e_finish
