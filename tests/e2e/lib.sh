# Shared helpers of the end-to-end tests: a private X server, the real program
# in a scratch folder, mouse and keyboard through xdotool, screenshots, and
# waits that poll for what they wait for.
#
# A test sources it with the arguments ctest passes on:
#   source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"     # KALVIMO GEN_RESULTS [KALVIMO_CLI]
# and then calls e2e_begin NAME first and e2e_finish last.
#
# Positions given to click/press are in the client area of the main window
# (its top left corner is 0,0), as the window is laid out.
#
# No window manager runs unless a test starts one with start_window_manager:
# the program places its windows and boxes alone, as on a bare X server.

set -u
set -o pipefail

if [ $# -lt 2 ]; then
    echo "usage: bash $0 PATH-TO-kalvimo PATH-TO-gen_results [PATH-TO-kalvimo-cli]" >&2
    exit 2
fi
KALVIMO=$(realpath "$1")
GEN_RESULTS=$(realpath "$2")
KALVIMO_CLI=${3:+$(realpath "$3")}
E2E_ARTIFACTS=${E2E_ARTIFACTS:-/tmp}

E2E_NAME=e2e
E2E_PASSED=0
E2E_TMP=
WORK_DIR=
XVFB_PID=
KALVIMO_PID=
KALVIMO_LOG=
MAIN_WIN=
ORIGIN_X=0
ORIGIN_Y=0
FOUND_WIN=
SHOT=
KALVIMO_RC=

e2e_log() { printf '%s: %s\n' "$E2E_NAME" "$*" >&2; }

# Names of the visible top-level windows, for failure reports.
e2e_visible_windows() {
    [ -n "${DISPLAY:-}" ] || return 0
    local w
    for w in $(timeout 5 xdotool search --onlyvisible --name '' 2>/dev/null); do
        printf '  window %s "%s"\n' "$w" "$(timeout 5 xdotool getwindowname "$w" 2>/dev/null)"
    done
}

fail() {
    printf '%s: FAIL: %s\n' "$E2E_NAME" "$*" >&2
    if [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
        local shot="$E2E_ARTIFACTS/kalvimo-$E2E_NAME-failure.png"
        if timeout 10 import -window root "$shot" 2>/dev/null; then
            echo "  screen at the failure: $shot" >&2
        fi
        echo "  visible windows:" >&2
        e2e_visible_windows >&2
    fi
    if [ -n "$KALVIMO_LOG" ] && [ -s "$KALVIMO_LOG" ]; then
        echo "  program output (last lines):" >&2
        tail -n 20 "$KALVIMO_LOG" | sed 's/^/    /' >&2
    fi
    echo "e2e: $E2E_PASSED passed, 1 failed" >&2
    exit 1
}

pass() {
    E2E_PASSED=$((E2E_PASSED + 1))
    printf '%s: ok: %s\n' "$E2E_NAME" "$*" >&2
}

# check DESCRIPTION COMMAND...: passes when the command succeeds.
check() {
    local what="$1"
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

# expect_eq DESCRIPTION ACTUAL EXPECTED
expect_eq() {
    if [ "$2" = "$3" ]; then
        pass "$1 ($2)"
    else
        fail "$1: got '$2', expected '$3'"
    fi
}

e2e_cleanup() {
    local pid
    for pid in "$KALVIMO_PID" "$XVFB_PID"; do
        [ -n "$pid" ] || continue
        if kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null
            local i
            for i in $(seq 30); do
                kill -0 "$pid" 2>/dev/null || break
                [ "$(e2e_proc_state "$pid")" = Z ] && break
                sleep 0.1
            done
            kill -KILL "$pid" 2>/dev/null
        fi
        wait "$pid" 2>/dev/null
    done
    if [ -n "$E2E_TMP" ] && [ -d "$E2E_TMP" ]; then
        rm -rf -- "$E2E_TMP"
    fi
}

# e2e_begin NAME: checks the tools, makes the scratch folder and starts the
# X server.
e2e_begin() {
    E2E_NAME="$1"
    local tool
    for tool in Xvfb xdotool xdpyinfo xprop import convert awk sort cmp realpath timeout; do
        command -v "$tool" >/dev/null 2>&1 || fail "the tool '$tool' is not installed (./dev installs what the tests need)"
    done
    [ -x "$KALVIMO" ] || fail "no program at $KALVIMO"
    [ -x "$GEN_RESULTS" ] || fail "no generator at $GEN_RESULTS"
    mkdir -p "$E2E_ARTIFACTS" || fail "cannot create $E2E_ARTIFACTS"
    rm -f -- "$E2E_ARTIFACTS/kalvimo-$E2E_NAME-failure.png" # from an earlier run
    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kalvimo-e2e.XXXXXX") || fail "cannot make a scratch folder"
    trap e2e_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    WORK_DIR="$E2E_TMP/work"
    mkdir -p "$WORK_DIR" "$E2E_TMP/runtime"
    chmod 700 "$E2E_TMP/runtime"
    WORK_DIR=$(cd "$WORK_DIR" && pwd -P)
    KALVIMO_LOG="$E2E_TMP/kalvimo.log"
    start_xvfb
}

# Children that end with the test even when it is killed (a ctest timeout
# kills the script and gives it no chance to clean up).
E2E_TIED=()
if command -v setpriv >/dev/null 2>&1 && setpriv --pdeathsig TERM -- true 2>/dev/null; then
    E2E_TIED=(setpriv --pdeathsig TERM --)
fi

# Starts Xvfb on a display number that is free (the server picks it and
# reports it through a file descriptor) and waits until it answers.
start_xvfb() {
    local numberFile="$E2E_TMP/display"
    : >"$numberFile"
    "${E2E_TIED[@]}" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
        3>"$numberFile" >"$E2E_TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local _
    for _ in $(seq 100); do
        [ -s "$numberFile" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(tail -n 5 "$E2E_TMP/xvfb.log")"
        sleep 0.1
    done
    [ -s "$numberFile" ] || fail "Xvfb reported no display number within 10 s"
    DISPLAY=":$(head -n 1 "$numberFile" | tr -dc 0-9)"
    export DISPLAY
    wait_until 10 "Xvfb on $DISPLAY answers" xdpyinfo_quiet
    e2e_log "X server on $DISPLAY"
}

xdpyinfo_quiet() { xdpyinfo >/dev/null 2>&1; }

# window_manager_running: a window manager manages the screen (it names
# itself on the root window).
window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# start_window_manager: starts openbox on the test's X server and waits until
# it manages the screen; it ends with the X server (WM_PID).
WM_PID=
start_window_manager() {
    command -v openbox >/dev/null 2>&1 || fail "the tool 'openbox' is not installed (./dev installs what the tests need)"
    "${E2E_TIED[@]}" openbox >"$E2E_TMP/openbox.log" 2>&1 &
    WM_PID=$!
    wait_until 10 "the window manager" window_manager_running
}

# wait_until SECONDS DESCRIPTION COMMAND...: polls the command every 0.1 s
# until it succeeds; fails the test when the time is up.
wait_until() {
    local seconds="$1" what="$2"
    shift 2
    local deadline=$((SECONDS + seconds))
    while :; do
        if "$@"; then return 0; fi
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out after ${seconds} s waiting for: $what"
        sleep 0.1
    done
}

# wait_file SECONDS PATH: waits until the file exists (files are written to a
# temporary name and renamed, so an existing file is complete).
wait_file() { wait_until "$1" "file $2" test -e "$2"; }

# file_id PATH: identity of a file (inode, size, time), "none" when missing.
file_id() { stat -c '%i:%s:%Y.%y' -- "$1" 2>/dev/null || echo none; }

file_changed() { [ "$(file_id "$1")" != "$2" ]; }

# wait_file_replaced SECONDS PATH OLD_ID: waits until the file differs from
# what file_id gave before (a new file replaces the old one by a rename).
wait_file_replaced() { wait_until "$1" "file $2 to be written anew" file_changed "$2" "$3"; }

e2e_proc_state() { awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null; }

kalvimo_running() {
    [ -n "$KALVIMO_PID" ] && kill -0 "$KALVIMO_PID" 2>/dev/null && [ "$(e2e_proc_state "$KALVIMO_PID")" != Z ]
}

# CPU time (clock ticks) used so far by the program and the X server.
e2e_cpu_ticks() {
    local total=0 pid t
    for pid in "$KALVIMO_PID" "$XVFB_PID"; do
        t=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null) || t=0
        total=$((total + ${t:-0}))
    done
    echo "$total"
}

# wait_idle [SECONDS]: waits until neither the program nor the X server has
# used any CPU for one second, that is until the program has finished what
# it was doing and the screen is painted. Fails when the program ends.
wait_idle() {
    local seconds="${1:-30}"
    local deadline=$((SECONDS + seconds)) quiet=0 before now
    before=$(e2e_cpu_ticks)
    while [ "$quiet" -lt 5 ]; do
        kalvimo_running || fail "the program ended unexpectedly"
        [ "$SECONDS" -lt "$deadline" ] || fail "the program was still busy after ${seconds} s"
        sleep 0.2
        now=$(e2e_cpu_ticks)
        if [ "$now" = "$before" ]; then quiet=$((quiet + 1)); else quiet=0; fi
        before="$now"
    done
}

# mervo_rc X Y STYLE PANEL BACKGROUND SOURCE DEST EXTERN_COUNT EXTERN_MPTS
#          SERVER_COUNT SERVER_MPTS: a settings file as the program writes it
# (each key, its value line and an empty line, CR LF), on standard output.
mervo_rc() {
    local keys=("Pos-X" "Pos-Y" "Style" "Panel-Color" "BackGround-Color" "Source (results)"
        "Destination (results)" "extern data (number of results)" "extern data (Mpts)"
        "Velastro (number of results)" "Velastro (Mpts)")
    [ $# -eq ${#keys[@]} ] || fail "mervo_rc takes ${#keys[@]} values, not $#"
    local k
    for k in "${!keys[@]}"; do
        printf '%s\r\n%s\r\n\r\n' "${keys[$k]}" "${@:$((k + 1)):1}"
    done
}

# await_error_box SECONDS: waits while the program runs for an error box
# ("Fehler" or "Kalvimo") and sets box to it; fails when the program ends
# first (naming its exit status) or no box comes in time.
await_error_box() {
    local deadline=$((SECONDS + $1)) name
    box=
    while [ -z "$box" ]; do
        kalvimo_running || fail "the program ended before an error box was shown (status $(wait "$KALVIMO_PID"; echo $?))"
        [ "$SECONDS" -lt "$deadline" ] || fail "no error box within $1 s"
        for name in Fehler Kalvimo; do
            box=$(visible_window "$name")
            [ -n "$box" ] && break
        done
        sleep 0.1
    done
}

# launch_kalvimo DIR [VAR=VALUE...]: starts a copy of the program in DIR,
# with the variables given set for it, and returns at once (LAUNCHED_PID);
# a box may come before its main window.
launch_kalvimo() {
    local dir="$1"
    shift
    (
        cd "$dir" || exit 1
        export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$E2E_TMP/runtime"
        unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI
        exec "${E2E_TIED[@]}" env "$@" "$KALVIMO"
    ) >>"$KALVIMO_LOG" 2>&1 &
    LAUNCHED_PID=$!
}

# start_kalvimo [VAR=VALUE...]: starts the program in WORK_DIR
# (KALVIMO_PID) and waits for its main window.
start_kalvimo() {
    launch_kalvimo "$WORK_DIR" "$@"
    KALVIMO_PID=$LAUNCHED_PID
    await_main_window
    e2e_log "main window $MAIN_WIN at $ORIGIN_X,$ORIGIN_Y"
}

# await_main_window: waits for the program's main window to be shown and idle
# and takes its place (MAIN_WIN, ORIGIN_X, ORIGIN_Y).
await_main_window() {
    MAIN_WIN=$(timeout 30 xdotool search --sync --onlyvisible --name '^mervo - main$' 2>/dev/null | head -n 1)
    [ -n "$MAIN_WIN" ] || fail "no main window \"mervo - main\" within 30 s"
    wait_idle 30
    window_origin
}

# find_main_window: takes MAIN_WIN and the client origin anew, after a change
# of the border style (the toolkit may then give the window a new X window).
find_main_window() {
    wait_window 20 "mervo - main"
    MAIN_WIN=$FOUND_WIN
    window_origin
}

# window_geometry WINDOW: prints "X Y WIDTH HEIGHT" of a window on the screen.
window_geometry() {
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(timeout 10 xdotool getwindowgeometry --shell "$1")" || return 1
    echo "$X $Y $WIDTH $HEIGHT"
}

# window_origin: takes the main window's client origin from the screen again
# (after the window was moved).
window_origin() {
    local g
    g=$(window_geometry "$MAIN_WIN") || fail "cannot get the main window's geometry"
    read -r ORIGIN_X ORIGIN_Y _ _ <<<"$g"
}

# use_window WINDOW: takes the client origin for click/press and the pixel
# helpers from another window (one that lies over the main window).
use_window() {
    local g
    g=$(window_geometry "$1") || fail "cannot get the geometry of window $1"
    read -r ORIGIN_X ORIGIN_Y _ _ <<<"$g"
}

# click X Y: left click at a point of the main window's client area.
click() {
    local x=$((ORIGIN_X + $1)) y=$((ORIGIN_Y + $2))
    timeout 10 xdotool mousemove --sync "$x" "$y" click 1 || fail "cannot click at $x,$y"
}

# press LEFT TOP WIDTH HEIGHT: clicks the middle of a control.
press() { click $(($1 + $3 / 2)) $(($2 + $4 / 2)); }

# keys KEY...: key presses (xdotool key names) into the focused field.
keys() { timeout 30 xdotool key --delay 40 "$@" || fail "cannot send the keys $*"; }

# type_text TEXT: types the text into the focused field.
type_text() { timeout 30 xdotool type --delay 60 -- "$1" || fail "cannot type '$1'"; }

# screenshot NAME: the whole screen into E2E_ARTIFACTS/NAME.png; sets SHOT to
# its path.
screenshot() {
    local path="$E2E_ARTIFACTS/$1.png"
    timeout 20 import -window root "$path" || fail "cannot take the screenshot $path"
    e2e_log "screenshot $path"
    SHOT="$path"
}

# count_pixels IMAGE FX LEFT TOP WIDTH HEIGHT: number of pixels in a rectangle
# of the main window's client area for which the ImageMagick expression FX
# (over r, g, b from 0 to 1) holds.
count_pixels() {
    local x=$((ORIGIN_X + $3)) y=$((ORIGIN_Y + $4))
    convert "$1" -crop "$5x$6+$x+$y" +repage -alpha off \
        -fx "($2) ? 1 : 0" -format '%[fx:round(mean*w*h)]' info:
}

# lime_pixels IMAGE LEFT TOP WIDTH HEIGHT: lime green pixels (the ranking
# marks, #00FF00). The marks are drawn with smoothed edges, so nearly pure
# green counts as well.
lime_pixels() { count_pixels "$1" 'g > 0.75 && r < 0.35 && b < 0.35' "${@:2}"; }

# red_pixels IMAGE LEFT TOP WIDTH HEIGHT: red pixels (#FF0000, the caption of
# a changed table), smoothed edges included.
red_pixels() { count_pixels "$1" 'r > 0.75 && g < 0.35 && b < 0.35' "${@:2}"; }

# colour_pixels IMAGE #RRGGBB LEFT TOP WIDTH HEIGHT: pixels of that colour.
colour_pixels() {
    local hex="${2#\#}"
    local r=$((16#${hex:0:2})) g=$((16#${hex:2:2})) b=$((16#${hex:4:2}))
    count_pixels "$1" "abs(r*255-$r) < 3 && abs(g*255-$g) < 3 && abs(b*255-$b) < 3" "${@:3}"
}

# pixel_color IMAGE X Y: the colour "#RRGGBB" of one pixel of the main
# window's client area.
pixel_color() {
    local x=$((ORIGIN_X + $2)) y=$((ORIGIN_Y + $3))
    convert "$1" -crop "1x1+$x+$y" +repage -depth 8 -format '#%[hex:p{0,0}]' info: | cut -c1-7
}

# centred_over BOX WINDOW: the window BOX stands centred over WINDOW, within
# two pixels either way (half a pixel of rounding, a box's odd size).
centred_over() {
    local bx by bw bh wx wy ww wh
    read -r bx by bw bh <<<"$(window_geometry "$1")" || return 1
    read -r wx wy ww wh <<<"$(window_geometry "$2")" || return 1
    local dx=$(((2 * bx + bw) - (2 * wx + ww))) dy=$(((2 * by + bh) - (2 * wy + wh)))
    e2e_log "box $bx,$by ${bw}x$bh over window $wx,$wy ${ww}x$wh: centres $((dx / 2)),$((dy / 2)) apart"
    [ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 4 ]
}

# visible_window NAME: the id of a visible window whose name is exactly NAME.
visible_window() { timeout 5 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }

# wait_window SECONDS NAME: waits for a visible window of that name and sets
# FOUND_WIN to its id.
wait_window() {
    local seconds="$1" name="$2"
    local deadline=$((SECONDS + seconds))
    FOUND_WIN=
    while :; do
        FOUND_WIN=$(visible_window "$name")
        [ -n "$FOUND_WIN" ] && return 0
        kalvimo_running || fail "the program ended while waiting for the window \"$name\""
        [ "$SECONDS" -lt "$deadline" ] || fail "no window \"$name\" within ${seconds} s"
        sleep 0.1
    done
}

window_gone() { ! timeout 5 xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# confirm_box WINDOW NAME: presses Enter in a message box (its OK button is
# the default) and waits until it has gone.
confirm_box() {
    timeout 10 xdotool windowfocus --sync "$1" || fail "cannot focus the box \"$2\""
    keys Return
    wait_until 10 "the box \"$2\" to close" window_gone "$2"
}

# wait_exit SECONDS: waits until the program has ended; sets KALVIMO_RC.
wait_exit() {
    wait_until "$1" "the program to end" e2e_not_running
    wait "$KALVIMO_PID" 2>/dev/null
    KALVIMO_RC=$?
    KALVIMO_PID=
}

e2e_not_running() { ! kalvimo_running; }

# --- result files -----------------------------------------------------------

# records FILE: one line per result, "design<TAB>score", line ends removed.
records() {
    awk '{ sub(/\r$/, "") } NR % 2 == 1 { d = $0; next } { print d "\t" $0 }' "$1"
}

# score_lines FILE: the score lines (every second line), line ends removed.
score_lines() { awk 'NR % 2 == 0 { sub(/\r$/, ""); print }' "$1"; }

# points_column FILE: the points of each result in tenths of Mpts, in file order.
points_column() {
    awk 'NR % 2 == 0 {
        i = index($0, "("); j = index($0, " Mpts)")
        f = substr($0, i + 1, j - i - 1); sub(/\./, "", f); print f + 0
    }' "$1"
}

# points_sum FILE: the sum of the points in tenths of Mpts.
points_sum() { points_column "$1" | awk '{ s += $1 } END { print s + 0 }'; }

# line_count FILE
line_count() { awk 'END { print NR }' "$1"; }

# crlf_only FILE: every line of the file ends in CR LF, the last one included.
crlf_only() {
    [ -s "$1" ] || return 1
    [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' \n')" = 0d0a ] || return 1
    ! grep -q -v $'\r$' "$1"
}

# non_increasing: the numbers on standard input never grow.
non_increasing() { awk 'NR > 1 && $1 > last { bad = 1 } { last = $1 } END { exit bad }'; }

# in_points_order FILE: the results stand in descending order of points.
in_points_order() { points_column "$1" | non_increasing; }

# same_multiset A B: the two files hold the same lines, in any order.
same_multiset() { cmp -s <(LC_ALL=C sort "$1") <(LC_ALL=C sort "$2"); }

# e2e_finish: the summary line.
e2e_finish() {
    echo "e2e: $E2E_PASSED passed, 0 failed" >&2
    exit 0
}
