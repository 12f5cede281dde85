#!/usr/bin/env bash
# The results window of a row: a double-click on the figures of results.txt
# opens "results.txt – 3000 Results" beside the main window; the right mouse
# button on the row of bunker.rst offers its menu, whose "Verlauf…" opens
# the chart of the bunker, which "Diagramm speichern…" saves as SVG. Before
# "Daten lesen" a double-click opens nothing.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
e2e_begin results-window

"$GEN_RESULTS" --seed 71 --count 3000 "$WORK_DIR/results.txt" || fail "gen_results failed"
"$GEN_RESULTS" --seed 72 --count 2000 "$WORK_DIR/bunker.rst" || fail "gen_results failed"

# double_click X Y: two left clicks in quick succession at a point of the
# main window's client area.
double_click() {
    local x=$((ORIGIN_X + $1)) y=$((ORIGIN_Y + $2))
    timeout 10 xdotool mousemove --sync "$x" "$y" click --repeat 2 --delay 60 1 || fail "cannot double-click at $x,$y"
}

# results_window PREFIX: the id of a visible window whose name begins with PREFIX.
results_window() { timeout 5 xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -n 1; }
no_results_window() { [ -z "$(results_window "$1")" ]; }
has_results_window() { [ -n "$(results_window "$1")" ]; }

start_kalvimo
double_click 140 110 # the count of results.txt, nothing read yet
wait_idle 10
check "no results window before anything is read" no_results_window "results.txt – "

press 16 176 65 17 # "Daten lesen": results.txt and bunker.rst
wait_idle 60
double_click 140 110 # the count of results.txt
wait_until 20 "the results window of results.txt" has_results_window "results.txt – "
win=$(results_window "results.txt – ")
expect_eq "the window's title" "$(timeout 5 xdotool getwindowname "$win")" "results.txt – 3000 Results"
wait_idle 20
screenshot kalvimo-results-window-list
read -r _ _ width height <<<"$(window_geometry "$win")"
check "the results window is of a usable size (${width}x$height)" test "$width" -ge 400 -a "$height" -ge 300

# Out of the way of the main window (no window manager places it), then
# the right mouse button on the row of bunker.rst and its second entry.
timeout 10 xdotool windowmove --sync "$win" 0 420 || fail "cannot move the results window"
timeout 10 xdotool windowactivate "$MAIN_WIN" 2>/dev/null || true
wait_idle 10
x=$((ORIGIN_X + 300)) y=$((ORIGIN_Y + 144))
timeout 10 xdotool mousemove --sync "$x" "$y" click 3 || fail "cannot right-click at $x,$y"
wait_idle 10
screenshot kalvimo-results-window-menu
keys Down Down Return
wait_until 20 "the results window of bunker.rst" has_results_window "bunker.rst – "
expect_eq "the bunker window's title" "$(timeout 5 xdotool getwindowname "$(results_window "bunker.rst – ")")" \
    "bunker.rst – 2000 Results"
wait_idle 20
screenshot kalvimo-results-window-chart

# "Diagramm speichern…" at the bottom right of the chart tab, into an SVG file.
chart_win=$(results_window "bunker.rst – ")
read -r cx cy cw ch <<<"$(window_geometry "$chart_win")"
timeout 10 xdotool mousemove --sync $((cx + cw - 70)) $((cy + ch - 48)) click 1 || fail "cannot click the save button"
wait_window 20 "Diagramm speichern"
keys ctrl+a
type_text "$WORK_DIR/verlauf.svg"
keys Return
wait_file 20 "$WORK_DIR/verlauf.svg"
cp "$WORK_DIR/verlauf.svg" "$E2E_ARTIFACTS/kalvimo-results-window-chart.svg" || fail "cannot keep the SVG"
check "the saved chart is well-formed SVG" python3 -c '
import sys, xml.dom.minidom
doc = xml.dom.minidom.parse(sys.argv[1])
assert doc.documentElement.tagName == "svg"
assert doc.getElementsByTagName("polyline")
' "$WORK_DIR/verlauf.svg"
check "the program still runs" kalvimo_running

e2e_finish
