# The Debian package, made by CPack (./dev package). Its run-time library
# dependencies come from the binaries through dpkg-shlibdeps; what no binary
# links and the program still needs is named here: the fonts the windows are
# laid out with, and Qt's German translations of its standard buttons.
option(KALVIMO_DEBIAN_PACKAGE "Install the Debian package's changelog too" OFF)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalvimo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kalvimo Developers <developers@kalvimo.org>" CACHE STRING "The package's maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "count, rank and prepare the result files of the Muon client")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Kalvimo is a desktop tool with a German user interface for participants of
the Muon distributed-computing project. It reads the client's result files
results.dat, results.txt and bunker.rst, ranks them by percentage or by
points, moves duplicate results into results.dup, writes the 1000 best
results to top1k.dat and builds the next upload set from the bunker.

Every file is written safely: a failed write leaves the old file as it was.
The package also holds kalvimo-cli, which does the same work on the command
line without any window.")
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
