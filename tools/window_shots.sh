#!/usr/bin/env bash
# window_shots.sh KALVIMO GEN_RESULTS OUTDIR: screenshots of the three windows
# (main, options, calculator) in each appearance style at 96 and 192 dpi, on
# a private Xvfb; 192 dpi is set as Xft.dpi with xrdb. Look at the PNGs.
# main-read-style1-dpi96.png, the main window after "Daten lesen" in the
# style a first start has, is the README's picture (resources/main-window.png).
set -u
KALVIMO=$(realpath "$1")
GEN=$(realpath "$2")
OUT=$(mkdir -p "$3" && realpath "$3")
WORK=$(mktemp -d)
XVFB=
stop_xvfb() {
    if [ -n "$XVFB" ]; then
        kill "$XVFB" 2>/dev/null
        wait "$XVFB" 2>/dev/null
    fi
    XVFB=
}
trap 'stop_xvfb; rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
"$GEN" --seed 1 --count 2000 --dups 4 results.dat
"$GEN" --seed 2 --count 300 results.txt
"$GEN" --seed 3 --count 500 bunker.rst

# Starts Xvfb on a display that is free: the server picks the number and
# reports it through a file descriptor, as the end-to-end tests have it.
start_xvfb() {
    : >"$WORK/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$WORK/display" >/dev/null 2>&1 &
    XVFB=$!
    local _
    for _ in $(seq 100); do
        [ -s "$WORK/display" ] && break
        sleep 0.1
    done
    [ -s "$WORK/display" ] || { echo "window_shots.sh: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$WORK/display" | tr -dc 0-9)"
    for _ in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
}

entry() { printf '%s\r\n%s\r\n\r\n' "$1" "$2"; }
# shot NAME: the main window's rectangle and a margin, from the whole screen.
shot() {
    import -window root -crop "$((WIDTH + 20))x$((HEIGHT + 20))+$((X - 10))+$((Y - 10))" +repage "$OUT/$1.png"
}
for dpi in 96 192; do
    s=$((dpi / 96))
    start_xvfb
    [ "$dpi" = 192 ] && printf 'Xft.dpi: 192\n' | xrdb -nocpp -merge
    for style in 0 1 2; do
        panel=12615935 background=13285322
        [ "$style" = 2 ] && panel=49152 background=8405024
        {
            entry Pos-X 20; entry Pos-Y 20; entry Style "$style"
            entry Panel-Color "$panel"; entry BackGround-Color "$background"
            entry "Source (results)" ""; entry "Destination (results)" ""
            entry "extern data (number of results)" 0; entry "extern data (Mpts)" 0
            entry "Velastro (number of results)" 0; entry "Velastro (Mpts)" 0
        } >mervo.rc
        # The pointer away from where the window comes, so that no tooltip
        # stands in a picture.
        xdotool mousemove 0 0
        QT_QPA_PLATFORM=xcb "$KALVIMO" >/dev/null 2>&1 &
        program=$!
        sleep 2
        eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name '^mervo - main$' | head -n 1)")"
        shot "main-style$style-dpi$dpi"
        xdotool mousemove $((X + 30 * s)) $((Y + 40 * s)) click 1 # "Optionen"
        sleep 1
        shot "options-style$style-dpi$dpi"
        xdotool mousemove $((X + 340 * s)) $((Y + 264 * s)) click 1 # "Abbrechen"
        xdotool mousemove $((X + 48 * s)) $((Y + 184 * s)) click 1  # "Daten lesen"
        sleep 2
        xdotool mousemove 0 0
        sleep 1
        shot "main-read-style$style-dpi$dpi"
        xdotool mousemove $((X + 392 * s)) $((Y + 232 * s)) click 1 # "Rechner"
        sleep 1
        shot "calculator-style$style-dpi$dpi"
        kill "$program"
        wait "$program" 2>/dev/null
    done
    stop_xvfb
done
ls "$OUT"
