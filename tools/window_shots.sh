#!/usr/bin/env bash
# window_shots.sh KALVIMO GEN_RESULTS OUTDIR: screenshots of the three windows
# (main, options, calculator) in each appearance style at 96 and 192 dpi, on
# a private Xvfb; 192 dpi is set as Xft.dpi with xrdb. Look at the PNGs.
set -u
KALVIMO=$(realpath "$1")
GEN=$(realpath "$2")
OUT=$(mkdir -p "$3" && realpath "$3")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
"$GEN" --seed 1 --count 2000 --dups 4 results.dat
"$GEN" --seed 2 --count 300 results.txt
"$GEN" --seed 3 --count 500 bunker.rst
entry() { printf '%s\r\n%s\r\n\r\n' "$1" "$2"; }
# shot NAME: the main window's rectangle and a margin, from the whole screen.
shot() {
    import -window root -crop "$((WIDTH + 20))x$((HEIGHT + 20))+$((X - 10))+$((Y - 10))" +repage "$OUT/$1.png"
}
for dpi in 96 192; do
    s=$((dpi / 96))
    Xvfb :95 -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    export DISPLAY=:95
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
        xdotool mousemove $((X + 392 * s)) $((Y + 232 * s)) click 1 # "Rechner"
        sleep 1
        shot "calculator-style$style-dpi$dpi"
        kill "$program"
        wait "$program" 2>/dev/null
    done
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null
done
ls "$OUT"
