#!/usr/bin/env bash
# The release artefacts of the Windows build: the two programs stripped,
# with the icon, the German LIESMICH.txt (VERSION filled in, CR LF line
# ends) and the licence, into BUILD/package/Kalvimo-VERSION/; from there
# BUILD/Kalvimo-VERSION-setup.exe (NSIS, packaging/windows/kalvimo.nsi) and
# the portable BUILD/Kalvimo-VERSION-windows.zip.
#
#   packaging/windows/make_packages.sh BUILD VERSION
#
# Prints the paths of the installer and the zip.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
BUILD="$(cd "$1" && pwd)"
VERSION="$2"
NAME="Kalvimo-$VERSION"
STAGE="$BUILD/package/$NAME"

rm -rf "$BUILD/package"
mkdir -p "$STAGE"
x86_64-w64-mingw32-strip -o "$STAGE/kalvimo.exe" "$BUILD/src/app/kalvimo.exe"
x86_64-w64-mingw32-strip -o "$STAGE/kalvimo-cli.exe" "$BUILD/src/cli/kalvimo-cli.exe"
cp "$ROOT/resources/kalvimo.ico" "$STAGE/"
sed "s/VERSION/$VERSION/g; s/\$/\r/" "$HERE/LIESMICH.txt" >"$STAGE/LIESMICH.txt"
sed 's/$/\r/' "$ROOT/LICENSE" >"$STAGE/LICENSE.txt"

rm -f "$BUILD/$NAME-setup.exe" "$BUILD/$NAME-windows.zip"
makensis -V2 -DVERSION="$VERSION" -DSTAGE="$STAGE" -DOUTFILE="$BUILD/$NAME-setup.exe" "$HERE/kalvimo.nsi" >&2
# The zip holds the folder Kalvimo-VERSION with the programs, LIESMICH.txt
# and the licence (the icon is inside kalvimo.exe).
(cd "$BUILD/package" && cmake -E tar cf "$BUILD/$NAME-windows.zip" --format=zip \
  "$NAME/kalvimo.exe" "$NAME/kalvimo-cli.exe" "$NAME/LIESMICH.txt" "$NAME/LICENSE.txt")
printf '%s\n' "$BUILD/$NAME-setup.exe" "$BUILD/$NAME-windows.zip"
