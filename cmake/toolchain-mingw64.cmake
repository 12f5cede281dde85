# 64-bit Windows from Debian: the MinGW-w64 compilers with POSIX threads
# (std::thread needs them), every runtime linked statically so that the
# programs need no DLL beyond Windows' own, and Wine to run what is built
# (tests, ctest) on this machine.
#
# The Qt for MinGW that tools/windows/build_qt.sh builds is found through
# KALVIMO_QT_MINGW (a CMake variable or the environment variable of that
# name): the prefix it prints. Without it, the newest complete build in the
# cache folder is used. Qt's own build uses this file too, with no Qt yet.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KALVIMO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KALVIMO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KALVIMO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KALVIMO_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${KALVIMO_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KALVIMO_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# libgcc, libstdc++ and winpthread go into every program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

find_program(KALVIMO_WINE wine)
if(KALVIMO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/windows/under_wine.sh)
endif()

# Try-compiles read this file again: hand them the Qt prefix as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KALVIMO_QT_MINGW)

if(NOT KALVIMO_QT_MINGW AND DEFINED ENV{KALVIMO_QT_MINGW})
  set(KALVIMO_QT_MINGW "$ENV{KALVIMO_QT_MINGW}")
endif()
if(NOT KALVIMO_QT_MINGW AND NOT KALVIMO_BUILDING_QT)
  if(DEFINED ENV{KALVIMO_CACHE})
    set(_kalvimo_cache "$ENV{KALVIMO_CACHE}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_kalvimo_cache "$ENV{XDG_CACHE_HOME}/kalvimo")
  else()
    set(_kalvimo_cache "$ENV{HOME}/.cache/kalvimo")
  endif()
  file(GLOB _kalvimo_qt_markers "${_kalvimo_cache}/qt-mingw-*/kalvimo-qt-complete")
  if(_kalvimo_qt_markers)
    list(SORT _kalvimo_qt_markers COMPARE NATURAL ORDER DESCENDING)
    list(GET _kalvimo_qt_markers 0 _kalvimo_qt_marker)
    get_filename_component(KALVIMO_QT_MINGW "${_kalvimo_qt_marker}" DIRECTORY)
  endif()
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${KALVIMO_MINGW_TRIPLET})
if(KALVIMO_QT_MINGW)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${KALVIMO_QT_MINGW}")
  list(PREPEND CMAKE_PREFIX_PATH "${KALVIMO_QT_MINGW}")
  # moc, rcc and uic are the machine's own (Debian's qt6-base-dev-tools, the
  # same Qt version).
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
