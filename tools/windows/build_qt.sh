#!/usr/bin/env bash
# Builds a static Qt (Core, Gui, Widgets, the windows and offscreen platform
# plugins) for 64-bit Windows with MinGW-w64 from Debian's qt6-base source,
# once, into a cache folder outside the work tree:
#
#   ${KALVIMO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kalvimo}/qt-mingw-VERSION-HASH
#
# VERSION is the version of Debian's Qt host tools (moc, rcc, uic come from
# qt6-base-dev-tools and must match), HASH a short hash of the configure
# options and the compiler. The file kalvimo-qt-complete in that folder says
# the install finished; a later run with the same key reuses it, a folder
# without it is built again. Prints the prefix as the last line of standard
# output; everything else goes to standard error or to build.log beside the
# prefix.
#
#   tools/windows/build_qt.sh [--print-prefix]      (KALVIMO_JOBS=N: N jobs instead of nproc)
#
# --print-prefix prints the prefix without building anything.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
CACHE="${KALVIMO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kalvimo}"
JOBS="${KALVIMO_JOBS:-$(nproc 2>/dev/null || echo 2)}"
MARKER=kalvimo-qt-complete

log() { printf '\033[1m[qt]\033[0m %s\n' "$*" >&2; }

QT_PACKAGE_VERSION="$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null || true)"
QT_VERSION="$(printf '%s' "$QT_PACKAGE_VERSION" | sed 's/^[0-9]*://; s/[+~-].*//')"
if [ -z "$QT_VERSION" ]; then
  log "qt6-base-dev-tools is not installed (its moc, rcc and uic build Qt for Windows)"
  exit 1
fi
CXX_VERSION="$(x86_64-w64-mingw32-g++-posix -dumpfullversion 2>/dev/null || echo none)"

# What Kalvimo needs and nothing more. Debian's source lacks the tablet
# event part of the Windows plugin, so that feature stays out.
CONFIGURE_OPTIONS=(
  -release -static -static-runtime
  -nomake examples -nomake tests
  -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-doubleconversion
  -no-opengl -no-dbus -no-icu -no-zstd -no-vulkan
  -no-feature-sql -no-feature-network -no-feature-testlib -no-feature-printsupport
  -no-feature-concurrent -no-feature-xml -no-feature-tabletevent
)
KEY="$(printf '%s\n' "$QT_PACKAGE_VERSION" "$CXX_VERSION" "${CONFIGURE_OPTIONS[@]}" | sha256sum | cut -c1-10)"
PREFIX="$CACHE/qt-mingw-$QT_VERSION-$KEY"

if [ "${1:-}" = "--print-prefix" ]; then
  printf '%s\n' "$PREFIX"
  exit 0
fi

if [ -f "$PREFIX/$MARKER" ]; then
  log "reusing $PREFIX"
  printf '%s\n' "$PREFIX"
  exit 0
fi

WORK="$CACHE/qt-mingw-$QT_VERSION-$KEY.work"
LOG="$WORK/build.log"
rm -rf "$PREFIX" "$WORK"
mkdir -p "$WORK/src"
log "building Qt $QT_VERSION for MinGW into $PREFIX ($JOBS jobs, log: $LOG)"

# Debian's source entry, as a deb-src copy of the machine's own (in the
# deb822 form of debian.sources, or the one-line form of sources.list).
if ! apt-get source --print-uris -qq qt6-base >/dev/null 2>&1; then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    SRC_LIST=/etc/apt/sources.list.d/kalvimo-deb-src.sources
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | "${sudo[@]}" tee "$SRC_LIST" >/dev/null
  else
    SRC_LIST=/etc/apt/sources.list.d/kalvimo-deb-src.list
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | "${sudo[@]}" tee "$SRC_LIST" >/dev/null
  fi
  log "added Debian's source entry ($SRC_LIST)"
  "${sudo[@]}" apt-get update -qq
fi
# The source of the same version as the host tools, with Debian's patches.
(cd "$WORK/src" && { apt-get source -qq "qt6-base=$QT_PACKAGE_VERSION" || apt-get source -qq qt6-base; }) >>"$LOG" 2>&1
QTBASE="$(find "$WORK/src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)"

mkdir -p "$WORK/build"
(
  cd "$WORK/build"
  "$QTBASE/configure" -prefix "$PREFIX" -xplatform win32-g++ -qt-host-path /usr \
    "${CONFIGURE_OPTIONS[@]}" -- -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw64.cmake" -DKALVIMO_BUILDING_QT=ON \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  cmake --build . --parallel "$JOBS"
  cmake --install .
) >>"$LOG" 2>&1 || {
  log "the Qt build failed; the end of $LOG:"
  tail -n 40 "$LOG" >&2
  exit 1
}

printf '%s\n' "qt6-base $QT_PACKAGE_VERSION" "MinGW g++ $CXX_VERSION" "${CONFIGURE_OPTIONS[@]}" >"$PREFIX/$MARKER"
cp "$LOG" "$PREFIX/build.log"
rm -rf "$WORK"
log "Qt installed: $(du -sh "$PREFIX" | cut -f1) in $PREFIX"
printf '%s\n' "$PREFIX"
