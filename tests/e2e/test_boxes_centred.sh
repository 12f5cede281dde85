#!/usr/bin/env bash
# Without a window manager, every box stands centred over the window it
# belongs to, in the size it is shown in: a message with a long line (which
# the box wraps as it is shown) and the short "Hilfe" box over the main
# window; over the options window the question that OK asks about a folder
# that is not there ("Nein" keeps the window open) and the folder chooser of
# "…", whose choice OK then takes over without a question.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
e2e_begin boxes_centred

check "no window manager runs" test -z "$(window_manager_running && echo yes)"

# A source folder with a long name that does not exist: "Daten lesen" names
# it in its message.
MISSING="$E2E_TMP/Rechner im Keller/Ergebnisse vom Dezember des vergangenen Jahres/Muon-Client Nummer zwei/noch nicht angelegt"
# Room around the window for the folder chooser, which is larger than it.
mervo_rc 200 200 1 12615935 13285322 "$MISSING/" "" 0 0 0 0 >"$WORK_DIR/mervo.rc"

PICKED="$E2E_TMP/picked source"
mkdir -p "$PICKED"

# box_centred NAME WINDOW SHOT: waits for the box NAME, checks that it stands
# centred over WINDOW and takes SHOT; sets box.
box_centred() {
    wait_window 20 "$1"
    box=$FOUND_WIN
    wait_idle 10
    screenshot "$3"
    check "the box \"$1\" stands centred over window $2" centred_over "$box" "$2"
}

start_kalvimo
press 16 176 65 17 # "Daten lesen": none of the ticked files is there
box_centred Kalvimo "$MAIN_WIN" kalvimo-boxes-centred-long
confirm_box "$box" Kalvimo
press 56 32 25 17 # "Hilfe"
box_centred Hilfe "$MAIN_WIN" kalvimo-boxes-centred-help
confirm_box "$box" Hilfe

press 8 32 49 17 # "Optionen", which lies over the main window
wait_window 20 "mervo - options"
options=$FOUND_WIN
wait_idle 10
press 376 256 41 17 # OK: the source folder is not there
box_centred Kalvimo "$options" kalvimo-boxes-centred-question
timeout 10 xdotool windowfocus --sync "$box" || fail "cannot focus the question"
keys Escape # "Nein"
wait_until 10 "the question to close" window_gone Kalvimo
wait_idle 10
check "\"Nein\" keeps the options window open" test -n "$(visible_window "mervo - options")"

press 388 56 21 20 # "…" beside the source field
box_centred "Quellordner.*" "$options" kalvimo-boxes-centred-folder-chooser
timeout 10 xdotool windowfocus --sync "$box" || fail "cannot focus the folder chooser"
type_text "$PICKED"
keys Return
wait_until 10 "the folder chooser to close" window_gone "Quellordner.*"
wait_idle 10
press 376 256 41 17 # OK: the folder picked is there
wait_until 10 "the options window to close" window_gone "mervo - options"
expect_eq "no question about the folder picked" "$(visible_window Kalvimo)" ""

press 408 0 17 17 # "X"
wait_exit 15
expect_eq "exit status after X" "$KALVIMO_RC" 0
expect_eq "the source folder written to mervo.rc" \
    "$(awk 'NR == 17 { sub(/\r$/, ""); print }' "$WORK_DIR/mervo.rc")" "$PICKED/"
e2e_finish
