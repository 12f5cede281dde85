#!/usr/bin/env bash
# Checks the Debian package in a build folder (./dev package makes it):
# lintian finds nothing, the desktop entry and the AppStream data are valid,
# the package holds the whole layout, and both programs run from a fresh
# folder the package was unpacked into.
#   check_package.sh BUILD-FOLDER [PATH-TO-gen_results]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
gen_results=${2:-$build/tools/gen_results}
app_id=org.kalvimo.Kalvimo

fail() { echo "check_package: FAIL: $*" >&2; exit 1; }
step() { echo "check_package: $*" >&2; }

debs=("$build"/kalvimo_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected exactly one kalvimo_*.deb in $build"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
step "$(basename "$deb"), version $version"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kalvimo-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
dpkg-deb -x "$deb" "$root"

# The layout.
for path in usr/bin/kalvimo usr/bin/kalvimo-cli \
    usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/kalvimo.svg \
    usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/kalvimo.png \
    usr/share/man/man1/kalvimo.1.gz usr/share/man/man1/kalvimo-cli.1.gz \
    usr/share/bash-completion/completions/kalvimo-cli \
    usr/share/doc/kalvimo/copyright usr/share/doc/kalvimo/changelog.Debian.gz; do
    [ -f "$root/$path" ] || fail "the package has no /$path"
done
step "the layout is complete"
depends=$(dpkg-deb -f "$deb" Depends)
for need in libqt6widgets6 libc6 fonts-liberation2; do
    [[ "$depends" == *"$need"* ]] || fail "Depends lacks $need: $depends"
done
# Every package it depends on is one this system knows and can provide.
out=$(timeout 120 apt-get install --simulate "$deb" 2>&1) || fail "apt-get could not install the package: $out"
step "Depends: $depends"

# The validators; a warning counts as a failure.
out=$(desktop-file-validate "$root/usr/share/applications/$app_id.desktop" 2>&1) || fail "desktop-file-validate: $out"
if grep -qE 'error|warning' <<<"$out"; then fail "desktop-file-validate: $out"; fi
step "desktop-file-validate: valid${out:+ ($out)}"
out=$(timeout 60 appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" 2>&1) || fail "appstreamcli validate: $out"
step "appstreamcli validate: $(tail -n 1 <<<"$out")"

# initial-upload-closes-no-bugs: the package is not uploaded to the Debian
# archive, so there is no "intent to package" bug for its changelog to close.
out=$(timeout 300 lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb" 2>&1 |
    grep -v '^running with root privileges' ; exit "${PIPESTATUS[0]}") || fail "lintian: $out"
step "lintian: clean${out:+ ($out)}"

# The programs, from the unpacked folder.
cli=$root/usr/bin/kalvimo-cli
got=$("$cli" --version)
[ "$got" = "kalvimo-cli ${version%-*}" ] || fail "kalvimo-cli --version says '$got', the package is $version"
"$gen_results" --seed 7 --count 1500 "$scratch/results.dat"
got=$(cd "$scratch" && "$cli" stats results.dat)
[ "$(cut -f 1,2 <<<"$got")" = "$(printf 'results.dat\t1500')" ] || fail "kalvimo-cli stats gave '$got'"
step "kalvimo-cli runs: $got"
timeout 120 bash "$here/check_installed_window.sh" "$root/usr/bin/kalvimo" "$gen_results" ||
    fail "the installed kalvimo did not show and close its window"
step "all checks passed"
