#!/usr/bin/env bash
# Settings round trip through the options window: start-up takes place,
# style 0, colours, folders and figures from mervo.rc; "Optionen" lays its
# window over the main window; OK with "Standard 2" gives both windows style
# 1 and keeps both folders, which the folder fields show; the exit writes it
# all back.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
e2e_begin options

mkdir -p "$E2E_TMP/src" "$E2E_TMP/dst"
# The panel colour in hexadecimal (12615935); the writer gives it back in decimal.
mervo_rc 100 50 0 '$C080FF' 8421504 "$E2E_TMP/src/" "$E2E_TMP/dst/" 12 "3,5" 100 "250,7" >"$WORK_DIR/mervo.rc"

STYLE0_COLOUR="#D4D0C8"  # 13160660, window and panels of "Standard 1"
STYLE1_WINDOW="#CAB7CA"  # 13285322
STYLE1_PANEL="#FF80C0"   # 12615935

start_kalvimo
read -r x y w h <<<"$(window_geometry "$MAIN_WIN")"
e2e_log "style 0: main window at $x,$y, $w x $h (no window manager draws a frame)"
check "main window placed at 100,50 from mervo.rc (frame offset allowed)" \
    test "$x" -ge 100 -a "$x" -le 108 -a "$y" -ge 50 -a "$y" -le 80
screenshot kalvimo-options-style0
expect_eq "style 0: window colour" "$(pixel_color "$SHOT" 100 45)" "$STYLE0_COLOUR"
expect_eq "style 0: title panel colour" "$(pixel_color "$SHOT" 200 4)" "$STYLE0_COLOUR"
# Inside the title panel's edge, where "_" and "X" stand in the other styles.
expect_eq "style 0: X and _ hidden, panel colour everywhere there" \
    "$(colour_pixels "$SHOT" "$STYLE0_COLOUR" 394 2 28 14)" $((28 * 14))
main_geometry=$(window_geometry "$MAIN_WIN")

press 8 32 49 17 # "Optionen"
wait_window 20 "mervo - options"
options_win=$FOUND_WIN
wait_idle 20
options_geometry=$(window_geometry "$options_win")
e2e_log "options window: $options_geometry, main window: $main_geometry"
expect_eq "options window lies exactly over the main window" "$options_geometry" "$main_geometry"
use_window "$options_win"
screenshot kalvimo-options-open
expect_eq "options window colour copied from the main window" "$(pixel_color "$SHOT" 300 150)" "$STYLE0_COLOUR"
expect_eq "options title panel colour copied from the main window" "$(pixel_color "$SHOT" 200 4)" "$STYLE0_COLOUR"

click 36 161 # "Standard 2", the second entry of the style choice at 8,112
wait_idle 10
screenshot kalvimo-options-choice
press 376 256 41 17 # OK
wait_until 20 "the options window to close" window_gone "mervo - options"
wait_idle 20

find_main_window
read -r x y w h <<<"$(window_geometry "$MAIN_WIN")"
e2e_log "style 1: main window at $x,$y, $w x $h"
expect_eq "main window position kept by OK" "$x,$y" "100,50"
expect_eq "style 1: main window size" "${w}x$h" "425x281"
screenshot kalvimo-options
expect_eq "style 1: window colour" "$(pixel_color "$SHOT" 100 45)" "$STYLE1_WINDOW"
expect_eq "style 1: title panel colour" "$(pixel_color "$SHOT" 200 4)" "$STYLE1_PANEL"
expect_eq "style 1: footer panel colour" "$(pixel_color "$SHOT" 4 270)" "$STYLE1_PANEL"
check "style 1: the X and _ buttons are drawn" \
    test "$(colour_pixels "$SHOT" "$STYLE1_PANEL" 394 2 28 14)" -lt $((28 * 14 / 4))

press 408 0 17 17 # "X"
wait_exit 15
expect_eq "exit status after X" "$KALVIMO_RC" 0

rc="$WORK_DIR/mervo.rc"
expect_eq "mervo.rc line count" "$(line_count "$rc")" 33
check "mervo.rc has CR LF line ends throughout" crlf_only "$rc"
# OK sets both folders to the folder fields, which show the folders of
# mervo.rc without the separator that OK adds again.
expected="$E2E_TMP/mervo.rc.expected"
mervo_rc 100 50 1 12615935 8421504 "$E2E_TMP/src/" "$E2E_TMP/dst/" 12 "3,5" 100 "250,7" >"$expected"
n=0
while IFS= read -r want <&3 && IFS= read -r got <&4; do
    n=$((n + 1))
    expect_eq "mervo.rc line $n" "$(printf '%s' "$got" | cat -A)" "$(printf '%s' "$want" | cat -A)"
done 3<"$expected" 4<"$rc"
check "mervo.rc as expected byte for byte" cmp -s "$rc" "$expected"

e2e_finish
