#!/usr/bin/env bash
# At 192 dpi (Xft.dpi set with xrdb) the windows are twice as large, with the
# layout's proportions, and drawn exactly as with QT_SCALE_FACTOR=2 at 96 dpi:
# the texts are drawn at the higher density, not enlarged.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
e2e_begin high_dpi
command -v xrdb >/dev/null 2>&1 || fail "the tool 'xrdb' is not installed (./dev installs what the tests need)"
command -v compare >/dev/null 2>&1 || fail "the tool 'compare' is not installed"

# The program with QT_SCALE_FACTOR=2 at the display's own 96 dpi.
start_kalvimo_scaled_by_qt() { start_kalvimo QT_SCALE_FACTOR=2; }

# window_shot NAME: the main window's picture, cut from a screenshot.
window_shot() {
    screenshot "kalvimo-high-dpi-$1"
    local g x y w h
    g=$(window_geometry "$MAIN_WIN") || fail "cannot get the main window's geometry"
    read -r x y w h <<<"$g"
    convert "$SHOT" -crop "${w}x$h+$x+$y" +repage "$E2E_TMP/$1.png" || fail "cannot cut the window from $SHOT"
}

# At twice the size the window passes the screen's right edge: the title
# panel drags it to the top left corner first.
drag_to_corner() {
    local from_x=$((ORIGIN_X + 200)) from_y=$((ORIGIN_Y + 16))
    timeout 10 xdotool mousemove --sync "$from_x" "$from_y" mousedown 1 \
        mousemove --sync $((from_x - 150)) $((from_y - 90)) \
        mousemove --sync $((from_x - ORIGIN_X + 10)) $((from_y - ORIGIN_Y + 10)) mouseup 1 ||
        fail "cannot drag the title panel"
    wait_idle 10
    window_origin
    expect_eq "main window dragged to the corner" "$ORIGIN_X,$ORIGIN_Y" "10,10"
}

close_by_x() {
    click $((408 * 2 + 17)) 17 # "X", at twice the layout's coordinates
    wait_exit 15
    expect_eq "exit status after X" "$KALVIMO_RC" 0
    rm -f "$WORK_DIR/mervo.rc"
}

start_kalvimo_scaled_by_qt
read -r x y w h <<<"$(window_geometry "$MAIN_WIN")"
expect_eq "main window with QT_SCALE_FACTOR=2" "$x,$y ${w}x$h" "374,192 850x562"
window_shot scale-factor-2
drag_to_corner
close_by_x

printf 'Xft.dpi: 192\n' | xrdb -nocpp -merge || fail "xrdb cannot set Xft.dpi"
expect_eq "Xft.dpi on the display" "$(xrdb -query | awk '$1 == "Xft.dpi:" { print $2 }')" 192
start_kalvimo
read -r x y w h <<<"$(window_geometry "$MAIN_WIN")"
expect_eq "main window at 192 dpi" "$x,$y ${w}x$h" "374,192 850x562"
window_shot dpi-192
differing=$(compare -metric AE "$E2E_TMP/scale-factor-2.png" "$E2E_TMP/dpi-192.png" null: 2>&1) || true
expect_eq "pixels that differ from the QT_SCALE_FACTOR=2 picture" "$differing" 0

# The title text is drawn at 32 pixels: dark strokes two pixels wide and more.
dark=$(count_pixels "$SHOT" 'r < 0.2 && g < 0.2 && b < 0.2' 16 16 480 40)
check "the title is drawn large ($dark dark pixels)" test "$dark" -gt 1500

# The options window lies over the main window at the same size.
drag_to_corner
press $((8 * 2)) $((32 * 2)) $((49 * 2)) $((17 * 2)) # "Optionen"
wait_window 10 "mervo - options"
expect_eq "options window at 192 dpi" "$(window_geometry "$FOUND_WIN")" "10 10 850 562"
press $((304 * 2)) $((256 * 2)) $((73 * 2)) $((17 * 2)) # "Abbrechen"
wait_until 10 "the options window to close" window_gone "mervo - options"
close_by_x
e2e_finish
