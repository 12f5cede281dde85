#!/usr/bin/env bash
# The installer as a user meets it, in the Wine prefix of WINEPREFIX (a
# wineserver running for it): installed silently (/S); the installed
# kalvimo-cli.exe answers --version and a stats run as the Linux kalvimo-cli
# does; the installed kalvimo.exe opens its main window "mervo - main" on the
# X display of DISPLAY; the uninstaller, run
# silently, removes everything it installed and leaves a result file that
# the user put into the program folder.
#
#   packaging/windows/check_installer.sh SETUP.exe VERSION LINUX-KALVIMO-CLI GEN-RESULTS
set -euo pipefail
SETUP="$(realpath "$1")" VERSION="$2" LINUX_CLI="$(realpath "$3")" GEN="$(realpath "$4")"
: "${WINEPREFIX:?WINEPREFIX is not set}"
# Wine's desktop process, started with the first program of a wineserver's
# session, draws every window of that session on the display it found then:
# the server has to be started with this DISPLAY already set.
: "${DISPLAY:?DISPLAY is not set (the display the wineserver was started with)}"

log() { printf '\033[1m[installer]\033[0m %s\n' "$*" >&2; }
fail() {
  log "FAIL: $*"
  exit 1
}

SCRATCH="$(mktemp -d)"
KALVIMO_PID=
cleanup() {
  if [ -n "$KALVIMO_PID" ]; then kill "$KALVIMO_PID" 2>/dev/null || true; fi
  rm -rf "$SCRATCH"
}
trap cleanup EXIT

# wait_until SECONDS WHAT COMMAND...: COMMAND every tenth of a second until it succeeds.
wait_until() {
  local seconds="$1" what="$2" _
  shift 2
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  fail "$what: not within $seconds s"
}

INSTALL_DIR="$(winepath -u 'C:\Program Files\Kalvimo' 2>/dev/null)"
START_MENU="$(winepath -u 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Kalvimo' 2>/dev/null)"
[ -n "$INSTALL_DIR" ] || fail "no Program Files folder in $WINEPREFIX"
[ ! -e "$INSTALL_DIR" ] || fail "$INSTALL_DIR exists before the installation"

log "installing $(basename "$SETUP") silently"
wine "$(winepath -w "$SETUP")" /S </dev/null >/dev/null 2>&1 || fail "the installer ended with status $?"
INSTALLED=(kalvimo.exe kalvimo-cli.exe kalvimo.ico LIESMICH.txt LICENSE.txt Deinstallieren.exe)
for f in "${INSTALLED[@]}"; do
  [ -f "$INSTALL_DIR/$f" ] || fail "$f is not in $INSTALL_DIR"
done
[ "$(ls "$INSTALL_DIR" | sort | tr '\n' ' ')" = "$(printf '%s\n' "${INSTALLED[@]}" | sort | tr '\n' ' ')" ] ||
  fail "$INSTALL_DIR holds $(ls "$INSTALL_DIR" | tr '\n' ' ')"
for f in Kalvimo.lnk "Kalvimo deinstallieren.lnk"; do
  [ -f "$START_MENU/$f" ] || fail "no Start menu entry $f"
done

# The installed command-line program, in a folder of generated result files.
mkdir -p "$SCRATCH/work"
"$GEN" --seed 7 --count 3000 --dups 20 "$SCRATCH/work/results.dat" >/dev/null
"$GEN" --seed 8 --count 200 "$SCRATCH/work/results.txt" >/dev/null
"$GEN" --seed 9 --count 900 "$SCRATCH/work/bunker.rst" >/dev/null
CLI="$(winepath -w "$INSTALL_DIR/kalvimo-cli.exe")"
version="$(wine "$CLI" --version </dev/null 2>&1)"
[ "$version" = "kalvimo-cli $VERSION" ] || fail "kalvimo-cli.exe --version says '$version'"
[ "$version" = "$("$LINUX_CLI" --version)" ] || fail "--version differs from the Linux program's"
windowsStats="$(cd "$SCRATCH/work" && wine "$CLI" stats results.dat results.txt bunker.rst </dev/null 2>&1)"
linuxStats="$(cd "$SCRATCH/work" && "$LINUX_CLI" stats results.dat results.txt bunker.rst)"
[ -n "$linuxStats" ] && [ "$windowsStats" = "$linuxStats" ] ||
  fail "stats under Wine: '$windowsStats', on Linux: '$linuxStats'"
log "installed kalvimo-cli.exe: $version; stats as on Linux"

# The installed window program on the X display.
(cd "$SCRATCH/work" && exec wine "$(winepath -w "$INSTALL_DIR/kalvimo.exe")" </dev/null >/dev/null 2>&1) &
KALVIMO_PID=$!
window="$(timeout ${KALVIMO_WINDOW_WAIT:-90} xdotool search --sync --onlyvisible --name '^mervo - main$' 2>/dev/null | head -n 1 || true)"
if [ -z "$window" ]; then
  xwininfo -root -tree | grep -v "has no name" >&2 || true
  fail "the installed kalvimo.exe showed no window 'mervo - main' within ${KALVIMO_WINDOW_WAIT:-90} s"
fi
log "installed kalvimo.exe: main window 'mervo - main' ($window) on $DISPLAY"
kill "$KALVIMO_PID" 2>/dev/null || true
wait "$KALVIMO_PID" 2>/dev/null || true
KALVIMO_PID=

# A result file of the user's in the program folder stays; everything the
# installer put there goes, and so does the Start menu folder.
printf 'mine\r\n12.000000 (1.0 Mpts)\r\n' >"$INSTALL_DIR/results.dat"
log "uninstalling silently"
wine "$(winepath -w "$INSTALL_DIR/Deinstallieren.exe")" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller ended with status $?"
# The uninstaller runs on as a copy of itself: its work is waited for.
only_the_users_file() { [ "$(ls -A "$INSTALL_DIR" 2>/dev/null)" = "results.dat" ]; }
wait_until 60 "the uninstaller to remove the installed files" only_the_users_file
[ "$(cat "$INSTALL_DIR/results.dat")" = "$(printf 'mine\r\n12.000000 (1.0 Mpts)\r\n')" ] ||
  fail "the user's results.dat changed"
[ ! -e "$START_MENU" ] || fail "the Start menu folder $START_MENU is still there"
rm "$INSTALL_DIR/results.dat"
rmdir "$INSTALL_DIR"
log "uninstalled: every installed file and the Start menu entry removed, the user's results.dat kept"
