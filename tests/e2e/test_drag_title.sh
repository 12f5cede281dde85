#!/usr/bin/env bash
# The frameless main window moves by its title panel, with a window manager
# (which then does the moving) and without one (the window follows the
# mouse); the exit writes the place where it was left.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
e2e_begin drag_title

# drag_title DX DY: drags the title panel from a point between its labels.
drag_title() {
    local from_x=$((ORIGIN_X + 200)) from_y=$((ORIGIN_Y + 16))
    timeout 10 xdotool mousemove --sync "$from_x" "$from_y" mousedown 1 sleep 0.3 \
        mousemove --sync $((from_x + $1 / 2)) $((from_y + $2 / 2)) sleep 0.3 \
        mousemove --sync $((from_x + $1)) $((from_y + $2)) sleep 0.3 mouseup 1 ||
        fail "cannot drag the title panel"
    wait_idle 10
    window_origin
}

# rc_position: "X,Y" as mervo.rc holds them.
rc_position() { awk 'NR == 2 { x = $1 } NR == 5 { y = $1 } END { print x "," y }' "$WORK_DIR/mervo.rc" | tr -d '\r'; }

close_by_x() {
    press 408 0 17 17 # "X"
    wait_exit 15
    expect_eq "exit status after X" "$KALVIMO_RC" 0
}

start_kalvimo
drag_title 100 60
expect_eq "main window after a drag without a window manager" "$ORIGIN_X,$ORIGIN_Y" "287,156"
close_by_x
expect_eq "position written at exit" "$(rc_position)" "287,156"

rm -f "$WORK_DIR/mervo.rc"
start_window_manager
start_kalvimo
expect_eq "main window under the window manager" "$ORIGIN_X,$ORIGIN_Y" "187,96"
drag_title 120 80
expect_eq "main window after a drag by the window manager" "$ORIGIN_X,$ORIGIN_Y" "307,176"
close_by_x
expect_eq "position written at exit" "$(rc_position)" "307,176"
kill "$WM_PID" 2>/dev/null
e2e_finish
